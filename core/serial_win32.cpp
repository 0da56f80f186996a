// kernel32 behind the serial line unit.
#include <windows.h>

#include "serial_platform.h"
#include "ucommw32.h"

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

bool PlatformReadOne(intptr_t handle, unsigned char* byte) {
  DWORD read = 0;
  ReadFile(AsHandle(handle), byte, 1, &read, nullptr);
  return read > 0;
}

uint32_t PlatformTicks() { return GetTickCount(); }

void PlatformClose(intptr_t handle) { CloseHandle(AsHandle(handle)); }

namespace {

// A small stack: the thread only opens or closes a port, and a 32-bit host's
// address space is not spent on it.
constexpr SIZE_T ApartStack = 64 * 1024;

// The thread holds its own reference on the library, taken before it was
// created, so the code stays mapped while an open hangs, also after the
// host's FreeLibrary; its exit drops that reference, and the real unload
// (which closes a port it opened) happens then. DllMain never waits for it.
// One such thread at a time (the serial unit sees to it).
HMODULE ApartReference = nullptr;

DWORD WINAPI RunThenLeave(LPVOID work) {
  HMODULE library = ApartReference;
  reinterpret_cast<void (*)()>(work)();
  FreeLibraryAndExitThread(library, 0);
}

}  // namespace

bool PlatformRunApart(void (*work)()) {
  HMODULE library = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&RunThenLeave), &library))
    return false;
  ApartReference = library;
  HANDLE thread = CreateThread(nullptr, ApartStack, &RunThenLeave, reinterpret_cast<LPVOID>(work),
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    FreeLibrary(library);
    return false;
  }
  CloseHandle(thread);
  return true;
}
