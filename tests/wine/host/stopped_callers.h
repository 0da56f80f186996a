#pragma once
// The callers of the stopped-thread commands: host threads that call a
// loaded DLL's export back to back (stopped_callers.cpp), and what the stop
// points (stop_points.cpp) read and change of them.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// Runs args[0] when it is one of the callers' commands and answers it on
// standard output; false when it is not one of them.
bool RunCallersCommand(char** args, size_t count);

namespace stopped_threads {

// How long a stopped caller is waited for, at most.
constexpr DWORD StopWaitMs = 20000;

enum class State { Running, Suspended, Ended };

struct Caller {
  void* function = nullptr;
  bool standard = false;
  int32_t n = 0;
  HANDLE thread = nullptr;
  DWORD id = 0;
  State state = State::Running;
  std::atomic<int64_t> callStart{0};  // 0 between calls
  std::atomic<int64_t> longest{0};
  std::atomic<uint32_t> calls{0}, expected{0}, other{0};
  std::atomic<bool> called{false};  // has made a call in its life
  std::atomic<uint64_t> finished{0};  // calls finished in its life
  std::map<uint64_t, uint64_t> answers;  // the caller's own, read once it has ended
};

constexpr size_t MaxCallers = 32;
extern Caller Callers[MaxCallers];
extern size_t CallerCount;

// The callers' REPORT (callers-report), each field after a space.
std::string Report();

// The command arguments: a number in base, a module handle in hex, a
// caller's index; false or nullptr when malformed or out of range.
bool ParseNumber(const char* text, int base, uint64_t* value);
HMODULE ParseModule(const char* text);
Caller* ParseCaller(const char* text);

}  // namespace stopped_threads
