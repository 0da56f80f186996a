#pragma once
// Commands of the test host that pass a DLL's port calls through a hook of
// the host's, which counts, traces, fails or delays them by script (see
// import_hook.cpp).
#include <cstddef>

// Runs args[0] when it is one of these commands and answers it on standard
// output; false when it is not one of them.
bool RunImportHookCommand(char** args, size_t count);
