// Loaded into a program by hooked_start.exe: the kernel32 calls on one port
// fail, wait or act otherwise by the port-fault rules of the test library
// (port_faults.h), for every caller in the process, the drivers' own open
// included:
//   PORT_FAULTS_PORT=PORT   e.g. COM5, however a caller writes it (com5,
//                           COM5:, \\.\COM5)
//   PORT_FAULTS=RULES       e.g. "ClearCommError 4- fail=22" (gone after
//                           three good status queries, as a pulled adapter):
//                           CreateFileW, ClearCommError and ReadFile take
//                           fail=E and delay=MS; CreateFileW deny (an open
//                           while the process holds the port open fails
//                           with ERROR_ACCESS_DENIED, as Windows refuses a
//                           second open, where Wine lets it open twice);
//                           ReadFile empty (a read that is not overlapped
//                           returns at once with nothing, as some drivers of
//                           a vanished adapter do)
//   PORT_FAULTS_READS=FILE  the number of ReadFile calls made on it is
//                           written into FILE when the process ends
// Rules the test library refuses fail the load, saying why.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>

#include "hot_patch.h"
#include "port_faults.h"

namespace {

enum Function { CreateFileWFunction, ClearCommErrorFunction, ReadFileFunction, FunctionCount };
constexpr unsigned Actions = ActionBit(FaultAction::Fail) | ActionBit(FaultAction::Delay);
const FaultFunction Functions[FunctionCount] = {
    {"CreateFileW", Actions | ActionBit(FaultAction::Deny)},
    {"ClearCommError", Actions},
    {"ReadFile", Actions | ActionBit(FaultAction::Empty)},
};

std::wstring Port;
PortFaults Faults;
std::wstring ReadsFile;

// Calls of each function on the port, which the rules count.
std::atomic<uint32_t> Calls[FunctionCount];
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

// The faults of a call of f on the port, its delay waited out; a failure's
// error is set for the caller.
CallFaults Arrive(Function f) {
  const CallFaults faults = FaultsOn(Faults, f, ++Calls[f]);
  if (faults.delayMs > 0) Sleep(faults.delayMs);
  if (faults.fail) SetLastError(faults.error);
  return faults;
}

HANDLE WINAPI HookCreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE model) {
  if (!IsPort(name)) return OriginalCreateFileW(name, access, share, security, disposition, flags, model);
  const CallFaults faults = Arrive(CreateFileWFunction);
  if (faults.deny && IsPortHandleHeld()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (faults.fail) return INVALID_HANDLE_VALUE;
  HANDLE handle = OriginalCreateFileW(name, access, share, security, disposition, flags, model);
  if (handle != INVALID_HANDLE_VALUE) {
    for (std::atomic<HANDLE>& h : Handles) {
      HANDLE free = nullptr;
      if (h.compare_exchange_strong(free, handle)) break;
    }
  }
  return handle;
}

BOOL WINAPI HookClearCommError(HANDLE handle, LPDWORD errors, LPCOMSTAT status) {
  if (IsPortHandle(handle) && Arrive(ClearCommErrorFunction).fail) return FALSE;
  return OriginalClearCommError(handle, errors, status);
}

BOOL WINAPI HookReadFile(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) {
  if (IsPortHandle(handle)) {
    const CallFaults faults = Arrive(ReadFileFunction);
    if (faults.fail || (faults.empty && overlapped == nullptr)) {
      if (read != nullptr) *read = 0;
      return faults.fail ? FALSE : TRUE;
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

bool ReadFaults() {
  char rules[1024];
  const DWORD size = GetEnvironmentVariableA("PORT_FAULTS", rules, sizeof rules);
  if (size == 0) return true;
  char message[320];
  if (size >= sizeof rules) {
    std::snprintf(message, sizeof message, "longer than %d characters", static_cast<int>(sizeof rules) - 1);
  } else if (ParsePortFaults(rules, Functions, FunctionCount, Faults, message, sizeof message)) {
    return true;
  }
  std::fprintf(stderr, "port_hooks: PORT_FAULTS: %s\n", message);
  return false;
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
  Port = Upper(Environment(L"PORT_FAULTS_PORT"));
  ReadsFile = Environment(L"PORT_FAULTS_READS");
  if (!ReadFaults()) return false;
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
  const int length = std::snprintf(text, sizeof text, "%lu\n", static_cast<unsigned long>(Calls[ReadFileFunction].load()));
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // A failed patch or rules refused fail the load, which hooked_start reports.
  if (reason == DLL_PROCESS_ATTACH) return Start() ? TRUE : FALSE;
  if (reason == DLL_PROCESS_DETACH) WriteReads();
  return TRUE;
}
