// A port that comes and goes under the real DLLs: missing at load, lost
// while loaded (a status query failing as on a pulled USB adapter), an
// open that takes seconds or outlives the host's FreeLibrary. The host's
// hook on the DLL's kernel32 port calls (import_hook.h) plays what a pty
// cannot and traces what the DLL did.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "expected_answers.h"
#include "import_hook.h"
#include "loaded_deliverable.h"
#include "wine_processes.h"
#include "wine_session.h"

namespace wine_tests {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::seconds;

// No host call may wait on an open: the longest a call may take is the
// line's own one-second time-out, and this bound adds room for a loaded
// machine and the pipe to the host, far below an open of 3 s.
constexpr auto CallBound = Milliseconds(2500);
// Readings come back about two seconds after the port; the bound allows a
// machine that runs 32-bit Wine emulated and is shared.
constexpr auto BackBound = seconds(10);
// A wait for something that must come, that only a fault exceeds.
constexpr auto Generous = seconds(30);

const int Com = 2;
const char File[] = "thermcom2.dll";
const std::string Frame = ThermometerExampleFrame();  // T1 45.6, T2 -123
const std::string OtherFrame = "x00000000200030\r";   // T1 30, T2 20
const std::string ThirdFrame = "x00000000410072\r";   // T1 72, T2 41

// The adapter out: the port's link leads nowhere, so opens fail. (With no
// link at all, Wine opens a device of its own that is no serial port.)
void Unplug() { SharedPrefix().PointPort(Com, SharedPrefix().StateDir() + "/unplugged"); }

// An instrument sends all the time; after an open the driver drops what
// comes up to the first carriage return, so two frames wait for it.
std::string Twice(const std::string& frame) { return frame + frame; }

int HeldBy(const std::string& device) {
  int count = 0;
  for (pid_t pid : PrefixProcesses(SharedPrefix().Path())) count += DescriptorsTo(pid, device);
  return count;
}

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
Polled PollUntilChanged(DriverModule& m, const Answer& before, Clock::duration deadline) {
  Polled p;
  const auto start = Clock::now();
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

// The handle the DLL's nth open (from 0) gave, from the trace; 0 when none.
uint64_t Opened(ImportHook& hook, size_t nth = 0) {
  for (const HookedCall& c : hook.Trace()) {
    if (c.function == "CreateFileA" && c.error == 0 && nth-- == 0) return c.result;
  }
  return 0;
}

std::string TraceText(ImportHook& hook) {
  std::ostringstream text;
  for (const HookedCall& c : hook.Trace()) text << "\n  " << Describe(c);
  return text.str();
}

TEST(Reconnect, PortMissingAtLoadIsReadOncePlugged) {
  auto host = StartHost();
  Unplug();
  ImportHook hook(*host, File);
  DriverModule m(*host, File);
  ASSERT_TRUE(hook.Hooked()) << "the host's hook did not catch " << File << "'s load";
  EXPECT_EQ(hook.Calls("CreateFileA"), 1) << "the open at load did not pass the hook";
  EXPECT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(0.0));

  PtyLine line;
  line.Send(Twice(Frame));
  SharedPrefix().PointPort(Com, line.Device());
  const Polled p = PollUntilChanged(m, DoubleAnswer(0.0), BackBound);
  RecordProperty("back_ms", std::to_string(p.took.count()));
  ASSERT_EQ(p.answer, DoubleAnswer(45.6)) << "after " << p.took.count() << " ms of polling" << TraceText(hook);
  EXPECT_LT(p.longest, CallBound) << "a call waited on the open";
  EXPECT_EQ(m.Call("nea", {Int(0)}), TextAnswer("T1 \xB0" "F"));
  EXPECT_EQ(m.Call("ead", {Int(1)}), DoubleAnswer(-123.0));
  // The opens after the load run on a thread of the DLL's, not the host's.
  const uint32_t command = hook.CommandThread();
  int apart = 0;
  for (const HookedCall& c : hook.Trace()) {
    if (c.function != "CreateFileA") continue;
    if (&c == &hook.Trace().front()) {
      EXPECT_EQ(c.thread, command) << "the open at load: " << Describe(c);
    } else {
      EXPECT_NE(c.thread, command) << "an open on the host's thread: " << Describe(c);
      ++apart;
    }
  }
  EXPECT_GE(apart, 1);
  m.Free();
  EXPECT_TRUE(WaitFor([&] { return HeldBy(line.Device()) == 0; })) << line.Device() << " still held after the unload";
}

// A status query that fails closes the port (Windows errors a pulled
// adapter gives, by driver); a read that fails while the status query
// answers is a line error, and the port stays open.
struct LineFailure {
  const char* name;
  const char* function;
  int error;
  bool portGone;
};
void PrintTo(const LineFailure& f, std::ostream* out) { *out << f.name; }

const LineFailure LineFailures[] = {
    {"status_access_denied", "ClearCommError", 5, true},
    {"status_bad_command", "ClearCommError", 22, true},
    {"status_gen_failure", "ClearCommError", 31, true},
    {"status_device_not_connected", "ClearCommError", 1167, true},
    {"read_operation_aborted", "ReadFile", 995, false},
};

class AfterFailure : public testing::TestWithParam<LineFailure> {};

TEST_P(AfterFailure, PortIsReplacedOrKept) {
  const LineFailure& f = GetParam();
  auto host = StartHost();
  auto first = std::make_unique<PtyLine>();
  SharedPrefix().PointPort(Com, first->Device());
  ImportHook hook(*host, File);
  DriverModule m(*host, File);
  const uint64_t handle = Opened(hook);
  ASSERT_NE(handle, 0u) << TraceText(hook);
  first->Send(Frame);
  ASSERT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(45.6));
  // Half a frame read before the failure: it must not be joined with what
  // comes after.
  first->Send(OtherFrame.substr(0, 8));
  ASSERT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(45.6));
  ASSERT_EQ(first->Queued(), 0u);

  if (f.portGone) Unplug();
  hook.Rule(f.function, "1", "fail=" + std::to_string(f.error));
  const int opensBefore = hook.Calls("CreateFileA");
  const auto failedAt = Clock::now();
  const auto callStart = Clock::now();
  EXPECT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(45.6)) << "the readings did not stand after the failure";
  EXPECT_LT(Clock::now() - callStart, CallBound);

  if (!f.portGone) {
    EXPECT_EQ(hook.Calls(f.function) >= 1, true);
    first->Send(OtherFrame.substr(8) + ThirdFrame);
    const Polled p = PollUntilChanged(m, DoubleAnswer(45.6), BackBound);
    EXPECT_EQ(p.answer, DoubleAnswer(30.0)) << "the frame on the kept port" << TraceText(hook);
    first->Send(ThirdFrame);
    EXPECT_EQ(m.Call("ead", {Int(1)}), DoubleAnswer(41.0));
    EXPECT_EQ(hook.Calls("CreateFileA"), opensBefore) << "the port was opened again" << TraceText(hook);
    for (const HookedCall& c : hook.Trace()) {
      EXPECT_FALSE(c.function == "CloseHandle" && c.handle == handle) << "the port was closed: " << Describe(c);
    }
    EXPECT_GT(HeldBy(first->Device()), 0) << "the port is no longer open";
    return;
  }

  // While the adapter is out, the host polls as fast as it can; the DLL
  // tries about once a second, never more than twice.
  while (Clock::now() - failedAt < seconds(4)) m.Call("ead", {Int(0)});
  const double out = duration_cast<Milliseconds>(Clock::now() - failedAt).count() / 1000.0;
  const int attempts = hook.Calls("CreateFileA") - opensBefore;
  RecordProperty("attempts", std::to_string(attempts) + " in " + std::to_string(out) + " s");
  EXPECT_GE(attempts, static_cast<int>(out / 2)) << "open attempts in " << out << " s out";
  EXPECT_LE(attempts, static_cast<int>(2 * out) + 1) << "open attempts in " << out << " s out";
  // The lost port's handle is closed, and the device let go.
  bool closed = false;
  for (const HookedCall& c : hook.Trace()) closed |= c.function == "CloseHandle" && c.handle == handle && c.result == 1;
  EXPECT_TRUE(closed) << "no CloseHandle of the lost port " << std::hex << handle << TraceText(hook);
  EXPECT_TRUE(WaitFor([&] { return HeldBy(first->Device()) == 0; })) << "the lost port is still held";

  // The adapter back, with the end of a frame first: nothing is decoded
  // from it, alone or joined with the half frame read before the failure.
  PtyLine second;
  second.Send(OtherFrame.substr(8) + ThirdFrame);
  SharedPrefix().PointPort(Com, second.Device());
  const Polled p = PollUntilChanged(m, DoubleAnswer(45.6), BackBound);
  RecordProperty("back_ms", std::to_string(p.took.count()));
  EXPECT_EQ(p.answer, DoubleAnswer(72.0)) << "after " << p.took.count() << " ms of polling" << TraceText(hook);
  EXPECT_EQ(m.Call("ead", {Int(1)}), DoubleAnswer(41.0));
  EXPECT_LT(p.longest, CallBound);
  second.Send(Frame);
  EXPECT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(45.6)) << "the new port is not read on";
  m.Free();
  EXPECT_TRUE(WaitFor([&] { return HeldBy(second.Device()) == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, AfterFailure, testing::ValuesIn(LineFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// An open that takes 3 s, as a Bluetooth port whose device is away: the
// host's calls answer meanwhile, and the port is read once it opens.
TEST(Reconnect, SlowOpenKeepsNoCallWaiting) {
  auto host = StartHost();
  Unplug();
  ImportHook hook(*host, File);
  DriverModule m(*host, File);
  hook.Rule("CreateFileA", "1", "delay=3000");
  PtyLine line;
  line.Send(Twice(Frame));
  SharedPrefix().PointPort(Com, line.Device());
  const Polled p = PollUntilChanged(m, DoubleAnswer(0.0), BackBound + seconds(3));
  ASSERT_EQ(p.answer, DoubleAnswer(45.6)) << "after " << p.took.count() << " ms" << TraceText(hook);
  EXPECT_LT(p.longest, CallBound) << "a call waited on the slow open";
  EXPECT_GE(p.took, Milliseconds(3000)) << "the open was not delayed" << TraceText(hook);
  // The open after the load was the delayed one, and ran apart.
  const auto& trace = hook.Trace();
  const auto slow = std::find_if(trace.begin() + 1, trace.end(), [](const HookedCall& c) { return c.function == "CreateFileA"; });
  ASSERT_NE(slow, trace.end());
  EXPECT_GE(slow->milliseconds, 3000u) << Describe(*slow);
  EXPECT_NE(slow->thread, hook.CommandThread()) << Describe(*slow);
}

// An open that returns only after the host's FreeLibrary: FreeLibrary
// returns at once, the process lives on, and the port the late open gave
// is closed as soon as it returns.
TEST(Reconnect, OpenOutlivingTheUnloadLeavesNoPort) {
  auto host = StartHost();
  Unplug();
  ImportHook hook(*host, File);
  DriverModule m(*host, File);
  hook.Rule("CreateFileA", "1", "hold");
  PtyLine line;
  SharedPrefix().PointPort(Com, line.Device());
  ASSERT_TRUE(WaitFor([&] {
    const auto start = Clock::now();
    EXPECT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(0.0));
    EXPECT_LT(Clock::now() - start, CallBound);
    return hook.Holding() == 1;
  })) << "no open was held" << TraceText(hook);
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    EXPECT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(0.0));
    EXPECT_LT(Clock::now() - start, CallBound) << "a call waited on the held open";
  }
  const auto start = Clock::now();
  m.Free();
  EXPECT_LT(Clock::now() - start, CallBound) << "FreeLibrary waited on the held open";
  EXPECT_EQ(HeldBy(line.Device()), 0);

  hook.Release();
  // The open goes through, then the library's real unload closes it.
  uint64_t opened = 0;
  ASSERT_TRUE(WaitFor([&] {
    opened = Opened(hook, 1);
    if (opened == 0) return false;
    for (const HookedCall& c : hook.Trace()) {
      if (c.function == "CloseHandle" && c.handle == opened) return true;
    }
    return false;
  })) << "the late open's port was not closed" << TraceText(hook);
  EXPECT_TRUE(WaitFor([&] { return HeldBy(line.Device()) == 0; })) << line.Device() << " still held";

  // The process lives on, and a new load has the port.
  DriverModule again(*host, File);
  line.Send(Frame);
  EXPECT_EQ(again.Call("ead", {Int(0)}), DoubleAnswer(45.6));
  again.Free();
}

// A host with one thread on a healthy line sees the calls on the port of
// the drivers as they always were: the open and its set-up, then per
// reading a status query before each one-byte read and after it, and
// the close at unload.
TEST(Reconnect, HealthyLineMakesTheSamePortCalls) {
  auto host = StartHost();
  PtyLine line;
  SharedPrefix().PointPort(Com, line.Device());
  ImportHook hook(*host, File);
  DriverModule m(*host, File);
  const uint64_t port = Opened(hook);
  ASSERT_NE(port, 0u) << TraceText(hook);

  std::vector<std::string> expected = {"CreateFileA", "SetupComm", "GetCommState", "SetCommState", "SetCommTimeouts"};
  auto reading = [&](size_t queued) {
    expected.push_back("ClearCommError");
    for (size_t i = 0; i < queued; ++i) {
      for (const char* f : {"ClearCommError", "ReadFile", "ClearCommError"}) expected.push_back(f);
    }
  };
  line.Send(Frame);
  EXPECT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(45.6));
  reading(Frame.size());
  EXPECT_EQ(m.Call("ead", {Int(1)}), DoubleAnswer(-123.0));
  reading(0);
  line.Send(OtherFrame);
  EXPECT_EQ(m.Call("stdead", {Int(1)}), DoubleAnswer(20.0));
  reading(OtherFrame.size());
  m.Free();
  expected.push_back("CloseHandle");

  std::vector<std::string> seen;
  for (const HookedCall& c : hook.Trace()) {
    if (c.function != "CreateFileA" && c.handle != port) continue;
    EXPECT_EQ(c.thread, hook.CommandThread()) << Describe(c);
    EXPECT_EQ(c.error, 0u) << Describe(c);
    seen.insert(seen.end(), c.repeat, c.function);
  }
  EXPECT_EQ(seen, expected) << TraceText(hook);
}

}  // namespace
}  // namespace wine_tests
