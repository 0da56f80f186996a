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
#include "plan_calls.h"

namespace {

constexpr size_t MaxThreads = 8;

struct Caller {
  std::vector<PlanEntry> plan;
  HANDLE thread = nullptr;
  uint64_t calls = 0;
  int64_t longest = 0;
  PlanCell cell;
};

Caller Callers[MaxThreads];
size_t Running = 0;
volatile LONG Stop = 0;

int64_t Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

DWORD WINAPI RunPlan(LPVOID parameter) {
  Caller& caller = *static_cast<Caller*>(parameter);
  for (size_t i = 0; InterlockedCompareExchange(&Stop, 0, 0) == 0; ++i) {
    PlanEntry& e = caller.plan[i % caller.plan.size()];
    const int64_t start = Now();
    CallEntry(e, caller.cell);
    const int64_t took = Now() - start;
    if (took > caller.longest) caller.longest = took;
    ++caller.calls;
  }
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
    if (!ParsePlan(module, args[t + 2], &caller.plan)) return Answer("error bad plan %s", args[t + 2]);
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
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::string out = "ok";
  char field[128];
  for (size_t t = 0; t < Running; ++t) {
    const Caller& c = Callers[t];
    std::snprintf(field, sizeof field, " t%u=%llu,%llu,%llX,%d", static_cast<unsigned>(t),
                  static_cast<unsigned long long>(c.calls),
                  static_cast<unsigned long long>(c.longest) * 1000000000ull / static_cast<uint64_t>(frequency.QuadPart),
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
