// kernel32 behind the serial line unit.
#include <windows.h>

#include <cstring>

#include "serial_platform.h"

namespace {

// The status query's records, kept for the life of the library: only the
// thread that holds the line queries. Opens keep theirs on their own
// stacks, since a driver that finds its port opens several at once.
DWORD ErrorFlags;
COMSTAT Status;

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

intptr_t PlatformOpen(const char* name, const char* settings, uint16_t timeoutMs, OpenFailure* failure) {
  HANDLE port = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // INVALID_HANDLE_VALUE is also the process's own pseudo-handle: no call on it.
  if (port == INVALID_HANDLE_VALUE) {
    if (failure != nullptr) {
      switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
          *failure = OpenFailure::NotFound;
          break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
          *failure = OpenFailure::Refused;
          break;
        default:
          *failure = OpenFailure::Other;
      }
    }
    return NoHandle;
  }
  if (failure != nullptr) *failure = OpenFailure::None;
  DCB LineSettings{};
  COMMTIMEOUTS Timeouts{};
  SetupComm(port, 256, 256);
  LineSettings.DCBlength = sizeof LineSettings;
  const bool serial = GetCommState(port, &LineSettings) != 0;
  // A caller that asks why an open failed is told of a name whose device
  // has gone: Wine opens such a name, as a device that is no serial port.
  if (!serial && failure != nullptr) {
    CloseHandle(port);
    *failure = OpenFailure::NotFound;
    return NoHandle;
  }
  BuildCommDCBA(settings, &LineSettings);
  SetCommState(port, &LineSettings);
  Timeouts.ReadIntervalTimeout = 0;
  Timeouts.ReadTotalTimeoutMultiplier = 0;
  Timeouts.ReadTotalTimeoutConstant = timeoutMs;
  Timeouts.WriteTotalTimeoutMultiplier = 0;
  Timeouts.WriteTotalTimeoutConstant = timeoutMs;
  SetCommTimeouts(port, &Timeouts);
  return reinterpret_cast<intptr_t>(port);
}

PortStatus PlatformInputQueue(intptr_t handle, uint32_t* count) {
  if (!ClearCommError(AsHandle(handle), &ErrorFlags, &Status)) {
    // A pulled adapter fails with ERROR_ACCESS_DENIED, ERROR_BAD_COMMAND,
    // ERROR_GEN_FAILURE or ERROR_DEVICE_NOT_CONNECTED, by driver.
    return GetLastError() == ERROR_INVALID_HANDLE ? PortStatus::NotOurs : PortStatus::Gone;
  }
  *count = Status.cbInQue;
  return PortStatus::Answered;
}

ReadResult PlatformReadOne(intptr_t handle, unsigned char* byte) {
  DWORD read = 0;
  if (ReadFile(AsHandle(handle), byte, 1, &read, nullptr)) return read > 0 ? ReadResult::Byte : ReadResult::Nothing;
  switch (GetLastError()) {
    case ERROR_DEVICE_NOT_CONNECTED:
      return ReadResult::Gone;
    // A line error with the port's abort-on-error flag set: the read is
    // cut until the error is cleared, which the next status query does.
    case ERROR_OPERATION_ABORTED:
      return ReadResult::LineError;
    default:
      return ReadResult::Failed;
  }
}

uint32_t PlatformTicks() { return GetTickCount(); }

void PlatformPause() { Sleep(1); }

void PlatformClose(intptr_t handle) { CloseHandle(AsHandle(handle)); }

namespace {

// "COMn" in any case, n from 1 to HighestPort without a leading zero: n,
// else 0.
unsigned ComNumber(const char* name) {
  if ((name[0] | 0x20) != 'c' || (name[1] | 0x20) != 'o' || (name[2] | 0x20) != 'm' || name[3] < '1' ||
      name[3] > '9') {
    return 0;
  }
  unsigned n = 0;
  for (const char* c = name + 3; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || n > HighestPort) return 0;
    n = n * 10 + static_cast<unsigned>(*c - '0');
  }
  return n <= HighestPort ? n : 0;
}

}  // namespace

