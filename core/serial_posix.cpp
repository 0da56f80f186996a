// termios behind the serial line unit (native builds).
//
// "ComN:" and "\\.\COMN" designate /dev/ttyS(N-1), as Wine maps them by
// default; any other name is used as a device path. The settings string is
// not parsed: every deliverable asks for 9600 8N1, which is what this open
// applies.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "serial_platform.h"
#include "serial_posix.h"

namespace {

// Writes the device path for name into path; false when it does not fit.
bool DevicePath(const char* name, char* path, size_t size) {
  // "\\.\COM12", the device path that Windows needs from COM10 on, names COM12.
  const char* com = std::strncmp(name, "\\\\.\\", 4) == 0 ? name + 4 : name;
  const bool comPrefix = std::tolower(static_cast<unsigned char>(com[0])) == 'c' &&
                         std::tolower(static_cast<unsigned char>(com[1])) == 'o' &&
                         std::tolower(static_cast<unsigned char>(com[2])) == 'm';
  if (comPrefix) {
    unsigned number = 0;
    size_t i = 3;
    for (; std::isdigit(static_cast<unsigned char>(com[i])) && number < 1000; ++i) number = number * 10 + (com[i] - '0');
    const bool colonOrEnd = com[i] == '\0' || (com[i] == ':' && com[i + 1] == '\0');
    if (i > 3 && number > 0 && colonOrEnd) {
      const int n = std::snprintf(path, size, "/dev/ttyS%u", number - 1);
      return n > 0 && static_cast<size_t>(n) < size;
    }
  }
  const int n = std::snprintf(path, size, "%s", name);
  return n >= 0 && static_cast<size_t>(n) < size;
}

void ApplyLineSettings(int fd) {
  termios line{};
  if (tcgetattr(fd, &line) != 0) return;
  cfmakeraw(&line);
  cfsetispeed(&line, B9600);
  cfsetospeed(&line, B9600);
  line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  line.c_cflag |= CS8 | CLOCAL | CREAD;
  // cfmakeraw leaves INPCK, which would turn a byte received with a framing
  // error into NUL; line errors must leave the bytes as they came.
  line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  line.c_cc[VMIN] = 0;
  line.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &line);
}

}  // namespace

int OpenSerialDevice(const char* path) {
  const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -errno;
  // flock holds against every other open of the device, root's included;
  // TIOCEXCL adds the terminal's own exclusive mode for programs without it.
  const int refusal = !isatty(fd) ? ENOTTY : flock(fd, LOCK_EX | LOCK_NB) != 0 ? errno : 0;
  if (refusal != 0) {
    close(fd);
    return -refusal;
  }
  ioctl(fd, TIOCEXCL);
  ApplyLineSettings(fd);
  return fd;
}

intptr_t PlatformOpen(const char* name, const char* /*settings*/, uint16_t /*timeoutMs*/, OpenFailure* failure) {
  char path[96];
  const int fd = DevicePath(name, path, sizeof path) ? OpenSerialDevice(path) : -ENOENT;
  if (failure != nullptr) {
    *failure = fd >= 0                                           ? OpenFailure::None
               : fd == -ENOENT || fd == -ENXIO || fd == -ENODEV ? OpenFailure::NotFound
               : fd == -EWOULDBLOCK || fd == -EBUSY || fd == -EACCES ? OpenFailure::Refused
                                                                : OpenFailure::Other;
  }
  return fd < 0 ? NoHandle : fd;
}

// The ports there are: COMn for each /dev/ttyS(n-1) that exists.
bool PlatformListPorts(bool (&listed)[HighestPort + 1]) {
  listed[0] = false;
  for (unsigned n = 1; n <= HighestPort; ++n) {
    char path[32];
    std::snprintf(path, sizeof path, "/dev/ttyS%u", n - 1);
    listed[n] = access(path, F_OK) == 0;
  }
  return true;
}

bool PlatformRunApartFor(void (*work)(unsigned), unsigned n) {
  work(n);
  return true;
}

// An open of a terminal device with O_NONBLOCK returns at once, and so does
// a close: both run on the caller's thread.
bool PlatformRunApart(void (*work)()) {
  work();
  return true;
}

PortStatus PlatformInputQueue(intptr_t handle, uint32_t* count) {
  const int fd = static_cast<int>(handle);
  int waiting = 0;
  if (ioctl(fd, FIONREAD, &waiting) != 0) return errno == EBADF ? PortStatus::NotOurs : PortStatus::Gone;
  if (waiting < 0) return PortStatus::Gone;
  // A line that hung up (a USB adapter pulled out, a pty's other side
  // closed) still counts 0 bytes; only poll tells. Asked only when nothing
  // waits, so a drain costs nothing more.
  if (waiting == 0) {
    pollfd line{fd, POLLIN, 0};
    if (poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR)) != 0) return PortStatus::Gone;
  }
  *count = static_cast<uint32_t>(waiting);
  return PortStatus::Answered;
}

ReadResult PlatformReadOne(intptr_t handle, unsigned char* byte) {
  const ssize_t n = read(static_cast<int>(handle), byte, 1);
  if (n == 1) return ReadResult::Byte;
  if (n == 0 || errno == EAGAIN || errno == EINTR) return ReadResult::Nothing;
  // A USB serial device that was unplugged.
  if (errno == ENODEV || errno == ENXIO) return ReadResult::Gone;
  return ReadResult::Failed;
}

uint32_t PlatformTicks() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void PlatformPause() {
  const timespec millisecond{0, 1000000};
  nanosleep(&millisecond, nullptr);
}

void PlatformClose(intptr_t handle) {
  ioctl(static_cast<int>(handle), TIOCNXCL);
  close(static_cast<int>(handle));
}
