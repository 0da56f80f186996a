// `probe line` on a POSIX terminal device, opened by the drivers' own open.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "line_port.h"
#include "serial_posix.h"
#include "serial_platform.h"

namespace {

// Sorts the errno from a failed open into a reason; anything not listed is Other.
PortRefusal RefusalOf(int code) {
  switch (code) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return PortRefusal::NoSuchPort;
    case EWOULDBLOCK:
    case EBUSY:
      return PortRefusal::InUse;
    case EACCES:
    case EPERM:
      return PortRefusal::AccessDenied;
    case ENOTTY:
    case EISDIR:
      return PortRefusal::NotSerial;
    default:
      return PortRefusal::Other;
  }
}

// English words for each reason; None and Other share the generic "cannot be opened".
const char* Refusal(PortRefusal refusal) {
  switch (refusal) {
    case PortRefusal::NoSuchPort: return "no such port";
    case PortRefusal::InUse: return "in use by another program";
    case PortRefusal::AccessDenied: return "access denied";
    case PortRefusal::NotSerial: return "not a serial device";
    case PortRefusal::None:
    case PortRefusal::Other: break;
  }
  return "cannot be opened";
}

}  // namespace

// The error reads "name: reason (system text)". *refusal is written only when the open fails.
bool OpenLinePort(const std::string& name, LinePort* port, std::string* error, PortRefusal* refusal) {
  const int fd = OpenSerialDevice(name.c_str());
  if (fd < 0) {
    const PortRefusal reason = RefusalOf(-fd);
    if (refusal != nullptr) *refusal = reason;
    *error = name + ": " + Refusal(reason) + " (" + std::strerror(-fd) + ")";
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
  // Waits 100 ms at most for bytes.
  const int ready = poll(&p, 1, 100);
  // An interrupted poll counts as an empty read; any other poll error returns false.
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  char buffer[512];
  // At most 512 bytes per call; the rest waits for the next read.
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    bytes->assign(buffer, static_cast<size_t>(n));
    return true;
  }
  // EAGAIN and EINTR count as nothing arrived.
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  // A hung-up terminal polls readable and reads nothing, or fails with EIO.
  *error = port->name + ": the line hung up" + (n < 0 ? std::string(" (") + std::strerror(errno) + ")" : "");
  return false;
}

void CloseLinePort(LinePort* port) {
  // A negative handle marks a closed port, so a second close does nothing.
  if (port->handle < 0) return;
  PlatformClose(port->handle);
  port->handle = -1;
}
