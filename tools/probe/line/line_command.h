#pragma once
// `probe line PORT`: shows what arrives on a serial port, frame by frame,
// without a driver; optionally records it.
#include <string>

struct LineOptions {
  std::string port;
  double seconds = 0;  // 0: until Ctrl-C
  long count = 0;      // frames; 0: no limit
  std::string record;  // a recording file, or empty
};

// Exit status: 0 done, 1 the port cannot be opened or failed, 2 the
// recording cannot be written.
int RunLine(const LineOptions& options);
