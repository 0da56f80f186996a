#pragma once
// The host's stall report: when a command has run longer than a bound set
// by "stall-after MS", a watch thread writes, between the host's answers,
// one line per thread of the process saying where it is:
//
//   stall-after MS                  -> ok    (0: no report; the default)
//   note stalled COMMAND ms=T: thread=ID[(command)] PLACE ...
//
// (the command thread marked) where PLACE is MODULE+OFFSET (hex) for an address in a loaded image, or
// "unix:ADDRESS" outside them (Wine's own code, in its Unix libraries). A
// report comes each time the bound passes again, so that two reports with
// the same places tell a hang from a command that is only slow. The driving
// program keeps these lines and shows them when an answer does not come.
#include <cstddef>

// Called by the command loop around each command line.
void StallWatchBegin(const char* command);
void StallWatchEnd();
// Runs args[0] when it is stall-after; false when it is not.
bool RunStallWatchCommand(char** args, size_t count);
