// `probe line` on a POSIX terminal device, opened by the drivers' own open.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "line/line_port.h"
#include "messages.h"
#include "probe_platform.h"
#include "serial_posix.h"
#include "serial_platform.h"

namespace {

// Pairs the reason, for callers, with the message shown to the user.
struct Refused {
  PortRefusal reason;
  MessageId message;
};

// Takes the errno from a failed open. Any code not listed counts as Other with the generic
// message.
Refused RefusalOf(int code) {
  switch (code) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return {PortRefusal::NoSuchPort, MessageId::PortNoSuchPort};
    case EWOULDBLOCK:
    case EBUSY:
      return {PortRefusal::InUse, MessageId::PortInUse};
    case EACCES:
    case EPERM:
      return {PortRefusal::AccessDenied, MessageId::PortAccessDenied};
    case ENOTTY:
    case EISDIR:
      return {PortRefusal::NotSerial, MessageId::PortNotSerial};
    default:
      return {PortRefusal::Other, MessageId::PortCannotOpen};
  }
}

}  // namespace

bool OpenLinePort(const std::string& name, LinePort* port, std::string* error, PortRefusal* refusal,
                  std::string* systemMessage) {
  // A failure comes back as the errno, negated.
  const int fd = OpenSerialDevice(name.c_str());
  // Reset first, so a successful open leaves None.
  if (refusal != nullptr) *refusal = PortRefusal::None;
  if (fd < 0) {
    const Refused refused = RefusalOf(-fd);
    if (refusal != nullptr) *refusal = refused.reason;
    if (systemMessage != nullptr) *systemMessage = std::strerror(-fd);
    *error = Text(refused.message, {name, std::strerror(-fd), ExamplePort()});
    return false;
  }
  port->handle = fd;
  port->name = name;
  return true;
}

bool ReadLinePort(LinePort* port, std::string* bytes, std::string* error) {
  bytes->clear();
  const int fd = static_cast<int>(port->handle);
  pollfd p{fd, POLLIN, 0};
  // 100 ms is the tenth of a second that each read waits at most.
  const int ready = poll(&p, 1, 100);
  if (ready < 0) {
    // An interrupted poll counts as an empty read, so the caller's loop checks Ctrl-C.
    if (errno == EINTR) return true;
    *error = Text(MessageId::PortFailed, {port->name, std::strerror(errno)});
    return false;
  }
  if (ready == 0) return true;
  char buffer[512];
  // At most 512 bytes per call; the rest waits for the next read.
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    bytes->assign(buffer, static_cast<size_t>(n));
    return true;
  }
  // EAGAIN and EINTR are treated as nothing arrived, not as a failure.
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  // A hung-up terminal polls readable and reads nothing, or fails with EIO.
  *error = Text(MessageId::PortHungUp, {port->name, n < 0 ? std::string(" (") + std::strerror(errno) + ")" : ""});
  return false;
}

void CloseLinePort(LinePort* port) {
  // A negative handle marks a closed port, so closing twice does nothing.
  if (port->handle < 0) return;
  PlatformClose(port->handle);
  port->handle = -1;
}
