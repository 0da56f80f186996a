#pragma once
// Sends every call of a system function to a replacement, in the whole
// process, whoever calls it (the program, a DLL it loads, the system's own
// DLLs), and gives a way to call the function itself.
//
// Only a function that starts with its hot-patch prologue is patched, as
// Wine's are: on i386 mov edi,edi; push ebp; mov ebp,esp (5 bytes), on
// x86-64 an 8-byte lea rsp,[rsp] that does nothing. Those bytes become a
// jump to the replacement; the original is called through a copy of them
// followed by a jump back.

// The function's own code to call, or nullptr (nothing patched) when it does
// not start as expected or no memory could be had.
void* PatchFunction(void* function, void* replacement);
