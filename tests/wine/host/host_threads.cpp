// Commands of the test host that call a loaded DLL's analog inputs from
// several threads at once, while the driving program plays the instrument:
//
//   threads MODULE PLAN [PLAN...]   -> ok threads=N
//       starts one thread per PLAN (at most 8), each calling its plan round
//       and round until threads-stop. A PLAN is calls EXPORT.N separated by
//       commas (N decimal); EXPORT is ea, stdea, ead, stdead, pead, nea or
//       nead, called by its convention as a host calls it.
//   threads-stop                    -> ok tT=CALLS,LONGEST,CELL,MOVED ... tT.E=ANSWER*COUNT,...
//       stops the threads and waits for them. Per thread T (from 0): its
//       calls, its longest call in nanoseconds, the address of its pead
//       cell (0 without pead) and 1 if pead ever answered another. Per
//       entry E of its plan, every distinct answer with how often it came:
//       integers as 8 hex digits, doubles as the 16 hex digits of their bits
//       (pead: of the double in its cell, read as the call returns), texts
//       as hex bytes (empty text: -).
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

namespace {

#if defined(__i386__)
#define REGISTER_CALL __attribute__((regparm(3), stdcall))
#define STD_CALL __attribute__((stdcall))
#else
#define REGISTER_CALL
#define STD_CALL
#endif
typedef int32_t(REGISTER_CALL* IntFunction)(int32_t);
typedef double(REGISTER_CALL* DoubleFunction)(int32_t);
typedef const double*(REGISTER_CALL* CellFunction)(int32_t);
typedef const char*(REGISTER_CALL* TextFunction)(int32_t);
typedef int32_t(STD_CALL* StdIntFunction)(int32_t);
typedef double(STD_CALL* StdDoubleFunction)(int32_t);

constexpr size_t MaxThreads = 8;

enum class Kind { Int, Double, Cell, Text, StdInt, StdDouble };
struct Entry {
  Kind kind;
  void* function;
  int32_t n;
  std::map<std::string, uint32_t> answers;
};

struct Caller {
  std::vector<Entry> plan;
  HANDLE thread = nullptr;
  uint64_t calls = 0;
  int64_t longest = 0;
  const double* cell = nullptr;
  bool cellMoved = false;
};

Caller Callers[MaxThreads];
size_t Running = 0;
volatile LONG Stop = 0;

int64_t Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

std::string Hex(const void* bytes, size_t count, bool reversed) {
  std::string hex;
  char pair[3];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", static_cast<const unsigned char*>(bytes)[reversed ? count - 1 - i : i]);
    hex += pair;
  }
  return hex;
}

// Big-endian hex of a value's bits, as the driving program writes numbers.
template <typename T>
std::string Bits(T value) {
  return Hex(&value, sizeof value, true);
}

std::string Call(Caller& caller, const Entry& e) {
  switch (e.kind) {
    case Kind::Int: return Bits(reinterpret_cast<IntFunction>(e.function)(e.n));
    case Kind::StdInt: return Bits(reinterpret_cast<StdIntFunction>(e.function)(e.n));
    case Kind::Double: return Bits(reinterpret_cast<DoubleFunction>(e.function)(e.n));
    case Kind::StdDouble: return Bits(reinterpret_cast<StdDoubleFunction>(e.function)(e.n));
    case Kind::Cell: {
      const double* cell = reinterpret_cast<CellFunction>(e.function)(e.n);
      if (caller.cell == nullptr) caller.cell = cell;
      if (cell != caller.cell) caller.cellMoved = true;
      return Bits(*cell);
    }
    case Kind::Text: {
      const char* text = reinterpret_cast<TextFunction>(e.function)(e.n);
      return *text == '\0' ? "-" : Hex(text, std::strlen(text), false);
    }
  }
  return "?";
}

DWORD WINAPI RunPlan(LPVOID parameter) {
  Caller& caller = *static_cast<Caller*>(parameter);
  for (size_t i = 0; InterlockedCompareExchange(&Stop, 0, 0) == 0; ++i) {
    Entry& e = caller.plan[i % caller.plan.size()];
    const int64_t start = Now();
    const std::string answer = Call(caller, e);
    const int64_t took = Now() - start;
    if (took > caller.longest) caller.longest = took;
    ++e.answers[answer];
    ++caller.calls;
  }
  return 0;
}

bool ParseEntry(HMODULE module, const std::string& call, Entry* e) {
  const size_t dot = call.find('.');
  if (dot == std::string::npos || dot + 1 == call.size()) return false;
  const std::string name = call.substr(0, dot);
  char* end;
  e->n = static_cast<int32_t>(std::strtol(call.c_str() + dot + 1, &end, 10));
  if (*end != '\0') return false;
  static const struct {
    const char* name;
    Kind kind;
  } kinds[] = {{"ea", Kind::Int},      {"stdea", Kind::StdInt}, {"ead", Kind::Double}, {"stdead", Kind::StdDouble},
               {"pead", Kind::Cell},   {"nea", Kind::Text},     {"nead", Kind::Text}};
  for (const auto& k : kinds) {
    if (name != k.name) continue;
    e->kind = k.kind;
    e->function = reinterpret_cast<void*>(GetProcAddress(module, k.name));
    return e->function != nullptr;
  }
  return false;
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
    const std::string plan = args[t + 2];
    for (size_t at = 0; at <= plan.size();) {
      size_t comma = plan.find(',', at);
      if (comma == std::string::npos) comma = plan.size();
      Entry e;
      if (!ParseEntry(module, plan.substr(at, comma - at), &e)) return Answer("error bad plan %s", plan.c_str());
      caller.plan.push_back(e);
      at = comma + 1;
    }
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
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(c.cell)), c.cellMoved ? 1 : 0);
    out += field;
    for (size_t e = 0; e < c.plan.size(); ++e) {
      std::snprintf(field, sizeof field, " t%u.%u=", static_cast<unsigned>(t), static_cast<unsigned>(e));
      out += field;
      bool first = true;
      for (const auto& answer : c.plan[e].answers) {
        if (!first) out += ',';
        first = false;
        out += answer.first + "*" + std::to_string(answer.second);
      }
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
