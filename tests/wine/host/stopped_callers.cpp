// Commands of the test host that start the threads the stop points stop
// (stop_points.cpp): callers of a DLL's export, and threads that take
// cells and names from a DLL and are then ended in a wait of the host's.
//
//   callers MODULE N EXPORT.n       -> ok first=I count=N
//       starts N more caller threads (numbered from 0 in the host's life, at
//       most 32 in all), each calling EXPORT(n) back to back: ead or stdead.
//   callers-expect BITS[,BITS...]   -> ok
//       from now on each caller counts its answers that are one of BITS (the
//       16 hex digits of a double) and the others, from zero.
//   callers-seen MS                 -> ok | error ... REPORT
//       waits up to MS milliseconds (decimal) until every running caller has
//       given an expected answer.
//   callers-progress MS             -> ok | error ... REPORT
//       waits up to MS milliseconds until every running caller has finished
//       a call that it had not finished when the command came.
//   callers-report                  -> ok REPORT
//       REPORT: cI=STATE,CALLS,EXPECTED,OTHER,INCALL_MS,LONGEST_MS per caller;
//       STATE running, suspended or ended; INCALL_MS how long its current
//       call has lasted (0 between calls), LONGEST_MS its longest finished
//       call; CALLS, EXPECTED and OTHER since callers-expect.
//   callers-stop                    -> ok REPORT cI.answers=BITS*COUNT,...
//       resumes the suspended callers, lets a held read go on, stops every
//       caller and waits for it (20 s at most each; one still in a call then
//       answers "error stuck ..."). Every distinct answer of every caller in
//       its life, with how often it came.
//   ended-threads MODULE N AT_ONCE  -> ok threads=N outside=K heap=H wrong=W shared=S
//                                      pead=BITS,... psad=BITS,... nea=HEX,... nead=HEX,...
//       N threads, AT_ONCE alive at a time, each calling pead(0), psad(1, p),
//       nea(0) and nead(1) and, once all of its wave have, ended by
//       TerminateThread. K answers (cells, names) lay outside MODULE's
//       image, H HeapAlloc calls MODULE made meanwhile, W threads whose
//       cells did not hold what the calls answered, S cells handed to two
//       threads of one wave; every distinct value and name.
#include "stopped_callers.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "code_patch.h"
#include "export_types.h"
#include "host_answer.h"
#include "host_clock.h"
#include "plan_calls.h"
#include "stop_points.h"
#include "thread_place.h"
#include "value_bits.h"

