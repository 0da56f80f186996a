// Reads that fail or time out in the middle of a frame, played through the
// host's hook on the DLL's port calls while the instrument sends frame
// after frame of a known sequence: every T1 and T2 the host is answered is
// one that a frame carried, never one decoded from a frame that lost a
// byte, and fresh readings come once the reads succeed again.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "frame_sequence.h"
#include "import_hook.h"
#include "instrument_thread.h"
#include "plugged_port.h"
#include "pty_line.h"
#include "wine_session.h"

namespace wine_tests {
namespace {

// The instrument sends faster than the real one (two frames a second), so
// that a run of failures meets many frames.
constexpr auto FrameInterval = Milliseconds(100);

struct BrokenReads {
  const char* name;
  // Port-fault rules on the reads, counted from the first byte of the first
  // frame sent after the rules: the 10th read is inside that frame.
  const char* rules;
  // 0: the rules stand; else they end this long after the first failure.
  int forMs;
};
void PrintTo(const BrokenReads& b, std::ostream* out) { *out << b.name; }

// A slow read returns after more than the one-byte read's time-out.
const BrokenReads BrokenReadCases[] = {
    {"gen_failure_once", "ReadFile 10 fail=31", 0},
    {"slow_gen_failure_once", "ReadFile 10 delay=1100; ReadFile 10 fail=31", 0},
    {"slow_sem_timeout_once", "ReadFile 10 delay=1100; ReadFile 10 fail=121", 0},
    {"slow_operation_aborted_once", "ReadFile 10 delay=1100; ReadFile 10 fail=995", 0},
    {"device_not_connected_once", "ReadFile 10 fail=1167", 0},
    {"gen_failure_for_1s", "ReadFile 10- fail=31", 1000},
    {"operation_aborted_for_1s", "ReadFile 10- fail=995", 1000},
    {"gen_failure_for_3s", "ReadFile 10- fail=31", 3000},
    {"operation_aborted_for_3s", "ReadFile 10- fail=995", 3000},
    {"slow_operation_aborted_for_3s", "ReadFile 10- delay=1100; ReadFile 10- fail=995", 3000},
    {"sem_timeout_every_16th_read", "ReadFile 10-/16 fail=121", 3000},
    {"slow_gen_failure_every_16th_read", "ReadFile 10-/16 delay=1100; ReadFile 10-/16 fail=31", 4000},
};

// What T1 (channel 0) or T2 (channel 1) may answer once a frame of the
// sequence has been decoded: the value of some frame, never the 0 of a
// driver that has decoded nothing (a field cut short by a lost byte reads
// as 0 too).
std::set<double> Sent(int channel) {
  std::set<double> values = frame_sequence::ThermometerValues(channel);
  values.erase(0.0);
  return values;
}

class ReadsBrokenInAFrame : public testing::TestWithParam<BrokenReads> {};

TEST_P(ReadsBrokenInAFrame, NeverMakeAReading) {
  const BrokenReads& c = GetParam();
  auto host = StartHost();
  PtyLine line;
  SharedPrefix().PointPort(ThermometerCom, line.Device());
  ImportHook hook(*host, ThermometerFile);
  DriverModule m(*host, ThermometerFile);
  ASSERT_TRUE(WaitFor([&] { return Opened(hook) != 0; })) << TraceText(hook);
  // Frame 0 read whole: the line is idle, nothing gathered.
  line.Send(frame_sequence::ThermometerFrame(0));
  ASSERT_TRUE(WaitFor([&] { return m.Call("ead", {Int(0)}) == DoubleAnswer(-100.0); })) << TraceText(hook);

  const int readsBefore = hook.Calls("ReadFile");
  hook.Rule(c.rules);
  Instrument instrument([&](const std::atomic<bool>& stop) {
    for (unsigned k = 1; !stop; ++k) {
      line.Write(frame_sequence::ThermometerFrame(k));
      std::this_thread::sleep_for(FrameInterval);
    }
  });

  const std::set<double> t1 = Sent(0), t2 = Sent(1);
  int wrong = 0, calls = 0;
  std::ostringstream seen;
  auto poll = [&] {
    for (int n = 0; n < 2; ++n) {
      const double value = m.Call("ead", {Int(n)}).AsDouble();
      ++calls;
      if ((n == 0 ? t1 : t2).count(value) != 0) continue;
      if (++wrong <= 5) seen << " T" << n + 1 << "=" << value << " at call " << calls;
    }
  };
  auto pollUntil = [&](auto condition) {
    return WaitFor([&] {
      poll();
      return condition();
    });
  };
  // The first failing read, then the run, then the rules ended.
  ASSERT_TRUE(pollUntil([&] { return hook.Calls("ReadFile") >= readsBefore + 10; }))
      << "the 10th read never came" << TraceText(hook);
  const auto failedAt = Clock::now();
  ASSERT_TRUE(pollUntil([&] { return Clock::now() - failedAt >= Milliseconds(c.forMs); }));
  if (c.forMs > 0) hook.Clear();
  // Fresh readings: frames are decoded again.
  const double stale = m.Call("ead", {Int(0)}).AsDouble();
  double fresh = stale;
  const bool back = pollUntil([&] {
    fresh = m.Call("ead", {Int(0)}).AsDouble();
    return fresh != stale;
  });
  instrument.Stop();
  instrument.Join();
  EXPECT_EQ(wrong, 0) << wrong << " of " << calls << " readings were no frame's:" << seen.str();
  EXPECT_TRUE(back) << "no fresh reading after the failures; T1 stays " << fresh << TraceText(hook);
  EXPECT_NE(t1.count(fresh), 0u) << fresh;
  RecordProperty("calls", calls);
  m.Free();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadsBrokenInAFrame, testing::ValuesIn(BrokenReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wine_tests
