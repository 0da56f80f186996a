// Commands of the test host that hold one of a loaded DLL's reads, so that a
// test can make something happen on the line exactly while that read is
// under way, every time:
//
//   hold-read MODULE N              -> ok
//       the Nth ReadFile that MODULE makes from now on (N decimal, from 1)
//       is held: the host writes one byte "!" on the handle being read, for
//       the instrument's end to see, then waits until that handle's status
//       query fails (the line hung up) or HoldLimitMs pass, and only then
//       makes the read the DLL asked for. MODULE's import of ReadFile is
//       pointed at the host for this, once and for the module's life.
//   held                            -> ok reached=0|1 hungup=0|1
//       whether the held read came, and whether the line had hung up when
//       it went on.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "code_patch.h"
#include "held_read.h"
#include "host_answer.h"

namespace {

constexpr DWORD HoldLimitMs = 20000;

typedef BOOL(WINAPI* ReadFileFunction)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);

ReadFileFunction SystemReadFile = nullptr;
uint32_t ReadsUntilHeld = 0;  // 0: nothing armed
bool Reached = false;
bool HungUp = false;

BOOL WINAPI HoldingReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) {
  if (ReadsUntilHeld != 0 && --ReadsUntilHeld == 0) {
    Reached = true;
    DWORD written = 0;
    WriteFile(file, "!", 1, &written, nullptr);
    DWORD errors;
    COMSTAT status;
    const DWORD start = GetTickCount();
    while (ClearCommError(file, &errors, &status)) {
      if (GetTickCount() - start > HoldLimitMs) break;
      Sleep(1);
    }
    HungUp = !ClearCommError(file, &errors, &status);
  }
  return SystemReadFile(file, buffer, size, read, overlapped);
}

// Points module's import of KERNEL32!ReadFile at HoldingReadFile; false when
// it has none.
bool RedirectReadFile(HMODULE module) {
  void* previous = nullptr;
  if (!PointImport(module, "ReadFile", reinterpret_cast<void*>(&HoldingReadFile), &previous)) return false;
  if (previous != nullptr) SystemReadFile = reinterpret_cast<ReadFileFunction>(previous);
  return true;
}

void HoldRead(char** args, size_t count) {
  if (count != 3) return Answer("error usage: hold-read MODULE N");
  char* end;
  const uintptr_t handle = static_cast<uintptr_t>(std::strtoull(args[1], &end, 16));
  if (*end != '\0' || handle == 0) return Answer("error usage: hold-read MODULE N");
  const unsigned long n = std::strtoul(args[2], &end, 10);
  if (*end != '\0' || n == 0 || n > 1000000) return Answer("error usage: hold-read MODULE N");
  if (!RedirectReadFile(reinterpret_cast<HMODULE>(handle))) return Answer("error the module imports no ReadFile");
  Reached = HungUp = false;
  ReadsUntilHeld = static_cast<uint32_t>(n);
  Answer("ok");
}

}  // namespace

bool RunHeldReadCommand(char** args, size_t count) {
  if (std::strcmp(args[0], "hold-read") == 0) {
    HoldRead(args, count);
  } else if (std::strcmp(args[0], "held") == 0) {
    Answer("ok reached=%d hungup=%d", Reached ? 1 : 0, HungUp ? 1 : 0);
  } else {
    return false;
  }
  return true;
}
