// Commands of the test host for the soak, a class compressed:
//
//   soak-start MODULE:PLAN [MODULE:PLAN...]   -> ok callers=N
//       one thread per MODULE:PLAN (at most 8; PLAN as in plan_calls.h), each
//       calling its plan back to back until soak-stop.
//   soak-end TRIES                            -> ok ended=T tries=K
//       looks at the callers in turn, each suspended while its context is
//       read, until one runs code of the DLL it calls (its instruction
//       pointer within the DLL's image): that one is ended with
//       TerminateThread, and another thread takes up its plan. A thread
//       ended inside the heap or the loader leaves their locks held and
//       hangs any host, so no other moment is taken. T is -1 when no caller
//       was found inside its DLL in TRIES looks.
//   soak-figures                              -> ok threads=N handles=H workingset=KIB private=KIB
//       the process's threads (a Toolhelp snapshot), handles, working set
//       and private bytes (GetProcessMemoryInfo's PagefileUsage, the commit
//       charge). Wine's GetProcessHandleCount answers 0, so the handles are
//       counted in the system's handle table.
//   soak-end-idle N PLACE [MODULE:PLAN]      -> ok ended=N looks=K
//       what ending a thread costs the process apart from any DLL's code: N
//       threads of the callers' stack size, one after another, each ended
//       with TerminateThread, suspended as soak-end ends a caller, once it
//       is seen at PLACE: spin (running the host's own code), wait (blocked
//       in WaitForSingleObject's system call) or read:PORT (blocked in the
//       system call of a one-byte ReadFile with a one-second time-out on
//       serial port PORT, which sends nothing). With MODULE:PLAN each thread first makes the plan's
//       calls once, so that the DLL knows it as a caller. K looks in all.
//   soak-stop                                 -> ok ended=E tT=CALLS,LONGEST ... tT.E=ANSWER*COUNT,...
//       stops the callers and waits for them; E callers ended in all. Per
//       caller T: its calls, its longest call in nanoseconds, and per entry
//       E of its plan every distinct answer with how often it came, over
//       every thread that took the plan up.
#include "soak_callers.h"

#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host_answer.h"
#include "host_clock.h"
#include "process_figures.h"
#include "plan_calls.h"
#include "thread_place.h"

