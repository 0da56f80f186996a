#pragma once
// `probe watch FILE...`: reads the drivers' analog inputs at each interval
// and writes a row of them, as a table or CSV, on screen or into a file;
// says on standard error what their instruments and ports do meanwhile.
#include "command_line.h"

// Exit status: 0 done, 1 a driver does not load or the output fails while
// running, 2 the output file cannot be used.
int RunWatch(const ProbeOptions& options);
