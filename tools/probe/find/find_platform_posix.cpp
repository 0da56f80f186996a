// Finding instruments on a POSIX system: the terminal devices of serial
// ports and USB adapters, and the native twins of the drivers.
#include <glob.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "find/find_platform.h"
#include "messages.h"

namespace {

// The number that ends a device name, for ordering: ttyS2 before ttyS10.
long Trailing(const std::string& path) {
  size_t digits = path.size();
  while (digits > 0 && path[digits - 1] >= '0' && path[digits - 1] <= '9') --digits;
  return digits == path.size() ? -1 : std::strtol(path.c_str() + digits, nullptr, 10);
}

std::vector<std::string> Matching(const char* pattern) {
  std::vector<std::string> paths;
  glob_t found{};
  if (glob(pattern, 0, nullptr, &found) == 0) paths.assign(found.gl_pathv, found.gl_pathv + found.gl_pathc);
  globfree(&found);
  std::sort(paths.begin(), paths.end(),
            [](const std::string& a, const std::string& b) { return Trailing(a) < Trailing(b); });
  return paths;
}

}  // namespace

std::vector<std::string> SystemSerialPorts() {
  std::vector<std::string> ports;
  // Pseudo-terminals are many and rarely serial lines: only by name.
  for (const char* pattern : {"/dev/ttyS[0-9]*", "/dev/ttyUSB[0-9]*", "/dev/ttyACM[0-9]*"}) {
    const std::vector<std::string> paths = Matching(pattern);
    ports.insert(ports.end(), paths.begin(), paths.end());
  }
  return ports;
}

namespace {

// N of COMN where port is the device the drivers open for it natively,
// /dev/ttyS(N-1); 0 for any other device.
unsigned NativeCom(const std::string& port) {
  const long number = Trailing(port);
  if (number < 0 || number >= static_cast<long>(ComPortsMax) || port != "/dev/ttyS" + std::to_string(number)) return 0;
  return static_cast<unsigned>(number + 1);
}

}  // namespace

std::string DriverFileAdvice(Instrument instrument, const std::string& port) {
  const unsigned com = NativeCom(port);
  if (com == 0) return Text(MessageId::FindNoNativeTwin);
  const std::string stem = DriverStem(instrument, com);
  return Text(MessageId::FindNativeTwin, {stem + ".so", stem + ".dll"});
}

// The native twin searches the COMN devices only.
std::string FindingFileAdvice(Instrument instrument, const std::string& port) {
  if (NativeCom(port) == 0) return "";
  const std::string family = Family(instrument);
  return Text(MessageId::FindNativeTwin, {family + ".so", family + ".dll"});
}

void RunApart(std::function<void()> task) {
  try {
    std::thread(task).detach();
  } catch (const std::system_error&) {
    task();
  }
}
