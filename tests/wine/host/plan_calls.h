#pragma once
// A host thread's plan: a DLL's analog inputs called by their convention, as
// a host calls them, each distinct answer counted.
//
// A PLAN is calls EXPORT.N separated by commas (N decimal); EXPORT is ea,
// stdea, ead, stdead, pead, nea or nead. Answers are written as the driving
// program reads them: integers as 8 hex digits, doubles as the 16 hex digits
// of their bits (pead: of the double in its cell, read as the call returns),
// texts as hex bytes (empty text: -).
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PlanEntry {
  enum class Kind { Int, Double, Cell, Text, StdInt, StdDouble } kind;
  void* function;
  int32_t n;
  std::map<std::string, uint32_t> answers;
};

// The pead cell a thread was handed first, and whether another came later.
struct PlanCell {
  const double* cell = nullptr;
  bool moved = false;
};

// False when plan is malformed or names an export the module lacks.
bool ParsePlan(HMODULE module, const std::string& plan, std::vector<PlanEntry>* entries);
// Makes e's call once and counts its answer.
void CallEntry(PlanEntry& e, PlanCell& cell);
// e's distinct answers with how often each came: ANSWER*COUNT,...
std::string AnswerCounts(const PlanEntry& e);
// A text answer as the driving program reads it: hex bytes, "-" when empty.
std::string TextAnswer(const char* text);

// A host thread's round of calls: its plan, its pead cell, how many calls
// it made and its longest (in performance-counter ticks). A thread that
// takes up the plan of an ended one goes on counting in the same run.
struct PlanRun {
  std::vector<PlanEntry> plan;
  PlanCell cell;
  uint64_t calls = 0;
  int64_t longest = 0;
};
// Calls the plan's entries in turn, each timed (host_clock.h), until *stop
// is nonzero.
void RunPlanUntil(PlanRun& run, volatile LONG* stop);
