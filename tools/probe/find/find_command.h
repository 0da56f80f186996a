#pragma once
// `probe find [PORT...]`, and probe started with no argument: listens on
// serial ports at once, receive only, and says in words what each carries
// and which driver file serves it.
#include <string>
#include <vector>

struct FindOptions {
  std::vector<std::string> ports;  // empty: every serial port the system knows
  double seconds = 0;              // listening time; 0: long enough for two frames
};

// Exit status: 0 an instrument was found, 1 none.
int RunFind(const FindOptions& options);
