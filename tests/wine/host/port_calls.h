#pragma once
// Commands of the test host that count the serial set-up and status calls a
// DLL makes (see port_calls.cpp).
#include <cstddef>

// Runs args[0] when it is one of these commands and answers it on standard
// output; false when it is not one of them.
bool RunPortCallsCommand(char** args, size_t count);
