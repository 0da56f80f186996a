#pragma once
// Commands of the test host that stop its callers (stopped_callers.h)
// inside a loaded DLL's calls, with SuspendThread and TerminateThread,
// while other callers go on calling (stop_points.cpp).
#include <cstddef>

// Runs args[0] when it is one of these commands and answers it on standard
// output; false when it is not one of them.
bool RunStopPointCommand(char** args, size_t count);

namespace stopped_threads {

// Lets a caller held at a read or a write go on, and lets any later one
// pass without holding it, until HoldAgain.
void LetHeldGo();
void HoldAgain();

}  // namespace stopped_threads
