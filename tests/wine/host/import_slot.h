#pragma once
// Pointing a loaded module's import of a KERNEL32 function at the host.
#include <windows.h>

// Points module's import of KERNEL32!name at replacement, for the module's
// life, and gives in *previous what the slot held before (the system's
// function, or a hook put there earlier, to pass calls on to). False when
// the module imports no such function. Pointing it at the same replacement
// again changes nothing and gives the same *previous.
bool ReplaceKernel32Import(HMODULE module, const char* name, void* replacement, void** previous);
