/*
 * Helpers for port tests, built on the shared prefix and the import hook's trace: they unplug a
 * port, count the descriptors held by the prefix's processes, poll a driver's reading, and scan
 * the trace for opens, returns and closes.
 */
#include "plugged_port.h"

#include <algorithm>
#include <sstream>

#include "wine_processes.h"
#include "wine_session.h"

namespace wine_tests {

void Unplug(int com) { SharedPrefix().PointPort(com, SharedPrefix().StateDir() + "/unplugged"); }

int HeldBy(const std::string& device) {
  int count = 0;
  for (pid_t pid : PrefixProcesses(SharedPrefix().Path())) count += DescriptorsTo(pid, device);
  return count;
}

Polled PollUntilChanged(DriverModule& m, const Answer& before, Clock::duration deadline) {
  using std::chrono::duration_cast;
  Polled p;
  const auto start = Clock::now();
  // A do-while makes at least one call even with a zero deadline, and took and longest then
  // reflect that call.
  do {
    const auto call = Clock::now();
    p.answer = m.Call("ead", {Int(0)});
    p.longest = std::max(p.longest, duration_cast<Milliseconds>(Clock::now() - call));
    ++p.calls;
    p.took = duration_cast<Milliseconds>(Clock::now() - start);
    if (p.answer != before) break;
    std::this_thread::sleep_for(Milliseconds(100));
  } while (Clock::now() - start < deadline);
  return p;
}

uint64_t Opened(ImportHook& hook, size_t nth) {
  for (const HookedCall& c : hook.Trace()) {
    // nth counts down only on successful CreateFileA calls, so nth = 1 returns the handle of the
    // second open that succeeded.
    if (c.function == "CreateFileA" && c.error == 0 && nth-- == 0) return c.result;
  }
  return 0;
}

int Returned(ImportHook& hook, const std::string& function) {
  int count = 0;
  for (const HookedCall& c : hook.Trace()) count += c.function == function ? static_cast<int>(c.repeat) : 0;
  return count;
}

bool ClosedAfterItsOpen(ImportHook& hook, uint64_t handle) {
  bool opened = false;
  for (const HookedCall& c : hook.Trace()) {
    // Closes that come before the matching open are ignored, because the same handle value can
    // belong to an earlier handle.
    if (c.function == "CreateFileA" && c.result == handle) opened = true;
    if (opened && c.function == "CloseHandle" && c.handle == handle && c.result == 1) return true;
  }
  return false;
}

std::string TraceText(ImportHook& hook) {
  std::ostringstream text;
  for (const HookedCall& c : hook.Trace()) text << "\n  " << Describe(c);
  return text.str();
}

}  // namespace wine_tests
