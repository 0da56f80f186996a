/*
 * Turns a plan text into entries bound to a module's exports, then calls those entries in turn,
 * turning each result into a hex string and counting how often each string comes back. An entry's
 * kind picks the function pointer type its call is made through. RunPlanUntil cycles the entries
 * until its stop flag is set, keeping the run's call count and longest call.
 */
#include "plan_calls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "export_types.h"
#include "host_clock.h"

namespace {


using Kind = PlanEntry::Kind;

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
  // Reversing the bytes gives big-endian order on the little-endian host: the int 1 is stored as
  // 01 00 00 00 and written as 00000001.
  return Hex(&value, sizeof value, true);
}

std::string Call(const PlanEntry& e, PlanCell& cell) {
  switch (e.kind) {
    case Kind::Int: return Bits(reinterpret_cast<IntFunction>(e.function)(e.n));
    case Kind::StdInt: return Bits(reinterpret_cast<StdIntFunction>(e.function)(e.n));
    case Kind::Double: return Bits(reinterpret_cast<DoubleFunction>(e.function)(e.n));
    case Kind::StdDouble: return Bits(reinterpret_cast<StdDoubleFunction>(e.function)(e.n));
    case Kind::Cell: {
      const double* answer = reinterpret_cast<CellFunction>(e.function)(e.n);
      // The first cell seen is kept; a later call that returns another address marks the cell as
      // moved, while its value is still reported.
      if (cell.cell == nullptr) cell.cell = answer;
      if (answer != cell.cell) cell.moved = true;
      return Bits(*answer);
    }
    case Kind::Text: return TextAnswer(reinterpret_cast<TextFunction>(e.function)(e.n));
  }
  return "?";
}

bool ParseEntry(HMODULE module, const std::string& call, PlanEntry* e) {
  const size_t dot = call.find('.');
  if (dot == std::string::npos || dot + 1 == call.size()) return false;
  const std::string name = call.substr(0, dot);
  char* end;
  // N must fill the rest of the text: ea.12 parses, but ea.12x fails.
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
    // The plan's name is also the export looked up, so nea and nead each bind their own export.
    e->function = reinterpret_cast<void*>(GetProcAddress(module, k.name));
    return e->function != nullptr;
  }
  return false;
}

}  // namespace

bool ParsePlan(HMODULE module, const std::string& plan, std::vector<PlanEntry>* entries) {
  entries->clear();
  // Looping while at <= size makes an empty plan or a trailing comma yield an empty entry, which
  // fails the parse.
  for (size_t at = 0; at <= plan.size();) {
    size_t comma = plan.find(',', at);
    if (comma == std::string::npos) comma = plan.size();
    PlanEntry e;
    if (!ParseEntry(module, plan.substr(at, comma - at), &e)) return false;
    entries->push_back(e);
    at = comma + 1;
  }
  return true;
}

void CallEntry(PlanEntry& e, PlanCell& cell) { ++e.answers[Call(e, cell)]; }

std::string AnswerCounts(const PlanEntry& e) {
  std::string out;
  for (const auto& answer : e.answers) {
    if (!out.empty()) out += ',';
    out += answer.first + "*" + std::to_string(answer.second);
  }
  return out;
}

std::string TextAnswer(const char* text) { return *text == '\0' ? "-" : Hex(text, std::strlen(text), false); }

void RunPlanUntil(PlanRun& run, volatile LONG* stop) {
  // Comparing 0 with 0 and exchanging it reads stop atomically without changing it.
  for (size_t i = 0; InterlockedCompareExchange(stop, 0, 0) == 0; ++i) {
    PlanEntry& e = run.plan[i % run.plan.size()];
    const int64_t start = Ticks();
    CallEntry(e, run.cell);
    const int64_t took = Ticks() - start;
    if (took > run.longest) run.longest = took;
    ++run.calls;
  }
}
