#pragma once
// Commands of the test host that stop its own threads inside a loaded DLL's
// calls, with SuspendThread and TerminateThread, while other threads go on
// calling (stopped_threads.cpp).
#include <cstddef>

// Runs args[0] when it is one of these commands and answers it on standard
// output; false when it is not one of them.
bool RunStoppedThreadsCommand(char** args, size_t count);
