#include "stall_watch.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_answer.h"
#include "thread_place.h"

namespace {

constexpr size_t MaxThreads = 256;
constexpr size_t MaxModules = 256;
constexpr DWORD PollMs = 100;

volatile LONG BoundMs = 0;
volatile LONG CommandSerial = 0;  // odd while a command runs
volatile DWORD CommandStart = 0;
DWORD CommandThread = 0;
char Command[96];
HANDLE Watcher = nullptr;

struct Place {
  DWORD thread;
  uintptr_t address;  // 0 when the thread could not be looked at
};

struct Module {
  uintptr_t start, end;
  char name[64];
};

// Every other thread of the process, each suspended only while its context
// is read: nothing is written or allocated while one is suspended, since it
// may hold the heap's or the output's lock.
size_t TakePlaces(Place* places) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  DWORD ids[MaxThreads];
  size_t count = 0;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more && count < MaxThreads; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != GetCurrentThreadId()) {
      ids[count++] = entry.th32ThreadID;
    }
  }
  CloseHandle(snapshot);
  for (size_t i = 0; i < count; ++i) {
    places[i] = {ids[i], 0};
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, ids[i]);
    if (thread == nullptr) continue;
    if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
      uintptr_t address;
      if (InstructionPointerOf(thread, &address)) places[i].address = address;
      ResumeThread(thread);
    }
    CloseHandle(thread);
  }
  return count;
}

// The process's loaded images, read without the loader's lock (a stalled
// thread may hold it), unlike PlaceText's lookup.
size_t TakeModules(Module* modules) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  size_t count = 0;
  MODULEENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32First(snapshot, &entry); more && count < MaxModules; more = Module32Next(snapshot, &entry)) {
    Module& m = modules[count++];
    m.start = reinterpret_cast<uintptr_t>(entry.modBaseAddr);
    m.end = m.start + entry.modBaseSize;
    std::snprintf(m.name, sizeof m.name, "%s", entry.szModule);
  }
  CloseHandle(snapshot);
  return count;
}

void Report(const char* command, DWORD ms) {
  static Place places[MaxThreads];
  static Module modules[MaxModules];
  const size_t threads = TakePlaces(places);
  const size_t images = TakeModules(modules);
  static char line[16384];
  int used = std::snprintf(line, sizeof line, "note stalled %s ms=%lu:", command, static_cast<unsigned long>(ms));
  for (size_t i = 0; i < threads && used > 0 && static_cast<size_t>(used) < sizeof line - 96; ++i) {
    const Place& p = places[i];
    const char* role = p.thread == CommandThread ? "(command)" : "";
    const Module* in = nullptr;
    for (size_t m = 0; m < images && in == nullptr; ++m) {
      if (p.address >= modules[m].start && p.address < modules[m].end) in = &modules[m];
    }
    if (p.address == 0) {
      used += std::snprintf(line + used, sizeof line - used, " thread=%lx%s unseen", static_cast<unsigned long>(p.thread), role);
    } else if (in != nullptr) {
      used += std::snprintf(line + used, sizeof line - used, " thread=%lx%s %s+%llx", static_cast<unsigned long>(p.thread),
                            role, in->name, static_cast<unsigned long long>(p.address - in->start));
    } else {
      used += std::snprintf(line + used, sizeof line - used, " thread=%lx%s unix:%llx",
                            static_cast<unsigned long>(p.thread), role, static_cast<unsigned long long>(p.address));
    }
  }
  Answer("%s", line);
}

DWORD WINAPI Watch(LPVOID) {
  LONG reported = 0;
  DWORD lastReport = 0;
  for (;;) {
    Sleep(PollMs);  // a poll of the command's age, not a wait for anything
    const LONG bound = InterlockedCompareExchange(&BoundMs, 0, 0);
    const LONG serial = InterlockedCompareExchange(&CommandSerial, 0, 0);
    if (bound <= 0 || (serial & 1) == 0) continue;
    const DWORD now = GetTickCount();
    const DWORD ran = now - CommandStart;
    if (ran < static_cast<DWORD>(bound)) continue;
    if (serial == reported && now - lastReport < static_cast<DWORD>(bound)) continue;
    char command[sizeof Command];
    std::memcpy(command, Command, sizeof command);
    // The command may have ended while its name was copied.
    if (InterlockedCompareExchange(&CommandSerial, 0, 0) != serial) continue;
    Report(command, ran);
    reported = serial;
    lastReport = GetTickCount();
  }
}

}  // namespace

void StallWatchBegin(const char* command) {
  std::snprintf(Command, sizeof Command, "%s", command);
  for (char* c = Command; *c != '\0'; ++c) {
    if (*c == '\r' || *c == '\n') *c = '\0';
  }
  CommandStart = GetTickCount();
  CommandThread = GetCurrentThreadId();
  InterlockedIncrement(&CommandSerial);
}

void StallWatchEnd() { InterlockedIncrement(&CommandSerial); }

bool RunStallWatchCommand(char** args, size_t count) {
  if (std::strcmp(args[0], "stall-after") != 0) return false;
  if (count != 2) {
    Answer("error usage: stall-after MS");
    return true;
  }
  InterlockedExchange(&BoundMs, std::strtol(args[1], nullptr, 10));
  if (Watcher == nullptr) Watcher = CreateThread(nullptr, 64 * 1024, Watch, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  Answer(Watcher != nullptr ? "ok" : "error CreateThread failed");
  return true;
}
