#pragma once
// The test host's hook on a DLL's kernel32 port calls (host/import_hook.cpp),
// driven from the test: arm it for a load, script failures, delays, held
// calls and ended threads by port-fault rules (port_faults.h), read the
// counts and the trace of every call the DLL made through it.
#include <cstdint>
#include <string>
#include <vector>

namespace wine_tests {

class HostProcess;

// One call, or several equal ones in a row, as the hook saw it.
struct HookedCall {
  std::string function;
  uint32_t thread = 0;
  uint64_t handle = 0;  // 0 for CreateFile
  uint64_t result = 0;  // CreateFile: the handle opened; else the BOOL
  uint32_t error = 0;   // 0 when the call succeeded
  bool ended = false;   // its thread was ended there by an end rule
  uint32_t milliseconds = 0;
  uint32_t repeat = 1;
};
std::string Describe(const HookedCall& call);

class ImportHook {
 public:
  // Arms the host's hook for the next load of file (by its file name); the
  // host's counts, trace and rules start again.
  ImportHook(HostProcess& host, const std::string& file);

  // hook-rule: "FUNCTION CALLS ACTION[; ...]", the calls counted from now;
  // ACTION fail=E, delay=MS, hold or end.
  void Rule(const std::string& rules);
  // Lets held calls go on.
  void Release();
  // Ends every rule: later calls pass as they come.
  void Clear();

  bool Hooked();
  int Holding();
  // Threads that an end rule ended, and that are gone.
  int Ended();
  // The host's command thread, the one every host call comes on.
  uint32_t CommandThread();
  // Calls of function so far.
  int Calls(const std::string& function);
  // Every call since the hook was armed, fetched as far as the host has it.
  const std::vector<HookedCall>& Trace();

 private:
  HostProcess& host_;
  std::vector<HookedCall> trace_;
  uint32_t next_ = 0;
};

}  // namespace wine_tests