namespace {

constexpr size_t MaxCallers = 8;
constexpr DWORD EndWaitMs = 30000;
constexpr SIZE_T CallerStack = 256 * 1024;

struct Caller {
  PlanRun run;
  HMODULE module = nullptr;
  HANDLE thread = nullptr;
};

Caller Callers[MaxCallers];
size_t Running = 0;
size_t NextLook = 0;
unsigned Ended = 0;
volatile LONG Stop = 0;

DWORD WINAPI RunPlan(LPVOID parameter) {
  RunPlanUntil(static_cast<Caller*>(parameter)->run, &Stop);
  return 0;
}

bool Launch(Caller& caller) {
  // A small stack, as the DLL's own threads have: a thread ended by
  // TerminateThread may leave its stack behind.
  caller.thread = CreateThread(nullptr, CallerStack, RunPlan, &caller, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  return caller.thread != nullptr;
}

void StopAll() {
  InterlockedExchange(&Stop, 1);
  for (size_t t = 0; t < Running; ++t) {
    WaitForSingleObject(Callers[t].thread, INFINITE);
    CloseHandle(Callers[t].thread);
  }
  Running = 0;
}

void Start(char** args, size_t count) {
  if (Running != 0) return Answer("error callers are running; soak-stop first");
  if (count < 2 || count - 1 > MaxCallers) return Answer("error usage: soak-start MODULE:PLAN [MODULE:PLAN...]");
  for (size_t t = 0; t + 1 < count; ++t) {
    Caller& caller = Callers[t];
    caller = Caller();
    char* colon = std::strchr(args[t + 1], ':');
    if (colon == nullptr) return Answer("error bad caller %s", args[t + 1]);
    *colon = '\0';
    char* end;
    HMODULE module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(std::strtoull(args[t + 1], &end, 16)));
    if (module == nullptr || *end != '\0' || !ParsePlan(module, colon + 1, &caller.run.plan)) {
      return Answer("error bad caller %s:%s", args[t + 1], colon + 1);
    }
    caller.module = module;
  }
  Stop = 0;
  Ended = 0;
  NextLook = 0;
  for (size_t t = 0; t + 1 < count; ++t) {
    if (!Launch(Callers[t])) {
      StopAll();
      return Answer("error CreateThread failed code=%lu", GetLastError());
    }
    Running = t + 1;
  }
  Answer("ok callers=%u", static_cast<unsigned>(Running));
}

void End(char** args, size_t count) {
  if (Running == 0) return Answer("error no callers are running");
  const unsigned long tries = count == 2 ? std::strtoul(args[1], nullptr, 10) : 0;
  if (tries == 0) return Answer("error usage: soak-end TRIES");
  for (unsigned long k = 1; k <= tries; ++k) {
    const size_t t = NextLook++ % Running;
    Caller& caller = Callers[t];
    if (SuspendThread(caller.thread) == static_cast<DWORD>(-1)) {
      return Answer("error SuspendThread failed code=%lu", GetLastError());
    }
    uintptr_t at;
    const bool inside = InstructionPointerOf(caller.thread, &at) && InImage(caller.module, at);
    if (!inside) {
      ResumeThread(caller.thread);
      continue;
    }
    if (!TerminateThread(caller.thread, 1)) return Answer("error TerminateThread failed code=%lu", GetLastError());
    if (WaitForSingleObject(caller.thread, EndWaitMs) != WAIT_OBJECT_0) {
      return Answer("error caller %u did not end within %lu ms", static_cast<unsigned>(t), EndWaitMs);
    }
    CloseHandle(caller.thread);
    ++Ended;
    if (!Launch(caller)) return Answer("error CreateThread failed code=%lu", GetLastError());
    return Answer("ok ended=%u tries=%lu", static_cast<unsigned>(t), k);
  }
  Answer("ok ended=-1 tries=%lu", tries);
}

void Figures() {
  const long handles = OwnHandles();
  if (handles < 0) return Answer("error the system's handle table cannot be read");
  PROCESS_MEMORY_COUNTERS memory;
  std::memset(&memory, 0, sizeof memory);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) {
    return Answer("error GetProcessMemoryInfo failed code=%lu", GetLastError());
  }
  Answer("ok threads=%d handles=%ld workingset=%llu private=%llu", OwnThreads(), handles,
         static_cast<unsigned long long>(memory.WorkingSetSize / 1024),
         static_cast<unsigned long long>(memory.PagefileUsage / 1024));
}

// Where a control thread is when it is ended: spinning in the host's own
// code, or blocked in a system call (a wait on an event never set, or a
// one-byte ReadFile with a time-out on a serial port that sends nothing, as
// the drivers read).
enum class Place { Spin, Wait, Read };

struct ControlThread {
  Place place;
  HANDLE event;
  HANDLE port;
  std::vector<PlanEntry> plan;
  PlanCell cell;
  volatile LONG started;
};

DWORD WINAPI RunControl(LPVOID parameter) {
  ControlThread& t = *static_cast<ControlThread*>(parameter);
  for (PlanEntry& e : t.plan) CallEntry(e, t.cell);
  InterlockedIncrement(&t.started);
  for (;;) {
    if (t.place == Place::Wait) {
      WaitForSingleObject(t.event, INFINITE);
    } else if (t.place == Place::Read) {
      unsigned char byte;
      DWORD read = 0;
      ReadFile(t.port, &byte, 1, &read, nullptr);
    }
  }
}

// Whether address is within the system-call stub of ntdll's export name:
// a thread suspended there is blocked in the call, and holds none of the
// locks that Wine's own code takes on its way there and back (a thread
// ended holding one hangs the next thread's creation). A stub is a few
// instructions; 32 bytes cover one on both word sizes.
bool InSystemCall(const char* name, uintptr_t address) {
  const uintptr_t stub =
      reinterpret_cast<uintptr_t>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name));
  return stub != 0 && address >= stub && address < stub + 32;
}

// Whether a control thread suspended at address is at its place.
bool AtPlace(Place place, uintptr_t address) {
  switch (place) {
    case Place::Spin: return InImage(GetModuleHandleW(nullptr), address);
    case Place::Wait: return InSystemCall("NtWaitForSingleObject", address);
    case Place::Read: return InSystemCall("NtReadFile", address);
  }
  return false;
}

HANDLE OpenControlPort(const char* name) {
  const std::string path = std::string("\\\\.\\") + name;
  HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) return nullptr;
  COMMTIMEOUTS timeouts = {0, 0, 1000, 0, 1000};
  SetCommTimeouts(port, &timeouts);
  return port;
}

