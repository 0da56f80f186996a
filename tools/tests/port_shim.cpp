// Preloaded (LD_PRELOAD) into a native probe: the C library's calls on one
// device path fail, wait or act otherwise by the port-fault rules of the
// test library (port_faults.h), for every caller in the process, the
// drivers' own open included:
//   PORT_FAULTS_PORT=PATH   the device path they act on
//   PORT_FAULTS=RULES       e.g. "open 1- delay=4000; close 1 delay=12000":
//                           open (open64 too) takes delay and as=PATH (the
//                           path opened instead, a pseudo-terminal standing
//                           for the device); read takes delay and empty
//                           (EAGAIN at once, and poll says the port is
//                           readable, as a vanished adapter's driver may);
//                           close takes delay; each takes fail=ERRNO
//   PORT_FAULTS_READS=FILE  the number of reads made on it is written into
//                           FILE when the process ends
//   PORT_FAULTS_OPENS=FILE  and the number of its opens that returned a
//                           descriptor
//   PORT_FAULTS_HELD=PATH   a rename over PATH fails (EBUSY), as on Windows
//                           over a file that a spreadsheet has open
// Rules the test library refuses end the process at load, saying why.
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

#include "port_faults.h"

namespace {

enum Function { OpenFunction, ReadFunction, CloseFunction, FunctionCount };
constexpr unsigned Actions = ActionBit(FaultAction::Fail) | ActionBit(FaultAction::Delay);
const FaultFunction Functions[FunctionCount] = {
    {"open", Actions | ActionBit(FaultAction::As)},
    {"read", Actions | ActionBit(FaultAction::Empty)},
    {"close", Actions},
};

// Read once at load, before the program runs: an open made while the
// dynamic loader holds its lock (dlopen reading a library) must not wait for
// the loader here.
struct Settings {
  bool ready = false;
  char path[256] = "";
  PortFaults faults;
  char readsFile[256] = "";
  char opensFile[256] = "";
  char held[4096] = "";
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
  Copy("PORT_FAULTS_PORT", Shim.path, sizeof Shim.path);
  const char* rules = std::getenv("PORT_FAULTS");
  char message[320];
  if (rules != nullptr && !ParsePortFaults(rules, Functions, FunctionCount, Shim.faults, message, sizeof message)) {
    std::fprintf(stderr, "port_shim: PORT_FAULTS: %s\n", message);
    _exit(125);
  }
  Copy("PORT_FAULTS_READS", Shim.readsFile, sizeof Shim.readsFile);
  Copy("PORT_FAULTS_OPENS", Shim.opensFile, sizeof Shim.opensFile);
  Copy("PORT_FAULTS_HELD", Shim.held, sizeof Shim.held);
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
// Calls of each function on the path, which the rules count.
std::atomic<uint32_t> Calls[FunctionCount];
std::atomic<long> Opened{0};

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

void Wait(uint32_t milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// The faults of a call of f on the path, its delay waited out.
CallFaults Arrive(Function f) {
  const CallFaults faults = FaultsOn(Shim.faults, f, ++Calls[f]);
  if (faults.delayMs > 0) Wait(faults.delayMs);
  if (faults.fail) errno = static_cast<int>(faults.error);
  return faults;
}

int OpenThrough(OpenCall next, const char* path, int flags, mode_t mode) {
  if (!Shim.ready || path == nullptr || Shim.path[0] == '\0' || std::strcmp(Shim.path, path) != 0) {
    return next(path, flags, mode);
  }
  const CallFaults faults = Arrive(OpenFunction);
  if (faults.fail) return -1;
  const int fd = next(faults.as != nullptr ? faults.as : path, flags, mode);
  if (fd >= 0) {
    Track(fd);
    ++Opened;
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
  WriteCount(Shim.readsFile, static_cast<long>(Calls[ReadFunction].load()));
  WriteCount(Shim.opensFile, Opened);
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
    const CallFaults faults = Arrive(ReadFunction);
    if (faults.fail) return -1;
    if (faults.empty) {
      errno = EAGAIN;
      return -1;
    }
  }
  return Resolved(&NextRead, "read")(fd, buffer, size);
}

// A port whose next read is to be empty polls readable at once.
int poll(pollfd* fds, nfds_t count, int timeoutMs) {
  if (FaultsOn(Shim.faults, ReadFunction, Calls[ReadFunction] + 1).empty) {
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
  if (Untrack(fd) && Arrive(CloseFunction).fail) return -1;
  return Resolved(&NextClose, "close")(fd);
}

int rename(const char* from, const char* to) {
  if (Shim.ready && Shim.held[0] != '\0' && to != nullptr && std::strcmp(to, Shim.held) == 0) {
    errno = EBUSY;
    return -1;
  }
  using RenameCall = int (*)(const char*, const char*);
  static RenameCall next = nullptr;
  return Resolved(&next, "rename")(from, to);
}

}  // extern "C"
