// Commands of the test host that count the serial-port calls made in it, for
// a DLL whose port cannot be opened:
//
//   count-port-calls                -> ok
//       from now on SetupComm, GetCommState, SetCommState, SetCommTimeouts
//       and ClearCommError, whoever calls them, are counted and not made:
//       each fails as on a handle that is no port (ERROR_INVALID_HANDLE).
//       Their first bytes in the process are overwritten with a jump to the
//       host's counter, so the calls that a DLL makes while it loads are
//       counted too.
//   port-calls                      -> ok SetupComm=I,O GetCommState=I,O ...
//       the calls since count-port-calls (decimal): I on INVALID_HANDLE_VALUE,
//       O on any other handle; the functions are made whole again.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "code_patch.h"
#include "host_answer.h"
#include "port_calls.h"

namespace {

struct Counted {
  const char* name;
  void* counter;
  unsigned char* target = nullptr;
  unsigned char saved[16] = {};
  bool redirected = false;
  uint32_t invalid = 0;
  uint32_t other = 0;
};

BOOL Count(Counted& c, HANDLE handle) {
  ++(handle == INVALID_HANDLE_VALUE ? c.invalid : c.other);
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

extern Counted Functions[];
BOOL WINAPI CountSetupComm(HANDLE h, DWORD, DWORD) { return Count(Functions[0], h); }
BOOL WINAPI CountGetCommState(HANDLE h, LPDCB) { return Count(Functions[1], h); }
BOOL WINAPI CountSetCommState(HANDLE h, LPDCB) { return Count(Functions[2], h); }
BOOL WINAPI CountSetCommTimeouts(HANDLE h, LPCOMMTIMEOUTS) { return Count(Functions[3], h); }
BOOL WINAPI CountClearCommError(HANDLE h, LPDWORD, LPCOMSTAT) { return Count(Functions[4], h); }

Counted Functions[] = {
    {"SetupComm", reinterpret_cast<void*>(&CountSetupComm)},
    {"GetCommState", reinterpret_cast<void*>(&CountGetCommState)},
    {"SetCommState", reinterpret_cast<void*>(&CountSetCommState)},
    {"SetCommTimeouts", reinterpret_cast<void*>(&CountSetCommTimeouts)},
    {"ClearCommError", reinterpret_cast<void*>(&CountClearCommError)},
};
bool Counting = false;

// A jump from target to counter: 32-bit, jmp rel32; 64-bit, mov rax, imm64
// then jmp rax (rax carries no argument on entry).
size_t Jump(unsigned char* code, const unsigned char* target, const void* counter) {
#if defined(__x86_64__)
  (void)target;
  const uint64_t address = reinterpret_cast<uintptr_t>(counter);
  code[0] = 0x48;
  code[1] = 0xB8;
  std::memcpy(code + 2, &address, 8);
  code[10] = 0xFF;
  code[11] = 0xE0;
  return 12;
#else
  const int32_t offset = static_cast<int32_t>(reinterpret_cast<uintptr_t>(counter) - (reinterpret_cast<uintptr_t>(target) + 5));
  code[0] = 0xE9;
  std::memcpy(code + 1, &offset, 4);
  return 5;
#endif
}

void Restore() {
  unsigned char jump[16];
  for (Counted& c : Functions) {
    if (c.redirected) PatchBytes(c.target, c.saved, Jump(jump, c.target, c.counter));
    c.redirected = false;
  }
  Counting = false;
}

void StartCounting() {
  if (Counting) return Answer("error already counting");
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  for (Counted& c : Functions) {
    c.target = reinterpret_cast<unsigned char*>(GetProcAddress(kernel32, c.name));
    if (c.target == nullptr) return Answer("error no %s in kernel32", c.name);
    c.invalid = c.other = 0;
    c.redirected = false;
  }
  for (Counted& c : Functions) {
    unsigned char jump[16];
    const size_t size = Jump(jump, c.target, c.counter);
    std::memcpy(c.saved, c.target, size);
    if (!PatchBytes(c.target, jump, size)) {
      const DWORD error = GetLastError();
      Restore();
      return Answer("error cannot redirect %s code=%lu", c.name, error);
    }
    c.redirected = true;
  }
  Counting = true;
  Answer("ok");
}

void Report() {
  if (!Counting) return Answer("error not counting");
  Restore();
  char text[512];
  size_t length = std::strlen(std::strcpy(text, "ok"));
  for (const Counted& c : Functions) {
    const int n = std::snprintf(text + length, sizeof text - length, " %s=%lu,%lu", c.name,
                                static_cast<unsigned long>(c.invalid), static_cast<unsigned long>(c.other));
    if (n > 0) length += static_cast<size_t>(n);
  }
  Answer("%s", text);
}

}  // namespace

bool RunPortCallsCommand(char** args, size_t count) {
  if (std::strcmp(args[0], "count-port-calls") == 0 && count == 1) {
    StartCounting();
  } else if (std::strcmp(args[0], "port-calls") == 0 && count == 1) {
    Report();
  } else {
    return false;
  }
  return true;
}
