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
#include "plugged_port.h"
#include "wine_processes.h"
#include "wine_session.h"

namespace wine_tests {
namespace {

using std::chrono::duration_cast;
using std::chrono::seconds;

const int Com = ThermometerCom;
const char* const File = ThermometerFile;
const std::string& Frame = ThermometerExampleFrame;  // T1 45.6, T2 -123
const std::string OtherFrame = "x00000000200030\r";   // T1 30, T2 20
const std::string ThirdFrame = "x00000000410072\r";   // T1 72, T2 41

void Unplug() { wine_tests::Unplug(Com); }

// thermcom2.dll loaded through the host's hook with COM2 on a pty of its
// own, its open at load through and the worked example read.
struct ReadingThroughTheHook {
  std::unique_ptr<HostProcess> host = StartHost();
  std::unique_ptr<PtyLine> first = std::make_unique<PtyLine>();
  std::unique_ptr<ImportHook> hook;
  std::unique_ptr<DriverModule> module;
  uint64_t handle = 0;

  void Start() {
    SharedPrefix().PointPort(Com, first->Device());
    hook = std::make_unique<ImportHook>(*host, File);
    module = std::make_unique<DriverModule>(*host, File);
    ASSERT_TRUE(WaitFor([&] { return Opened(*hook) != 0; })) << TraceText(*hook);
    handle = Opened(*hook);
    first->Send(Frame);
    ASSERT_EQ(module->Call("ead", {Int(0)}), DoubleAnswer(45.6));
  }
};

TEST(Reconnect, PortMissingAtLoadIsReadOncePlugged) {
  auto host = StartHost();
  Unplug();
  ImportHook hook(*host, File);
  DriverModule m(*host, File);
  ASSERT_TRUE(hook.Hooked()) << "the host's hook did not catch " << File << "'s load";
  EXPECT_TRUE(WaitFor([&] { return Returned(hook, "CreateFileA") == 1; })) << "the open at load did not pass the hook";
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
  // Every open, the one at load too, runs on a thread of the DLL's, not the
  // host's.
  int opens = 0;
  for (const HookedCall& c : hook.Trace()) {
    if (c.function != "CreateFileA") continue;
    EXPECT_NE(c.thread, hook.CommandThread()) << "an open on the host's thread: " << Describe(c);
    ++opens;
  }
  EXPECT_GE(opens, 2);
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
};
void PrintTo(const LineFailure& f, std::ostream* out) { *out << f.name; }

const LineFailure StatusFailures[] = {
    {"status_access_denied", "ClearCommError", 5},
    {"status_bad_command", "ClearCommError", 22},
    {"status_gen_failure", "ClearCommError", 31},
    {"status_device_not_connected", "ClearCommError", 1167},
};
const LineFailure ReadFailures[] = {
    {"read_operation_aborted", "ReadFile", 995},
};

class AfterFailure : public testing::TestWithParam<LineFailure> {
 protected:
  // The worked example read and half a frame after it, then the row's call
  // failing once (the adapter pulled first, when unplugged): the readings
  // stand, and the call that met the failure does not wait.
  void FailOnce(bool unplugged) {
    const LineFailure& f = GetParam();
    ASSERT_NO_FATAL_FAILURE(r.Start());
    DriverModule& m = *r.module;
    // Half a frame read before the failure: it must not be joined with what
    // comes after.
    r.first->Send(OtherFrame.substr(0, 8));
    ASSERT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(45.6));
    ASSERT_EQ(r.first->Queued(), 0u);

    if (unplugged) Unplug();
    r.hook->Rule(std::string(f.function) + " 1 fail=" + std::to_string(f.error));
    opensBefore = r.hook->Calls("CreateFileA");
    failedAt = Clock::now();
    EXPECT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(45.6)) << "the readings did not stand after the failure";
    EXPECT_LT(Clock::now() - failedAt, CallBound);
  }

  ReadingThroughTheHook r;
  int opensBefore = 0;
  Clock::time_point failedAt;
};

class AfterFailureOfTheStatusQuery : public AfterFailure {};