// QueryDosDevice lists every device name of the session; a list that does
// not fit is asked name by name instead. ADVAPI32 (the registry's list) is
// not needed.
bool PlatformListPorts(bool (&listed)[HighestPort + 1]) {
  for (bool& l : listed) l = false;
  char names[8192];
  const DWORD length = QueryDosDeviceA(nullptr, names, sizeof names);
  if (length != 0) {
    for (const char* name = names; name < names + length && *name != '\0'; name += std::strlen(name) + 1) {
      listed[ComNumber(name)] = true;
    }
    listed[0] = false;
    return true;
  }
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  for (unsigned n = 1; n <= HighestPort; ++n) {
    char name[8] = "COM";
    char* digit = name + 3;
    if (n >= 100) *digit++ = static_cast<char>('0' + n / 100);
    if (n >= 10) *digit++ = static_cast<char>('0' + n / 10 % 10);
    *digit = static_cast<char>('0' + n % 10);
    char target[MAX_PATH];
    listed[n] = QueryDosDeviceA(name, target, sizeof target) != 0;
  }
  return true;
}

namespace {

// A reserved stack of its own size: the thread opens or closes a port, but
// every library of the host runs its thread notifications on it, and the
// library's own unload may run on it too when the thread drops the last
// reference. Only what is used is committed.
constexpr SIZE_T ApartStack = 256 * 1024;

// The reference on the library that keeps its code mapped while the thread
// runs, also after the host's FreeLibrary (an open can hang for seconds);
// the thread's exit drops it, and the real unload, which closes a port the
// thread opened, happens then. DllMain never waits for the thread.
// GetModuleHandleExW writes the reference straight into this slot, and the
// thread takes it out by one exchange: a caller ended between the two
// leaves it for the next start, and only the thread that took it out
// releases it.
HMODULE ApartReference = nullptr;

HMODULE TakeReference() {
  return static_cast<HMODULE>(InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&ApartReference), nullptr));
}

DWORD WINAPI RunThenLeave(LPVOID work) {
  HMODULE library = TakeReference();
  // Two threads started for one reference (a starter ended after creating
  // its thread, and the next start found the reference still there): the
  // one that came second takes a reference of its own.
  if (library == nullptr) {
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&RunThenLeave), &library);
  }
  reinterpret_cast<void (*)()>(work)();
  if (library != nullptr) FreeLibraryAndExitThread(library, 0);
  return 0;
}

// Work on one port: at most one runs per port at a time, so each port has
// a record of its own, and a reference slot as the open attempt has.
struct PortWork {
  void (*work)(unsigned);
  HMODULE reference;
};
PortWork PortWorks[HighestPort + 1];

DWORD WINAPI RunForPortThenLeave(LPVOID record) {
  const unsigned n = static_cast<unsigned>(static_cast<PortWork*>(record) - PortWorks);
  HMODULE library = static_cast<HMODULE>(
      InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&PortWorks[n].reference), nullptr));
  if (library == nullptr) {
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&RunForPortThenLeave),
                       &library);
  }
  PortWorks[n].work(n);
  if (library != nullptr) FreeLibraryAndExitThread(library, 0);
  return 0;
}

}  // namespace

bool PlatformRunApartFor(void (*work)(unsigned), unsigned n) {
  if (n == 0 || n > HighestPort) return false;
  PortWork& record = PortWorks[n];
  record.work = work;
  if (record.reference == nullptr &&
      !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&RunForPortThenLeave),
                          &record.reference)) {
    return false;
  }
  HANDLE thread = CreateThread(nullptr, ApartStack, &RunForPortThenLeave, &record, STACK_SIZE_PARAM_IS_A_RESERVATION,
                               nullptr);
  if (thread == nullptr) {
    HMODULE library = static_cast<HMODULE>(
        InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&record.reference), nullptr));
    if (library != nullptr) FreeLibrary(library);
    return false;
  }
  CloseHandle(thread);
  return true;
}

bool PlatformRunApart(void (*work)()) {
  if (ApartReference == nullptr &&
      !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&RunThenLeave),
                          &ApartReference)) {
    return false;
  }
  HANDLE thread = CreateThread(nullptr, ApartStack, &RunThenLeave, reinterpret_cast<LPVOID>(work),
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    HMODULE library = TakeReference();
    if (library != nullptr) FreeLibrary(library);
    return false;
  }
  CloseHandle(thread);
  return true;
}
