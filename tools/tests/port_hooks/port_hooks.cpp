// Loaded into a program by hooked_start.exe: the kernel32 calls on one port
// (PORT_HOOKS_PORT, e.g. COM5, however the caller writes it: com5, COM5:,
// \\.\COM5) behave as the environment says, for every caller in the
// process, the drivers' own open included:
//   PORT_HOOKS_SLOW_OPEN=SECONDS  its open returns only after SECONDS
//   PORT_HOOKS_GONE=N             ClearCommError on it fails after N calls
//                                 that succeed (ERROR_BAD_COMMAND, as for
//                                 an adapter pulled out)
//   PORT_HOOKS_EXCLUSIVE=1        an open of it while the process holds it
//                                 open fails with ERROR_ACCESS_DENIED, as
//                                 Windows refuses a second open of a port
//                                 (Wine lets it open twice)
//   PORT_HOOKS_EMPTY_READS=1      ReadFile on it returns at once with
//                                 nothing, as some drivers of a vanished
//                                 adapter do
//   PORT_HOOKS_READS=FILE         the number of ReadFile calls made on it is
//                                 written into FILE when the process ends
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>

#include "hot_patch.h"

namespace {

std::wstring Port;
DWORD SlowOpenMs = 0;
long GoneAfter = -1;
bool EmptyReads = false;
bool Exclusive = false;
std::wstring ReadsFile;

std::atomic<long> StatusCalls{0};
std::atomic<long> Reads{0};
constexpr size_t HandlesMax = 64;
std::atomic<HANDLE> Handles[HandlesMax];

using CreateFileWCall = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
using ClearCommErrorCall = BOOL(WINAPI*)(HANDLE, LPDWORD, LPCOMSTAT);
using ReadFileCall = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
using CloseHandleCall = BOOL(WINAPI*)(HANDLE);
CreateFileWCall OriginalCreateFileW;
ClearCommErrorCall OriginalClearCommError;
ReadFileCall OriginalReadFile;
CloseHandleCall OriginalCloseHandle;

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

bool IsPort(LPCWSTR name) {
  if (name == nullptr || Port.empty()) return false;
  std::wstring text = Upper(name);
  if (text.rfind(L"\\\\.\\", 0) == 0) text = text.substr(4);
  if (!text.empty() && text.back() == L':') text.pop_back();
  return text == Port;
}

bool IsPortHandle(HANDLE handle) {
  for (const std::atomic<HANDLE>& h : Handles) {
    if (h == handle) return true;
  }
  return false;
}

bool IsPortHandleHeld() {
  for (const std::atomic<HANDLE>& h : Handles) {
    if (h != nullptr) return true;
  }
  return false;
}

HANDLE WINAPI HookCreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE model) {
  const bool port = IsPort(name);
  if (port && SlowOpenMs > 0) Sleep(SlowOpenMs);
  if (port && Exclusive && IsPortHandleHeld()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = OriginalCreateFileW(name, access, share, security, disposition, flags, model);
  if (port && handle != INVALID_HANDLE_VALUE) {
    for (std::atomic<HANDLE>& h : Handles) {
      HANDLE free = nullptr;
      if (h.compare_exchange_strong(free, handle)) break;
    }
  }
  return handle;
}

BOOL WINAPI HookClearCommError(HANDLE handle, LPDWORD errors, LPCOMSTAT status) {
  if (GoneAfter >= 0 && IsPortHandle(handle) && StatusCalls++ >= GoneAfter) {
    SetLastError(ERROR_BAD_COMMAND);
    return FALSE;
  }
  return OriginalClearCommError(handle, errors, status);
}

BOOL WINAPI HookReadFile(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) {
  if (IsPortHandle(handle)) {
    ++Reads;
    if (EmptyReads && overlapped == nullptr) {
      if (read != nullptr) *read = 0;
      return TRUE;
    }
  }
  return OriginalReadFile(handle, buffer, size, read, overlapped);
}

BOOL WINAPI HookCloseHandle(HANDLE handle) {
  for (std::atomic<HANDLE>& h : Handles) {
    HANDLE held = handle;
    if (h.compare_exchange_strong(held, nullptr)) break;
  }
  return OriginalCloseHandle(handle);
}

std::wstring Environment(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD size = GetEnvironmentVariableW(name, value, sizeof value / sizeof value[0]);
  return size > 0 && size < sizeof value / sizeof value[0] ? std::wstring(value, size) : std::wstring();
}

template <typename Call>
bool Patch(const char* name, void* replacement, Call* original) {
  HMODULE base = GetModuleHandleW(L"kernelbase.dll");
  void* function = base != nullptr ? reinterpret_cast<void*>(GetProcAddress(base, name)) : nullptr;
  if (function == nullptr) function = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name));
  *original = reinterpret_cast<Call>(PatchFunction(function, replacement));
  if (*original == nullptr) std::fprintf(stderr, "port_hooks: cannot patch %s\n", name);
  return *original != nullptr;
}

bool Start() {
  Port = Upper(Environment(L"PORT_HOOKS_PORT"));
  const std::wstring slow = Environment(L"PORT_HOOKS_SLOW_OPEN");
  const std::wstring gone = Environment(L"PORT_HOOKS_GONE");
  ReadsFile = Environment(L"PORT_HOOKS_READS");
  EmptyReads = Environment(L"PORT_HOOKS_EMPTY_READS") == L"1";
  Exclusive = Environment(L"PORT_HOOKS_EXCLUSIVE") == L"1";
  if (!slow.empty()) SlowOpenMs = static_cast<DWORD>(std::wcstod(slow.c_str(), nullptr) * 1000);
  if (!gone.empty()) GoneAfter = std::wcstol(gone.c_str(), nullptr, 10);
  return Patch("CreateFileW", reinterpret_cast<void*>(&HookCreateFileW), &OriginalCreateFileW) &&
         Patch("ClearCommError", reinterpret_cast<void*>(&HookClearCommError), &OriginalClearCommError) &&
         Patch("ReadFile", reinterpret_cast<void*>(&HookReadFile), &OriginalReadFile) &&
         Patch("CloseHandle", reinterpret_cast<void*>(&HookCloseHandle), &OriginalCloseHandle);
}

void WriteReads() {
  if (ReadsFile.empty()) return;
  HANDLE file = OriginalCreateFileW(ReadsFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%ld\n", Reads.load());
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // A failed patch fails the load, which hooked_start reports.
  if (reason == DLL_PROCESS_ATTACH) return Start() ? TRUE : FALSE;
  if (reason == DLL_PROCESS_DETACH) WriteReads();
  return TRUE;
}