TEST_P(AfterFailureOfTheStatusQuery, PortIsReplaced) {
  ASSERT_NO_FATAL_FAILURE(FailOnce(true));
  ImportHook& hook = *r.hook;
  DriverModule& m = *r.module;
  // While the adapter is out, the host polls as fast as it can; the DLL
  // tries about once a second, never more than twice.
  while (Clock::now() - failedAt < seconds(4)) m.Call("ead", {Int(0)});
  const double out = duration_cast<Milliseconds>(Clock::now() - failedAt).count() / 1000.0;
  const int attempts = hook.Calls("CreateFileA") - opensBefore;
  RecordProperty("attempts", std::to_string(attempts) + " in " + std::to_string(out) + " s");
  EXPECT_GE(attempts, static_cast<int>(out / 2)) << "open attempts in " << out << " s out";
  EXPECT_LE(attempts, static_cast<int>(2 * out) + 1) << "open attempts in " << out << " s out";
  // The lost port's handle is closed, and the device let go.
  EXPECT_TRUE(ClosedAfterItsOpen(hook, r.handle)) << "no CloseHandle of the lost port" << TraceText(hook);
  EXPECT_TRUE(WaitFor([&] { return HeldBy(r.first->Device()) == 0; })) << "the lost port is still held";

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

class AfterFailureOfARead : public AfterFailure {};

TEST_P(AfterFailureOfARead, PortIsKept) {
  ASSERT_NO_FATAL_FAILURE(FailOnce(false));
  ImportHook& hook = *r.hook;
  DriverModule& m = *r.module;
  EXPECT_EQ(hook.Calls(GetParam().function) >= 1, true);
  // The failed read is the first of the rest of the frame: that frame is
  // dropped, the next one decoded, on the kept port.
  r.first->Send(OtherFrame.substr(8) + ThirdFrame);
  const Polled p = PollUntilChanged(m, DoubleAnswer(45.6), BackBound);
  EXPECT_EQ(p.answer, DoubleAnswer(72.0)) << "the frame after the failed read, on the kept port" << TraceText(hook);
  r.first->Send(ThirdFrame);
  EXPECT_EQ(m.Call("ead", {Int(1)}), DoubleAnswer(41.0));
  EXPECT_EQ(hook.Calls("CreateFileA"), opensBefore) << "the port was opened again" << TraceText(hook);
  EXPECT_FALSE(ClosedAfterItsOpen(hook, r.handle)) << "the port was closed" << TraceText(hook);
  EXPECT_GT(HeldBy(r.first->Device()), 0) << "the port is no longer open";
}

const auto RowName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Cases, AfterFailureOfTheStatusQuery, testing::ValuesIn(StatusFailures), RowName);
INSTANTIATE_TEST_SUITE_P(Cases, AfterFailureOfARead, testing::ValuesIn(ReadFailures), RowName);

