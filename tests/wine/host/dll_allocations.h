#pragma once
// Commands of the test host that count what a loaded DLL allocates and
// gives back through its own imports (see dll_allocations.cpp).
#include <cstddef>

// Runs args[0] when it is one of these commands and answers it on standard
// output; false when it is not one of them.
bool RunDllAllocationsCommand(char** args, size_t count);
