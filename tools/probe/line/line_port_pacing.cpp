#include "line/line_port.h"
#include "probe_platform.h"

namespace {

constexpr double ReadSeconds = 0.1;  // what a read waits for a byte at most

}  // namespace

bool ReadLinePortPaced(LinePort* port, std::string* bytes, std::string* error) {
  const double start = MonotonicSeconds();
  if (!ReadLinePort(port, bytes, error)) return false;
  if (bytes->empty()) SleepSeconds(start + ReadSeconds - MonotonicSeconds());
  return true;
}
