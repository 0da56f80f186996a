#pragma once
// `probe info FILE...`: loads the drivers and shows what each is: its file,
// its two texts and its analog inputs with their names and values.
#include "command_line.h"

// Exit status: 0 shown, 1 a driver does not load.
int RunInfo(const ProbeOptions& options);