namespace stopped_threads {

Caller Callers[MaxCallers];
size_t CallerCount = 0;

namespace {

const char* const StateNames[] = {"running", "suspended", "ended"};

// What callers-expect set: the expected answers, replaced whole.
constexpr size_t MaxExpected = 64;
struct Expected {
  uint64_t bits[MaxExpected];
  size_t count;
};
Expected ExpectedSets[2];
std::atomic<const Expected*> Expecting{nullptr};

bool IsExpected(uint64_t bits) {
  const Expected* e = Expecting.load();
  if (e == nullptr) return false;
  for (size_t i = 0; i < e->count; ++i) {
    if (e->bits[i] == bits) return true;
  }
  return false;
}

std::atomic<bool> StopCallers{false};

DWORD WINAPI CallBackToBack(LPVOID parameter) {
  Caller& c = *static_cast<Caller*>(parameter);
  while (!StopCallers.load()) {
    const int64_t start = Ticks();
    c.callStart.store(start);
    const double value = c.standard ? reinterpret_cast<StdDoubleFunction>(c.function)(c.n)
                                    : reinterpret_cast<DoubleFunction>(c.function)(c.n);
    const int64_t took = Ticks() - start;
    c.callStart.store(0);
    if (took > c.longest.load()) c.longest.store(took);
    const uint64_t bits = Bits(value);
    ++c.answers[bits];
    ++(IsExpected(bits) ? c.expected : c.other);
    ++c.calls;
    ++c.finished;
    c.called.store(true);
  }
  return 0;
}

}  // namespace

std::string Report() {
  std::string out;
  char field[160];
  for (size_t i = 0; i < CallerCount; ++i) {
    const Caller& c = Callers[i];
    const int64_t start = c.callStart.load();
    std::snprintf(field, sizeof field, " c%u=%s,%u,%u,%u,%lld,%lld", static_cast<unsigned>(i),
                  StateNames[static_cast<int>(c.state)], c.calls.load(), c.expected.load(), c.other.load(),
                  static_cast<long long>(start == 0 ? 0 : Milliseconds(Ticks() - start)),
                  static_cast<long long>(Milliseconds(c.longest.load())));
    out += field;
  }
  return out;
}

bool ParseNumber(const char* text, int base, uint64_t* value) {
  if (*text == '\0') return false;
  char* end;
  *value = std::strtoull(text, &end, base);
  return *end == '\0';
}
HMODULE ParseModule(const char* text) {
  uint64_t value;
  return ParseNumber(text, 16, &value) ? reinterpret_cast<HMODULE>(static_cast<uintptr_t>(value)) : nullptr;
}
Caller* ParseCaller(const char* text) {
  uint64_t i;
  return ParseNumber(text, 10, &i) && i < CallerCount ? &Callers[i] : nullptr;
}

namespace {

void StartCallers(char** args, size_t count) {
  HMODULE module = count == 4 ? ParseModule(args[1]) : nullptr;
  uint64_t n = 0, index = 0;
  const char* call = count == 4 ? args[3] : "";
  const char* dot = std::strchr(call, '.');
  if (module == nullptr || !ParseNumber(args[2], 10, &n) || n == 0 || CallerCount + n > MaxCallers ||
      dot == nullptr || !ParseNumber(dot + 1, 10, &index)) {
    return Answer("error usage: callers MODULE N ead.n|stdead.n");
  }
  const std::string name(call, dot);
  if (name != "ead" && name != "stdead") return Answer("error usage: callers MODULE N ead.n|stdead.n");
  void* function = reinterpret_cast<void*>(GetProcAddress(module, name.c_str()));
  if (function == nullptr) return Answer("error no export %s", name.c_str());
  const size_t first = CallerCount;
  for (size_t i = 0; i < n; ++i) {
    Caller& c = Callers[CallerCount];
    c.function = function;
    c.standard = name == "stdead";
    c.n = static_cast<int32_t>(index);
    c.thread = CreateThread(nullptr, 0, CallBackToBack, &c, 0, &c.id);
    if (c.thread == nullptr) return Answer("error CreateThread failed code=%lu", GetLastError());
    ++CallerCount;
  }
  Answer("ok first=%u count=%u", static_cast<unsigned>(first), static_cast<unsigned>(n));
}

void Expect(char** args, size_t count) {
  if (count != 2) return Answer("error usage: callers-expect BITS[,BITS...]");
  Expected& e = ExpectedSets[Expecting.load() == &ExpectedSets[0] ? 1 : 0];
  e.count = 0;
  for (char* bits = std::strtok(args[1], ","); bits != nullptr; bits = std::strtok(nullptr, ",")) {
    if (e.count == MaxExpected || !ParseNumber(bits, 16, &e.bits[e.count])) {
      return Answer("error usage: callers-expect BITS[,BITS...] (at most %u)", static_cast<unsigned>(MaxExpected));
    }
    ++e.count;
  }
  Expecting.store(&e);
  for (size_t i = 0; i < CallerCount; ++i) {
    Callers[i].calls.store(0);
    Callers[i].expected.store(0);
    Callers[i].other.store(0);
  }
  Answer("ok");
}

void Seen(char** args, size_t count) {
  uint64_t limit;
  if (count != 2 || !ParseNumber(args[1], 10, &limit)) return Answer("error usage: callers-seen MS");
  const DWORD start = GetTickCount();
  for (;;) {
    bool all = true;
    for (size_t i = 0; i < CallerCount; ++i) {
      if (Callers[i].state == State::Running && Callers[i].expected.load() == 0) all = false;
    }
    if (all) return Answer("ok%s", Report().c_str());
    if (GetTickCount() - start > limit) return Answer("error not every caller answered as expected%s", Report().c_str());
    Sleep(5);
  }
}

void Progress(char** args, size_t count) {
  uint64_t limit;
  if (count != 2 || !ParseNumber(args[1], 10, &limit)) return Answer("error usage: callers-progress MS");
  uint64_t before[MaxCallers];
  for (size_t i = 0; i < CallerCount; ++i) before[i] = Callers[i].finished.load();
  const DWORD start = GetTickCount();
  for (;;) {
    bool all = true;
    for (size_t i = 0; i < CallerCount; ++i) {
      if (Callers[i].state == State::Running && Callers[i].finished.load() == before[i]) all = false;
    }
    if (all) return Answer("ok");
    if (GetTickCount() - start > limit) return Answer("error a caller finished no call%s", Report().c_str());
    Sleep(1);
  }
}

void StopAll() {
  std::string stuck;
  StopCallers.store(true);
  for (size_t i = 0; i < CallerCount; ++i) {
    Caller& c = Callers[i];
    if (c.state == State::Suspended) ResumeThread(c.thread);
    if (c.state != State::Ended) c.state = State::Running;
  }
  LetHeldGo();
  for (size_t i = 0; i < CallerCount; ++i) {
    if (WaitForSingleObject(Callers[i].thread, StopWaitMs) != WAIT_OBJECT_0) stuck += " " + std::to_string(i);
  }
  if (!stuck.empty()) return Answer("error stuck callers:%s%s", stuck.c_str(), Report().c_str());
  std::string out = "ok" + Report();
  for (size_t i = 0; i < CallerCount; ++i) {
    out += " c" + std::to_string(i) + ".answers=";
    bool first = true;
    for (const auto& answer : Callers[i].answers) {
      char text[48];
      std::snprintf(text, sizeof text, "%s%016llX*%llu", first ? "" : ",", static_cast<unsigned long long>(answer.first),
                    static_cast<unsigned long long>(answer.second));
      out += text;
      first = false;
    }
    CloseHandle(Callers[i].thread);
    Callers[i].thread = nullptr;
  }
  CallerCount = 0;
  StopCallers.store(false);
  HoldAgain();
  Answer("%s", out.c_str());
}

// ended-threads: the calls each thread makes, and what they gave.
struct CellUser {
  HMODULE module;
  HANDLE done;
  HANDLE never;
  const double* pead;
  const double* psad;
  uint64_t peadAnswer;  // the cell as read at once
  uint64_t psadAnswer;
  const char* nea;
  const char* nead;
  std::string neaText, neadText;
};

std::atomic<uint32_t> HeapAllocs{0};
void* PassedHeapAlloc = nullptr;
LPVOID WINAPI CountingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size) {
  ++HeapAllocs;
  return reinterpret_cast<LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T)>(PassedHeapAlloc)(heap, flags, size);
}

