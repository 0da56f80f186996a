#pragma once
// Where a thread of the test host's process is running: the instruction
// pointer of a suspended thread, and the module image an address lies in.
// The commands that stop or end a thread look here first, since a thread
// stopped inside the heap or the loader hangs the whole host.
#include <windows.h>

#include <cstdint>
#include <string>

// The instruction pointer in context (taken with at least CONTEXT_CONTROL).
uintptr_t InstructionPointer(const CONTEXT& context);
// The instruction pointer of thread, which the caller has suspended; false
// when its context cannot be read.
bool InstructionPointerOf(HANDLE thread, uintptr_t* address);

// Whether address lies in module's image, from its base to SizeOfImage.
bool InImage(HMODULE module, uintptr_t address);
// Whether address lies in one of module's executable sections.
bool InCode(HMODULE module, uintptr_t address);

// Where address is, for a message: the file name of the module whose image
// holds it and the offset there ("thermcom2.dll+0x1a2b"), or "outside any
// module".
std::string PlaceText(uintptr_t address);
