#pragma once
// Commands of the test host for the soak: host threads calling loaded DLLs
// for a long time, some of them ended while they run a DLL's code, and the
// process's own figures (soak_callers.cpp).
#include <cstddef>

// Runs args[0] when it is one of these commands and answers it on standard
// output; false when it is not one of them.
bool RunSoakCommand(char** args, size_t count);
