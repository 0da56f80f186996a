// Preloaded (LD_PRELOAD) into a native probe: the C library's calls on one
// device path behave as the environment says, for every caller in the
// process, the drivers' own open included:
//   PORT_SHIM_PATH=PATH           the device path it acts on
//   PORT_SHIM_SLOW_OPEN=SECONDS   an open of it returns only after SECONDS
//   PORT_SHIM_SLOW_CLOSE=SECONDS  its first close returns, and lets it go,
//                                 only after SECONDS
//   PORT_SHIM_AS=PATH             an open of it opens PATH instead (a
//                                 pseudo-terminal standing for the device)
//   PORT_SHIM_EMPTY_READS=1       once open, it polls readable at once and
//                                 every read gives nothing (EAGAIN), as a
//                                 vanished adapter's driver may answer
//   PORT_SHIM_READS=FILE          the number of reads made on it is written
//                                 into FILE when the process ends
//   PORT_SHIM_OPENS=FILE          and the number of its opens that returned
//                                 a descriptor
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Read once at load, before the program runs: an open made while the
// dynamic loader holds its lock (dlopen reading a library) must not wait for
// the loader here.
struct Settings {
  bool ready = false;
  char path[256] = "";
  double slowSeconds = 0;
  double slowCloseSeconds = 0;
  char as[256] = "";
  bool emptyReads = false;
  char readsFile[256] = "";
  char opensFile[256] = "";
};
Settings Shim;

void Copy(const char* name, char* into, size_t size) {
  const char* value = std::getenv(name);
  std::snprintf(into, size, "%s", value != nullptr ? value : "");
}

using OpenCall = int (*)(const char*, int, ...);
using ReadCall = ssize_t (*)(int, void*, size_t);
using PollCall = int (*)(pollfd*, nfds_t, int);
using CloseCall = int (*)(int);
OpenCall NextOpen, NextOpen64;
ReadCall NextRead;
PollCall NextPoll;
CloseCall NextClose;

template <typename Call>
void Next(const char* name, Call* call) {
  *call = reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void Load() {
  Next("open", &NextOpen);
  Next("open64", &NextOpen64);
  Next("read", &NextRead);
  Next("poll", &NextPoll);
  Next("close", &NextClose);
  Copy("PORT_SHIM_PATH", Shim.path, sizeof Shim.path);
  char number[64];
  Copy("PORT_SHIM_SLOW_OPEN", number, sizeof number);
  Shim.slowSeconds = std::atof(number);
  Copy("PORT_SHIM_SLOW_CLOSE", number, sizeof number);
  Shim.slowCloseSeconds = std::atof(number);
  Copy("PORT_SHIM_AS", Shim.as, sizeof Shim.as);
  Copy("PORT_SHIM_EMPTY_READS", number, sizeof number);
  Shim.emptyReads = std::strcmp(number, "1") == 0;
  Copy("PORT_SHIM_READS", Shim.readsFile, sizeof Shim.readsFile);
  Copy("PORT_SHIM_OPENS", Shim.opensFile, sizeof Shim.opensFile);
  Shim.ready = true;
}

// A call made before Load (by a library's own start-up) finds its next here.
template <typename Call>
Call Resolved(Call* call, const char* name) {
  if (*call == nullptr) Next(name, call);
  return *call;
}

// The descriptors open on the path, as fd + 1 (0: a free cell).
constexpr size_t OpenMax = 16;
std::atomic<int> Open[OpenMax];
std::atomic<long> Reads{0};
std::atomic<long> Opens{0};
std::atomic<bool> Closed{false};

bool IsOurs(int fd) {
  for (const std::atomic<int>& cell : Open) {
    if (cell == fd + 1) return true;
  }
  return false;
}

void Track(int fd) {
  for (std::atomic<int>& cell : Open) {
    int free = 0;
    if (cell.compare_exchange_strong(free, fd + 1)) return;
  }
}

bool Untrack(int fd) {
  for (std::atomic<int>& cell : Open) {
    int held = fd + 1;
    if (cell.compare_exchange_strong(held, 0)) return true;
  }
  return false;
}

void Wait(double seconds) {
  timespec left{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int OpenThrough(OpenCall next, const char* path, int flags, mode_t mode) {
  if (!Shim.ready || path == nullptr || Shim.path[0] == '\0' || std::strcmp(Shim.path, path) != 0) {
    return next(path, flags, mode);
  }
  if (Shim.slowSeconds > 0) Wait(Shim.slowSeconds);
  const int fd = next(Shim.as[0] != '\0' ? Shim.as : path, flags, mode);
  if (fd >= 0) {
    Track(fd);
    ++Opens;
  }
  return fd;
}

mode_t ModeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

void WriteCount(const char* path, long count) {
  if (path[0] == '\0') return;
  if (std::FILE* file = std::fopen(path, "w")) {
    std::fprintf(file, "%ld\n", count);
    std::fclose(file);
  }
}

__attribute__((destructor)) void WriteCounts() {
  WriteCount(Shim.readsFile, Reads);
  WriteCount(Shim.opensFile, Opens);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenThrough(Resolved(&NextOpen, "open"), path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenThrough(Resolved(&NextOpen64, "open64"), path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t size) {
  if (IsOurs(fd)) {
    ++Reads;
    if (Shim.emptyReads) {
      errno = EAGAIN;
      return -1;
    }
  }
  return Resolved(&NextRead, "read")(fd, buffer, size);
}

int poll(pollfd* fds, nfds_t count, int timeoutMs) {
  if (Shim.emptyReads) {
    int ready = 0;
    for (nfds_t i = 0; i < count; ++i) ready += IsOurs(fds[i].fd) ? 1 : 0;
    if (ready > 0) {
      for (nfds_t i = 0; i < count; ++i) fds[i].revents = IsOurs(fds[i].fd) ? (fds[i].events & POLLIN) : 0;
      return ready;
    }
  }
  return Resolved(&NextPoll, "poll")(fds, count, timeoutMs);
}

int close(int fd) {
  if (Untrack(fd) && !Closed.exchange(true) && Shim.slowCloseSeconds > 0) Wait(Shim.slowCloseSeconds);
  return Resolved(&NextClose, "close")(fd);
}

}  // extern "C"
