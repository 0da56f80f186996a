#pragma once
// Commands of the test host that call a loaded DLL from several threads at
// once (host_threads.cpp).
#include <cstddef>

// Runs args[0] when it is one of these commands and answers it on standard
// output; false when it is not one of them.
bool RunThreadsCommand(char** args, size_t count);
