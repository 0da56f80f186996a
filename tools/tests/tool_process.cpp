#include "tool_process.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// The tools speak English with the C locale's numbers unless a test asks
// for another language or locale through the environment (RunWithEnvironment).
[[maybe_unused]] const bool EnglishByDefault = [] {
  unsetenv("LANG");
  unsetenv("LC_MESSAGES");
  unsetenv("LC_NUMERIC");
  return setenv("LC_ALL", "C.UTF-8", 1) == 0;
}();

}  // namespace

bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

bool FramesQueued(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<long>(GenerousSeconds));
  int queued = 0;
  while ((ioctl(fd, FIONREAD, &queued) != 0 || queued < 3 * 16) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  close(fd);
  return queued >= 3 * 16;
}

std::vector<std::string> WithPortShim(std::vector<std::string> settings) {
  settings.push_back(std::string("LD_PRELOAD=") + PORT_SHIM);
  // A sanitized tool wants its runtime first among the libraries; the shim
  // is loaded before it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  settings.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                     "verify_asan_link_order=0");
  return settings;
}
