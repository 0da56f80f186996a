// `probe line` on a Windows serial port.
#include <windows.h>

#include <cstdio>

#include "drivers/driver_files.h"
#include "line/line_port.h"
#include "messages.h"
#include "probe_platform.h"
#include "wide_text_win32.h"

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The system's text for an error code, with its number.
std::string SystemMessage(DWORD code) {
  return SystemErrorText(code) + ", " + Text(MessageId::SystemErrorNumber, {std::to_string(code)});
}

struct Refused {
  PortRefusal reason;
  MessageId message;
};

Refused RefusalOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return {PortRefusal::NoSuchPort, MessageId::PortNoSuchPort};
    case ERROR_SHARING_VIOLATION:
      return {PortRefusal::InUse, MessageId::PortInUse};
    // A port that another program holds answers access denied, which is by
    // far its most common cause: it counts as in use, and the words say both.
    case ERROR_ACCESS_DENIED:
      return {PortRefusal::InUse, MessageId::PortAccessDeniedOrInUse};
    default:
      return {PortRefusal::Other, MessageId::PortCannotOpen};
  }
}

// From COM10 on, a port opens only by its device path.
std::string DevicePath(const std::string& name) {
  const unsigned number = ComNumber(name);
  return number >= 10 ? "\\\\.\\COM" + std::to_string(number) : name;
}

}  // namespace

bool OpenLinePort(const std::string& name, LinePort* port, std::string* error, PortRefusal* refusal,
                  std::string* systemMessage) {
  PortRefusal ignored = PortRefusal::None;
  if (refusal == nullptr) refusal = &ignored;
  std::string unused;
  if (systemMessage == nullptr) systemMessage = &unused;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HANDLE handle = CreateFileW(Widen(DevicePath(name)).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    const Refused refused = RefusalOf(code);
    *refusal = refused.reason;
    *systemMessage = SystemMessage(code);
    *error = Text(refused.message, {name, *systemMessage});
    return false;
  }
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (!GetCommState(handle, &settings)) {
    // Wine opens a COM name whose device has gone, and fails here.
    const bool comName = ComNumber(name) != 0;
    *refusal = comName ? PortRefusal::NoSuchPort : PortRefusal::NotSerial;
    const DWORD code = GetLastError();
    CloseHandle(handle);
    *systemMessage = SystemMessage(code);
    *error =
        Text(comName ? MessageId::PortNoSuchPort : MessageId::PortNotSerial, {name, *systemMessage, ExamplePort()});
    return false;
  }
  BuildCommDCBA("baud=9600 parity=n data=8 stop=1", &settings);
  // A read returns what has arrived at once, or waits 100 ms for a byte.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
  timeouts.ReadTotalTimeoutConstant = 100;
  if (!SetCommState(handle, &settings) || !SetCommTimeouts(handle, &timeouts)) {
    *refusal = PortRefusal::Other;
    const DWORD code = GetLastError();
    CloseHandle(handle);
    *systemMessage = SystemMessage(code);
    *error = Text(MessageId::PortCannotSet, {name, *systemMessage});
    return false;
  }
  port->handle = reinterpret_cast<intptr_t>(handle);
  port->name = name;
  return true;
}

bool ReadLinePort(LinePort* port, std::string* bytes, std::string* error) {
  char buffer[512];
  DWORD read = 0;
  bytes->clear();
  // A port whose status cannot be had is gone (an adapter pulled out); its
  // reads may still return at once with nothing, for ever.
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(AsHandle(port->handle), &errors, &status)) {
    *error = Text(MessageId::PortGone, {port->name, SystemMessage(GetLastError())});
    return false;
  }
  if (!ReadFile(AsHandle(port->handle), buffer, sizeof buffer, &read, nullptr)) {
    *error = Text(MessageId::PortFailed, {port->name, SystemMessage(GetLastError())});
    return false;
  }
  bytes->assign(buffer, read);
  return true;
}

void CloseLinePort(LinePort* port) {
  if (port->handle == -1) return;
  CloseHandle(AsHandle(port->handle));
  port->handle = -1;
}