// An open that takes 3 s, as a Bluetooth port whose device is away: the
// host's calls answer meanwhile, and the port is read once it opens.
TEST(Reconnect, SlowOpenKeepsNoCallWaiting) {
  auto host = StartHost();
  Unplug();
  ImportHook hook(*host, File);
  DriverModule m(*host, File);
  ASSERT_TRUE(WaitFor([&] { return Returned(hook, "CreateFileA") == 1; })) << "no open at load" << TraceText(hook);
  hook.Rule("CreateFileA 1 delay=3000");
  PtyLine line;
  line.Send(Twice(Frame));
  SharedPrefix().PointPort(Com, line.Device());
  const Polled p = PollUntilChanged(m, DoubleAnswer(0.0), BackBound + seconds(3));
  ASSERT_EQ(p.answer, DoubleAnswer(45.6)) << "after " << p.took.count() << " ms" << TraceText(hook);
  EXPECT_LT(p.longest, CallBound) << "a call waited on the slow open";
  EXPECT_GE(p.took, Milliseconds(3000)) << "the open was not delayed" << TraceText(hook);
  // The open after the load was the delayed one, and ran apart.
  const auto& trace = hook.Trace();
  auto isOpen = [](const HookedCall& c) { return c.function == "CreateFileA"; };
  const auto atLoad = std::find_if(trace.begin(), trace.end(), isOpen);
  ASSERT_NE(atLoad, trace.end());
  const auto slow = std::find_if(atLoad + 1, trace.end(), isOpen);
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
  ASSERT_TRUE(WaitFor([&] { return Returned(hook, "CreateFileA") == 1; })) << "no open at load" << TraceText(hook);
  hook.Rule("CreateFileA 1 hold");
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
// the drivers as they always were: the open and its set-up, on the thread
// that opens at load, then per reading a status query before each one-byte
// read and after it, on the host's thread, and the close at unload.
TEST(Reconnect, HealthyLineMakesTheSamePortCalls) {
  auto host = StartHost();
  PtyLine line;
  SharedPrefix().PointPort(Com, line.Device());
  ImportHook hook(*host, File);
  DriverModule m(*host, File);
  ASSERT_TRUE(WaitFor([&] { return hook.Calls("SetCommTimeouts") == 1; })) << TraceText(hook);
  const uint64_t port = Opened(hook);
  ASSERT_NE(port, 0u) << TraceText(hook);

  const std::vector<std::string> opening = {"CreateFileA", "SetupComm", "GetCommState", "SetCommState",
                                            "SetCommTimeouts"};
  std::vector<std::string> expected;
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

  // From the open on: the value of the port's handle may have been another
  // handle's before (the open's thread, whose handle is closed at its start).
  std::vector<std::string> seenOpening, seen;
  uint32_t opener = 0;
  for (const HookedCall& c : hook.Trace()) {
    if (c.function != "CreateFileA" && (c.handle != port || seenOpening.empty())) continue;
    EXPECT_EQ(c.error, 0u) << Describe(c);
    if (seenOpening.size() < opening.size()) {
      if (opener == 0) opener = c.thread;
      EXPECT_EQ(c.thread, opener) << "the open's set-up on another thread: " << Describe(c);
      seenOpening.insert(seenOpening.end(), c.repeat, c.function);
      continue;
    }
    EXPECT_EQ(c.thread, hook.CommandThread()) << Describe(c);
    seen.insert(seen.end(), c.repeat, c.function);
  }
  EXPECT_EQ(seenOpening, opening) << TraceText(hook);
  EXPECT_NE(opener, hook.CommandThread()) << "the open at load ran on the host's thread";
  EXPECT_EQ(seen, expected) << TraceText(hook);
}

// Reads that fail while the status query still answers with what is queued,
// for 10 s, as on an adapter pulled whose driver keeps a stale count: a
// device not connected is given up at once, any other failure once reads
// have failed for about 2 s; either way no call lasts its read time-out
// after that, the port is tried about once a second, and new values come
// once the adapter is back. Reads cut by line errors never give the port up.
struct PulledAdapterReads {
  const char* name;
  int error;
  int slowCallsAtMost;  // calls of 0.5 s or more while reads fail
};
void PrintTo(const PulledAdapterReads& f, std::ostream* out) { *out << f.name; }
struct LineErrorReads {
  const char* name;
  int error;
};
void PrintTo(const LineErrorReads& f, std::ostream* out) { *out << f.name; }

const PulledAdapterReads PulledAdapterReadCases[] = {
    {"device_not_connected", 1167, 0},
    {"gen_failure", 31, 0},
};
const LineErrorReads LineErrorReadCases[] = {
    {"operation_aborted", 995},
};

// Processor time of the prefix's processes: the host (a 64-bit one is a
// process of its own beside the loader that started it) and the wineserver.
double PrefixCpuSeconds() {
  double seconds = 0;
  for (pid_t pid : PrefixProcesses(SharedPrefix().Path())) seconds += std::max(0.0, CpuSeconds(pid));
  return seconds;
}

class ReadsKeepFailing : public testing::Test {
 protected:
  // The worked example read, then every read failing with error for 10 s
  // (the adapter pulled first, when unplugged) and a host calling
  // meanwhile: the readings stand, and no call lasts past the bound.
  void FailForTenSeconds(int error, bool unplugged) {
    ASSERT_NO_FATAL_FAILURE(r.Start());
    ImportHook& hook = *r.hook;
    // Bytes queued that no read can take: the status query keeps counting them.
    if (unplugged) Unplug();
    hook.Rule("ReadFile 1- fail=" + std::to_string(error));
    r.first->Send(OtherFrame);
    const int opensBefore = hook.Calls("CreateFileA");
    const int readsBefore = hook.Calls("ReadFile");
    const double cpuBefore = PrefixCpuSeconds();
    const auto failedAt = Clock::now();
    Milliseconds longest{0};
    while (Clock::now() - failedAt < seconds(10)) {
      const auto start = Clock::now();
      EXPECT_EQ(r.module->Call("ead", {Int(0)}), DoubleAnswer(45.6)) << "the readings did not stand";
      const auto took = duration_cast<Milliseconds>(Clock::now() - start);
      longest = std::max(longest, took);
      slow += took >= Milliseconds(500);
      ++calls;
      std::this_thread::sleep_for(Milliseconds(50));
    }
    attempts = hook.Calls("CreateFileA") - opensBefore;
    reads = hook.Calls("ReadFile") - readsBefore;
    cpuShare = (PrefixCpuSeconds() - cpuBefore) / (duration_cast<Milliseconds>(Clock::now() - failedAt).count() / 1000.0);
    RecordProperty("calls", std::to_string(calls) + " calls, " + std::to_string(slow) + " of 0.5 s or more, " +
                                std::to_string(reads) + " reads, " + std::to_string(attempts) + " open attempts, " +
                                std::to_string(cpuShare) + " of a processor in the host and wineserver");
    EXPECT_LT(longest, CallBound);
  }

  ReadingThroughTheHook r;
  int calls = 0;
  int slow = 0;
  int reads = 0;     // one-byte reads made while they failed
  int attempts = 0;  // opens since the reads began to fail
  double cpuShare = 0;  // the prefix's processor time (host and wineserver) over the time out
};

class ReadsKeepFailingOnAPulledAdapter : public ReadsKeepFailing,
                                         public testing::WithParamInterface<PulledAdapterReads> {};

TEST_P(ReadsKeepFailingOnAPulledAdapter, ForTenSecondsThePortIsReplaced) {
  ASSERT_NO_FATAL_FAILURE(FailForTenSeconds(GetParam().error, true));
  ImportHook& hook = *r.hook;
  DriverModule& m = *r.module;
  EXPECT_LE(slow, GetParam().slowCallsAtMost) << "calls waited out their reads after the port was gone";
  EXPECT_GE(attempts, 3) << "open attempts in 10 s out" << TraceText(hook);
  EXPECT_LE(attempts, 12) << "open attempts in 10 s out";
  // The trace cannot hold two seconds of failing reads: the device tells.
  EXPECT_TRUE(WaitFor([&] { return HeldBy(r.first->Device()) == 0; })) << "the lost port is still held";

  // The adapter back: reads succeed again, on a new port.
  hook.Clear();
  PtyLine second;
  second.Send(Twice(ThirdFrame));
  SharedPrefix().PointPort(Com, second.Device());
  const Polled p = PollUntilChanged(m, DoubleAnswer(45.6), BackBound);
  RecordProperty("back_ms", std::to_string(p.took.count()));
  EXPECT_EQ(p.answer, DoubleAnswer(72.0)) << "after " << p.took.count() << " ms of polling" << TraceText(hook);
  EXPECT_LT(p.longest, CallBound);
  m.Free();
  EXPECT_TRUE(WaitFor([&] { return HeldBy(second.Device()) == 0; }));
}

class ReadsKeepFailingOnLineErrors : public ReadsKeepFailing, public testing::WithParamInterface<LineErrorReads> {};

TEST_P(ReadsKeepFailingOnLineErrors, ForTenSecondsThePortIsKept) {
  ASSERT_NO_FATAL_FAILURE(FailForTenSeconds(GetParam().error, false));
  ImportHook& hook = *r.hook;
  DriverModule& m = *r.module;
  EXPECT_EQ(attempts, 0) << "a port whose reads are cut by line errors was opened again" << TraceText(hook);
  // A failing read ends the call: no read is retried until its time-out, so
  // calls stay short and the host idles between them.
  EXPECT_EQ(slow, 0) << "calls of 0.5 s or more while the reads failed";
  EXPECT_LE(reads, 2 * calls) << "reads retried within a call: " << reads << " reads in " << calls << " calls";
  EXPECT_LT(cpuShare, 0.5) << "the host was busy while the reads failed";
  EXPECT_FALSE(ClosedAfterItsOpen(hook, r.handle)) << "the port was closed" << TraceText(hook);
  EXPECT_GT(HeldBy(r.first->Device()), 0) << "the port is no longer open";
  // The frame the cut reads broke is dropped; the frames after decode as
  // sent.
  hook.Clear();
  EXPECT_TRUE(WaitFor([&] {
    r.first->Send(ThirdFrame);
    return m.Call("ead", {Int(0)}) == DoubleAnswer(72.0);
  }, BackBound)) << "the kept port is not read again" << TraceText(hook);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadsKeepFailingOnAPulledAdapter, testing::ValuesIn(PulledAdapterReadCases), RowName);
INSTANTIATE_TEST_SUITE_P(Cases, ReadsKeepFailingOnLineErrors, testing::ValuesIn(LineErrorReadCases), RowName);

// A host thread ended as TerminateThread ends it while it starts an open
// attempt, where the attempt takes its reference on the library or where it
// creates its thread: the attempt is started again by the next call, the
// readings come once the port is back, and FreeLibrary still unloads the
// library and lets the port go (a reference taken and never released would
// keep both; one released twice would unload the library under the host).
class EndedInTheStartOfAnAttempt : public testing::TestWithParam<const char*> {};

TEST_P(EndedInTheStartOfAnAttempt, LeavesNoAttemptMarkedAndNoReference) {
  const std::string endedAt = GetParam();
  auto host = StartHost();
  Unplug();
  ImportHook hook(*host, File);
  DriverModule m(*host, File);
  ASSERT_TRUE(WaitFor([&] { return Returned(hook, "CreateFileA") == 1; })) << TraceText(hook);
  hook.Rule(endedAt + " 1 end");
  char module[24];
  std::snprintf(module, sizeof module, "%llX", static_cast<unsigned long long>(m.Handle()));
  host->Ok(std::string("callers ") + module + " 1 ead.0");
  ASSERT_TRUE(WaitFor([&] { return hook.Ended() == 1; })) << "no caller was ended in " << endedAt << TraceText(hook);

  PtyLine line;
  line.Send(Twice(Frame));
  SharedPrefix().PointPort(Com, line.Device());
  const Polled p = PollUntilChanged(m, DoubleAnswer(0.0), BackBound);
  EXPECT_EQ(p.answer, DoubleAnswer(45.6)) << "no open after the caller ended in " << endedAt << TraceText(hook);
  EXPECT_LT(p.longest, CallBound);
  // Still loaded: the library reads on.
  EXPECT_EQ(m.Call("ead", {Int(1)}), DoubleAnswer(-123.0));
  line.Send(OtherFrame);
  EXPECT_EQ(m.Call("ead", {Int(1)}), DoubleAnswer(20.0));
  m.Free();
  EXPECT_TRUE(WaitFor([&] { return HeldBy(line.Device()) == 0; }))
      << line.Device() << " still held after FreeLibrary: the library was not unloaded" << TraceText(hook);
  // The process lives on, and a new load reads the port.
  DriverModule again(*host, File);
  line.Send(Frame);
  EXPECT_TRUE(WaitFor([&] { return again.Call("ead", {Int(0)}) == DoubleAnswer(45.6); }));
  again.Free();
}

INSTANTIATE_TEST_SUITE_P(Cases, EndedInTheStartOfAnAttempt, testing::Values("GetModuleHandleExW", "CreateThread"));

}  // namespace
}  // namespace wine_tests
