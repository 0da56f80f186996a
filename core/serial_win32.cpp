// kernel32 behind the serial line unit.
#include <windows.h>

#include "serial_platform.h"

namespace {

// Working records, kept for the life of the library.
DCB LineSettings;
COMMTIMEOUTS Timeouts;
DWORD ErrorFlags;
COMSTAT Status;

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

intptr_t PlatformOpen(const char* name, const char* settings, uint16_t timeoutMs) {
  HANDLE port = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // INVALID_HANDLE_VALUE is also the process's own pseudo-handle: no call on it.
  if (port == INVALID_HANDLE_VALUE) return NoHandle;
  SetupComm(port, 256, 256);
  LineSettings.DCBlength = sizeof LineSettings;
  GetCommState(port, &LineSettings);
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

}  // namespace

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
