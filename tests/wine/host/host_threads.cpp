// Commands of the test host that call a loaded DLL's analog inputs from
// several threads at once, while the driving program plays the instrument:
//
//   threads MODULE PLAN [PLAN...]   -> ok threads=N
//       starts one thread per PLAN (at most 8, see plan_calls.h), each
//       calling its plan round and round until threads-stop.
//   threads-stop                    -> ok tT=CALLS,LONGEST,CELL,MOVED ... tT.E=ANSWER*COUNT,...
//       stops the threads and waits for them. Per thread T (from 0): its
//       calls, its longest call in nanoseconds, the address of its pead
//       cell (0 without pead) and 1 if pead ever answered another. Per
//       entry E of its plan, every distinct answer with how often it came
//       (plan_calls.h).
#include "host_threads.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host_answer.h"
#include "host_clock.h"
#include "plan_calls.h"

namespace {

constexpr size_t MaxThreads = 8;

struct Caller {
  PlanRun run;
  HANDLE thread = nullptr;
};

Caller Callers[MaxThreads];
size_t Running = 0;
volatile LONG Stop = 0;

DWORD WINAPI RunPlan(LPVOID parameter) {
  RunPlanUntil(static_cast<Caller*>(parameter)->run, &Stop);
  return 0;
}

void StartThreads(char** args, size_t count) {
  if (Running != 0) return Answer("error threads are running; threads-stop first");
  char* end;
  const uintptr_t handle = count >= 3 ? static_cast<uintptr_t>(std::strtoull(args[1], &end, 16)) : 0;
  if (handle == 0 || *end != '\0' || count - 2 > MaxThreads) return Answer("error usage: threads MODULE PLAN [PLAN...]");
  HMODULE module = reinterpret_cast<HMODULE>(handle);
  for (size_t t = 0; t < count - 2; ++t) {
    Caller& caller = Callers[t];
    caller = Caller();
    if (!ParsePlan(module, args[t + 2], &caller.run.plan)) return Answer("error bad plan %s", args[t + 2]);
  }
  Stop = 0;
  for (size_t t = 0; t < count - 2; ++t) {
    Callers[t].thread = CreateThread(nullptr, 0, RunPlan, &Callers[t], 0, nullptr);
    if (Callers[t].thread == nullptr) {
      InterlockedExchange(&Stop, 1);
      for (size_t s = 0; s < t; ++s) WaitForSingleObject(Callers[s].thread, INFINITE);
      return Answer("error CreateThread failed code=%lu", GetLastError());
    }
    Running = t + 1;
  }
  Answer("ok threads=%u", static_cast<unsigned>(Running));
}

void StopThreads() {
  if (Running == 0) return Answer("error no threads are running");
  InterlockedExchange(&Stop, 1);
  for (size_t t = 0; t < Running; ++t) {
    WaitForSingleObject(Callers[t].thread, INFINITE);
    CloseHandle(Callers[t].thread);
  }
  std::string out = "ok";
  char field[128];
  for (size_t t = 0; t < Running; ++t) {
    const PlanRun& c = Callers[t].run;
    std::snprintf(field, sizeof field, " t%u=%llu,%llu,%llX,%d", static_cast<unsigned>(t),
                  static_cast<unsigned long long>(c.calls), Nanoseconds(c.longest),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(c.cell.cell)), c.cell.moved ? 1 : 0);
    out += field;
    for (size_t e = 0; e < c.plan.size(); ++e) {
      std::snprintf(field, sizeof field, " t%u.%u=", static_cast<unsigned>(t), static_cast<unsigned>(e));
      out += field + AnswerCounts(c.plan[e]);
    }
  }
  Running = 0;
  Answer("%s", out.c_str());
}

}  // namespace

bool RunThreadsCommand(char** args, size_t count) {
  if (std::strcmp(args[0], "threads") == 0) StartThreads(args, count);
  else if (std::strcmp(args[0], "threads-stop") == 0) StopThreads();
  else return false;
  return true;
}
