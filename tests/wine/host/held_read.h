#pragma once
// Commands of the test host that hold one of a loaded DLL's reads until
// the line hangs up (see held_read.cpp).
#include <cstddef>

// Runs args[0] when it is one of these commands and answers it on standard
// output; false when it is not one of them.
bool RunHeldReadCommand(char** args, size_t count);
