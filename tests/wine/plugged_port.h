#pragma once
// What the tests of ports that come and go share: a port unplugged and
// plugged back through the prefix's links, who holds a pty, a host that
// polls until a reading changes, and the hook's trace in words.
#include <chrono>
#include <string>
#include <thread>

#include "driver_module.h"
#include "import_hook.h"
#include "child_process.h"

namespace wine_tests {

using Clock = std::chrono::steady_clock;

// No host call may wait on an open: the longest a call may take is the
// line's own one-second time-out, and this bound adds room for a loaded
// machine and the pipe to the host, far below an open of 3 s.
constexpr auto CallBound = Milliseconds(2500);
// Readings come back about two seconds after the port; the bound allows a
// machine that runs 32-bit Wine emulated and is shared.
constexpr auto BackBound = std::chrono::seconds(10);
// A wait for something that must come, that only a fault exceeds.
constexpr auto Generous = std::chrono::seconds(30);

// The driver these tests load, and its port.
constexpr int ThermometerCom = 2;
constexpr char ThermometerFile[] = "thermcom2.dll";

inline Milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<Milliseconds>(Clock::now() - start);
}

// The adapter out: the port's link leads nowhere, so opens fail. (With no
// link at all, Wine opens a device of its own that is no serial port.)
void Unplug(int com);

// An instrument sends all the time; after a reopen the driver drops what
// comes up to the first carriage return, so two frames wait for it.
inline std::string Twice(const std::string& frame) { return frame + frame; }

// Descriptors of device that the prefix's processes hold.
int HeldBy(const std::string& device);

// Waits until condition holds; false when it does not within deadline.
template <typename Condition>
bool WaitFor(Condition condition, Clock::duration deadline = Generous) {
  const auto end = Clock::now() + deadline;
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(Milliseconds(20));
  }
  return true;
}

// A host polling ead(0) until it answers something else than before.
struct Polled {
  Answer answer;
  Milliseconds took{0};     // from the start of the polling
  Milliseconds longest{0};  // the longest single call
  int calls = 0;
};
Polled PollUntilChanged(DriverModule& m, const Answer& before, Clock::duration deadline);

// The handle the DLL's nth open (from 0) gave, from the trace; 0 when none.
uint64_t Opened(ImportHook& hook, size_t nth = 0);
// Calls of function that have returned (the hook's counts take calls as
// they begin).
int Returned(ImportHook& hook, const std::string& function);
// Whether the DLL closed handle after the open that gave it (the value may
// have been another handle's before).
bool ClosedAfterItsOpen(ImportHook& hook, uint64_t handle);
std::string TraceText(ImportHook& hook);

}  // namespace wine_tests