void* Export(HMODULE module, const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); }

DWORD WINAPI UseCellsThenWait(LPVOID parameter) {
  CellUser& u = *static_cast<CellUser*>(parameter);
  static const double p = 1.0;
  u.pead = reinterpret_cast<CellFunction>(Export(u.module, "pead"))(0);
  u.peadAnswer = Bits(*u.pead);
  u.psad = reinterpret_cast<CellOfFunction>(Export(u.module, "psad"))(1, &p);
  u.psadAnswer = Bits(*u.psad);
  u.nea = reinterpret_cast<TextFunction>(Export(u.module, "nea"))(0);
  u.neaText = u.nea;
  u.nead = reinterpret_cast<TextFunction>(Export(u.module, "nead"))(1);
  u.neadText = u.nead;
  SetEvent(u.done);
  // Ended here by TerminateThread, in a wait of the host's, holding nothing.
  WaitForSingleObject(u.never, INFINITE);
  return 0;
}

void EndedThreads(char** args, size_t count) {
  HMODULE module = count == 4 ? ParseModule(args[1]) : nullptr;
  uint64_t total, atOnce;
  if (module == nullptr || !ParseNumber(args[2], 10, &total) || !ParseNumber(args[3], 10, &atOnce) || atOnce == 0 ||
      atOnce > MAXIMUM_WAIT_OBJECTS) {
    return Answer("error usage: ended-threads MODULE N AT_ONCE");
  }
  const bool counted = PointImport(module, "HeapAlloc", reinterpret_cast<void*>(&CountingHeapAlloc), &PassedHeapAlloc);
  if (!counted) return Answer("error the module imports no HeapAlloc");
  const auto inImage = [&](const void* p) { return InImage(module, reinterpret_cast<uintptr_t>(p)); };
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HeapAllocs.store(0);
  uint32_t outside = 0, wrong = 0, shared = 0;
  std::set<uint64_t> peads, psads;
  std::set<std::string> neas, neads;
  for (uint64_t started = 0; started < total;) {
    const size_t wave = static_cast<size_t>(total - started < atOnce ? total - started : atOnce);
    CellUser users[MAXIMUM_WAIT_OBJECTS];
    HANDLE threads[MAXIMUM_WAIT_OBJECTS];
    HANDLE done[MAXIMUM_WAIT_OBJECTS];
    for (size_t i = 0; i < wave; ++i) {
      users[i].module = module;
      users[i].never = never;
      users[i].done = done[i] = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      threads[i] = CreateThread(nullptr, 0, UseCellsThenWait, &users[i], 0, nullptr);
      if (threads[i] == nullptr || done[i] == nullptr) return Answer("error CreateThread failed code=%lu", GetLastError());
    }
    if (WaitForMultipleObjects(static_cast<DWORD>(wave), done, TRUE, 60000) == WAIT_TIMEOUT) {
      return Answer("error a wave's calls did not return");
    }
    std::set<const void*> cells;
    for (size_t i = 0; i < wave; ++i) {
      TerminateThread(threads[i], 0xDEAD);
      WaitForSingleObject(threads[i], INFINITE);
      CloseHandle(threads[i]);
      CloseHandle(done[i]);
      const CellUser& u = users[i];
      outside += !inImage(u.pead) + !inImage(u.psad) + !inImage(u.nea) + !inImage(u.nead);
      // The cell still holds what the call answered: no later thread was
      // given it while this one lived.
      if (Bits(*u.pead) != u.peadAnswer || Bits(*u.psad) != u.psadAnswer || u.neaText != u.nea || u.neadText != u.nead) ++wrong;
      // Threads alive at once never share a cell.
      for (const void* cell : {static_cast<const void*>(u.pead), static_cast<const void*>(u.psad),
                               static_cast<const void*>(u.nea), static_cast<const void*>(u.nead)}) {
        if (!cells.insert(cell).second) ++shared;
      }
      peads.insert(u.peadAnswer);
      psads.insert(u.psadAnswer);
      neas.insert(TextAnswer(u.neaText.c_str()));
      neads.insert(TextAnswer(u.neadText.c_str()));
    }
    started += wave;
  }
  CloseHandle(never);
  std::string out;
  char field[160];
  std::snprintf(field, sizeof field, "ok threads=%llu outside=%u heap=%u wrong=%u shared=%u",
                static_cast<unsigned long long>(total), outside, HeapAllocs.load(), wrong, shared);
  out = field;
  const auto list = [&](const char* name, const auto& values, auto text) {
    out += std::string(" ") + name + "=";
    bool first = true;
    for (const auto& v : values) {
      out += (first ? "" : ",") + text(v);
      first = false;
    }
  };
  const auto bitsText = [](uint64_t bits) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(bits));
    return std::string(text);
  };
  const auto same = [](const std::string& s) { return s; };
  list("pead", peads, bitsText);
  list("psad", psads, bitsText);
  list("nea", neas, same);
  list("nead", neads, same);
  Answer("%s", out.c_str());
}

}  // namespace
}  // namespace stopped_threads

bool RunCallersCommand(char** args, size_t count) {
  using namespace stopped_threads;
  const std::string command = args[0];
  if (command == "callers") StartCallers(args, count);
  else if (command == "callers-expect") Expect(args, count);
  else if (command == "callers-seen") Seen(args, count);
  else if (command == "callers-progress") Progress(args, count);
  else if (command == "callers-report") Answer("ok%s", Report().c_str());
  else if (command == "callers-stop") StopAll();
  else if (command == "ended-threads") EndedThreads(args, count);
  else return false;
  return true;
}
