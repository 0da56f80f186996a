#pragma once
// Rewriting code and import slots in the test host's process, for the
// commands that watch or script what a DLL asks of the system.
#include <windows.h>

#include <cstddef>

// Copies size bytes over target, whatever its protection, and flushes the
// instruction cache there; false when the protection cannot be changed.
bool PatchBytes(void* target, const void* bytes, size_t size);

// Points module's import of KERNEL32!function at replacement and gives
// what the slot held before (the system's function, or an earlier
// replacement, which the new one should pass calls on to); when the slot
// already holds replacement, leaves it and *previous as they are. False
// when the module imports no such function or the slot cannot be written.
bool PointImport(HMODULE module, const char* function, void* replacement, void** previous);
// The same for module's import of function from library (as the import
// table names it, e.g. "msvcrt.dll"; any case).
bool PointImportOf(HMODULE module, const char* library, const char* function, void* replacement, void** previous);
