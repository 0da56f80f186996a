// `probe line` on a Windows serial port.
#include <windows.h>

#include <cctype>
#include <cstdio>

#include "line_port.h"
#include "messages.h"
#include "probe_platform.h"

namespace {

// LinePort keeps the port's handle as an intptr_t; this turns it back into the HANDLE that the
// Windows calls take.
HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The system's text for an error code, with its number.
std::string SystemMessage(DWORD code) {
  return SystemErrorText(code) + ", " + Text(MessageId::SystemErrorNumber, {std::to_string(code)});
}

// Picks the message for a failed open. Unlike RefusalOf, access denied keeps a message of its own
// that names both causes, while the PortRefusal given to the caller counts it as in use.
MessageId Refusal(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return MessageId::PortNoSuchPort;
    case ERROR_SHARING_VIOLATION:
      return MessageId::PortInUse;
    // A port that another program holds answers this too.
    case ERROR_ACCESS_DENIED:
      return MessageId::PortAccessDeniedOrInUse;
    default:
      return MessageId::PortCannotOpen;
  }
}

// A port that another program holds answers access denied, which is by far
// its most common cause: it counts as in use.
PortRefusal RefusalOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return PortRefusal::NoSuchPort;
    case ERROR_SHARING_VIOLATION:
    case ERROR_ACCESS_DENIED:
      return PortRefusal::InUse;
    default:
      return PortRefusal::Other;
  }
}

// From COM10 on, a port opens only by its device path.
std::string DevicePath(const std::string& name) {
  // Scanning starts after the three letters. A name without the COM prefix never enters the loop
  // below and comes back unchanged.
  size_t i = 3;
  const bool com = name.size() > 3 && std::toupper(static_cast<unsigned char>(name[0])) == 'C' &&
                   std::toupper(static_cast<unsigned char>(name[1])) == 'O' &&
                   std::toupper(static_cast<unsigned char>(name[2])) == 'M';
  unsigned number = 0;
  // The number < 1000 bound stops the digits before they can overflow: for "COM12345" it stops
  // after 1234, at a '5' that is neither the end nor ':', so the name is kept as given.
  for (; com && i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && number < 1000; ++i) {
    number = number * 10 + static_cast<unsigned>(name[i] - '0');
  }
  const bool whole = com && i > 3 && (i == name.size() || (name[i] == ':' && i + 1 == name.size()));
  // "COM10" becomes \\.\COM10 and "com12:" becomes \\.\COM12, while COM3 and COM9 stay as typed;
  // "COM010" is written as COM10.
  return whole && number >= 10 ? "\\\\.\\COM" + std::to_string(number) : name;
}

}  // namespace

// On failure *port is left untouched, *error holds the message and *refusal, when given, says what
// kind of refusal it was.
bool OpenLinePort(const std::string& name, LinePort* port, std::string* error, PortRefusal* refusal) {
  // A caller that passes no refusal still gets one written, into this local.
  PortRefusal ignored = PortRefusal::None;
  if (refusal == nullptr) refusal = &ignored;
  // Keeps the system from showing its own error box for a missing or failing device, so the
  // failure comes back only as an error code.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // Share mode 0 asks for the port alone, so a port that another program holds fails here with a
  // sharing violation or access denied.
  HANDLE handle = CreateFileA(DevicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *refusal = RefusalOf(GetLastError());
    // RefusalOf only switches on the code and makes no Windows call, so the error code read again
    // here is still the same one.
    const DWORD code = GetLastError();
    *error = Text(Refusal(code), {name, SystemMessage(code)});
    return false;
  }
  DCB settings{};
  settings.DCBlength = sizeof settings;
  // A handle to something that is not a serial device has no line state, and this is where such a
  // name given as the port is told apart.
  if (!GetCommState(handle, &settings)) {
    *refusal = PortRefusal::NotSerial;
    const DWORD code = GetLastError();
    CloseHandle(handle);
    *error = Text(MessageId::PortNotSerial, {name, SystemMessage(code), ExamplePort()});
    return false;
  }
  // Writes the line settings into the state just read, so the device's other fields keep the
  // values it had.
  BuildCommDCBA("baud=9600 parity=n data=8 stop=1", &settings);
  // A read returns what has arrived at once, or waits 100 ms for a byte.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
  timeouts.ReadTotalTimeoutConstant = 100;
  // As in the branch above, the handle is closed before returning, so a failed open never keeps
  // the port.
  if (!SetCommState(handle, &settings) || !SetCommTimeouts(handle, &timeouts)) {
    *refusal = PortRefusal::Other;
    const DWORD code = GetLastError();
    CloseHandle(handle);
    *error = Text(MessageId::PortCannotSet, {name, SystemMessage(code)});
    return false;
  }
  port->handle = reinterpret_cast<intptr_t>(handle);
  port->name = name;
  return true;
}

// Returns true with empty *bytes when the wait passes with nothing, and false only when ReadFile
// itself fails.
bool ReadLinePort(LinePort* port, std::string* bytes, std::string* error) {
  char buffer[512];
  DWORD read = 0;
  // Cleared first, so a failed read leaves no old bytes behind.
  bytes->clear();
  if (!ReadFile(AsHandle(port->handle), buffer, sizeof buffer, &read, nullptr)) {
    *error = Text(MessageId::PortFailed, {port->name, SystemMessage(GetLastError())});
    return false;
  }
  // A read takes at most 512 bytes; anything more that has arrived waits for the next call.
  bytes->assign(buffer, read);
  return true;
}

void CloseLinePort(LinePort* port) {
  // A handle of -1 marks a closed port, so closing twice does nothing.
  if (port->handle == -1) return;
  CloseHandle(AsHandle(port->handle));
  port->handle = -1;
}