// Ends one control thread once it is seen where its place says (suspended,
// its context read, as soak-end ends a caller); the number of looks, 0 when
// it was never seen there.
unsigned long EndControl(ControlThread& control) {
  HANDLE thread = CreateThread(nullptr, CallerStack, RunControl, &control, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return 0;
  const DWORD deadline = GetTickCount() + EndWaitMs;
  unsigned long looks = 0;
  while (static_cast<LONG>(GetTickCount() - deadline) < 0) {
    if (InterlockedCompareExchange(&control.started, 0, 0) == 0) {
      SwitchToThread();
      continue;
    }
    ++looks;
    if (SuspendThread(thread) == static_cast<DWORD>(-1)) break;
    uintptr_t at;
    if (InstructionPointerOf(thread, &at) && AtPlace(control.place, at)) {
      TerminateThread(thread, 1);
      const bool ended = WaitForSingleObject(thread, EndWaitMs) == WAIT_OBJECT_0;
      CloseHandle(thread);
      return ended ? looks : 0;
    }
    ResumeThread(thread);
    Sleep(1);  // the next look a moment later, not a wait for anything
  }
  TerminateThread(thread, 1);
  WaitForSingleObject(thread, EndWaitMs);
  CloseHandle(thread);
  return 0;
}

void EndControls(char** args, size_t count) {
  const unsigned long n = count >= 3 ? std::strtoul(args[1], nullptr, 10) : 0;
  if (n == 0 || count > 4) return Answer("error usage: soak-end-idle N spin|wait|read:PORT [MODULE:PLAN]");
  ControlThread control{};
  const char* place = args[2];
  if (std::strcmp(place, "spin") == 0) control.place = Place::Spin;
  else if (std::strcmp(place, "wait") == 0) control.place = Place::Wait;
  else if (std::strncmp(place, "read:", 5) == 0) control.place = Place::Read;
  else return Answer("error unknown place %s (spin, wait or read:PORT)", place);
  if (count == 4) {
    char* colon = std::strchr(args[3], ':');
    if (colon == nullptr) return Answer("error bad caller %s", args[3]);
    *colon = '\0';
    HMODULE module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(std::strtoull(args[3], nullptr, 16)));
    if (module == nullptr || !ParsePlan(module, colon + 1, &control.plan)) return Answer("error bad caller %s", args[3]);
  }
  if (control.place == Place::Read && (control.port = OpenControlPort(place + 5)) == nullptr) {
    return Answer("error %s does not open code=%lu", place + 5, GetLastError());
  }
  control.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  unsigned long looks = 0;
  unsigned long i = 0;
  for (; i < n; ++i) {
    control.started = 0;
    const unsigned long k = EndControl(control);
    if (k == 0) break;
    looks += k;
  }
  CloseHandle(control.event);
  if (control.port != nullptr) CloseHandle(control.port);
  if (i < n) return Answer("error control thread %lu was not seen at its place within %lu ms", i, EndWaitMs);
  Answer("ok ended=%lu looks=%lu", n, looks);
}

void StopCallers() {
  if (Running == 0) return Answer("error no callers are running");
  const size_t callers = Running;
  StopAll();
  std::string out = "ok ended=" + std::to_string(Ended);
  for (size_t t = 0; t < callers; ++t) {
    const PlanRun& c = Callers[t].run;
    out += " t" + std::to_string(t) + "=" + std::to_string(c.calls) + "," + std::to_string(Nanoseconds(c.longest));
    for (size_t e = 0; e < c.plan.size(); ++e) {
      out += " t" + std::to_string(t) + "." + std::to_string(e) + "=" + AnswerCounts(c.plan[e]);
    }
  }
  Answer("%s", out.c_str());
}

}  // namespace

bool RunSoakCommand(char** args, size_t count) {
  if (std::strcmp(args[0], "soak-start") == 0) Start(args, count);
  else if (std::strcmp(args[0], "soak-end") == 0) End(args, count);
  else if (std::strcmp(args[0], "soak-figures") == 0) Figures();
  else if (std::strcmp(args[0], "soak-end-idle") == 0) EndControls(args, count);
  else if (std::strcmp(args[0], "soak-stop") == 0) StopCallers();
  else return false;
  return true;
}
