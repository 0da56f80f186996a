// The open at load of the real DLLs runs on a thread of the DLL's own, so
// that no load waits on a port: an open made to take seconds or never to
// return through the host's hook on the DLL's imports (import_hook.h), a
// load under the loader's lock, and a host that loads every driver for its
// title before the one a teacher chose.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "expected_answers.h"
#include "plugged_port.h"
#include "pty_line.h"
#include "wine_session.h"

namespace wine_tests {
namespace {

using std::chrono::duration_cast;
using std::chrono::seconds;

const int Com = ThermometerCom;
const char* const File = ThermometerFile;
const std::string& Frame = ThermometerExampleFrame;  // T1 45.6, T2 -123

// An open at load that takes 5 s, or that does not return until the test
// lets it: LoadLibrary returns at once, another load meanwhile too, the
// first call waits for the open at most about a second, and the frames
// queued before the load are read once the open is through. FreeLibrary
// while it hangs returns at once, and a new load then finds the library
// still there and reads once the open returns.
class SlowOpenAtLoad : public testing::TestWithParam<const char*> {};

TEST_P(SlowOpenAtLoad, KeepsNoLoadWaiting) {
  const std::string action = GetParam();
  auto host = StartHost();
  PtyLine line;
  line.Send(Twice(Frame));
  SharedPrefix().PointPort(Com, line.Device());
  ImportHook hook(*host, File);
  hook.Rule("CreateFileA 1 " + action);
  auto start = Clock::now();
  DriverModule m(*host, File);
  const Milliseconds load = Since(start);
  start = Clock::now();
  DriverModule other(*host, "luxcom1.dll");
  const Milliseconds otherLoad = Since(start);
  other.Free();
  start = Clock::now();
  const Answer first = m.Call("ead", {Int(0)});
  const Milliseconds firstCall = Since(start);
  RecordProperty("load_ms", std::to_string(load.count()) + ", another load " + std::to_string(otherLoad.count()) +
                                ", first call " + std::to_string(firstCall.count()));
  EXPECT_LT(load, CallBound) << "LoadLibrary waited on the open";
  EXPECT_LT(otherLoad, CallBound) << "another load waited on the open";
  EXPECT_LT(firstCall, CallBound) << "the first call waited on the open";
  EXPECT_EQ(first, DoubleAnswer(0.0));

  if (action != "hold") {
    const Polled p = PollUntilChanged(m, DoubleAnswer(0.0), BackBound + seconds(5));
    EXPECT_EQ(p.answer, DoubleAnswer(45.6)) << "after " << p.took.count() << " ms" << TraceText(hook);
    EXPECT_LT(p.longest, CallBound) << "a call waited on the open";
    m.Free();
    EXPECT_TRUE(WaitFor([&] { return HeldBy(line.Device()) == 0; })) << line.Device() << " still held";
    return;
  }
  ASSERT_TRUE(WaitFor([&] { return hook.Holding() == 1; })) << "the open was not held" << TraceText(hook);
  start = Clock::now();
  m.Free();
  EXPECT_LT(Since(start), CallBound) << "FreeLibrary waited on the open";
  start = Clock::now();
  DriverModule again(*host, File);
  EXPECT_LT(Since(start), CallBound) << "a new load waited on the open";
  start = Clock::now();
  EXPECT_EQ(again.Call("ead", {Int(0)}), DoubleAnswer(0.0));
  EXPECT_LT(Since(start), CallBound) << "a call waited on the open";
  hook.Release();
  const Polled p = PollUntilChanged(again, DoubleAnswer(0.0), BackBound);
  EXPECT_EQ(p.answer, DoubleAnswer(45.6)) << "after the open returned" << TraceText(hook);
  again.Free();
  EXPECT_TRUE(WaitFor([&] { return HeldBy(line.Device()) == 0; })) << line.Device() << " still held";
}

INSTANTIATE_TEST_SUITE_P(Cases, SlowOpenAtLoad, testing::Values("delay=5000", "hold"),
                         [](const auto& info) { return std::string(info.param).substr(0, 4); });

// A host that reads right after the load gets the frames queued before it:
// the first call waits for an open at load of half a second.
TEST(OpenAtLoad, TheFirstReadWaitsForAnOpenOfHalfASecond) {
  auto host = StartHost();
  PtyLine line;
  line.Send(Twice(Frame));
  SharedPrefix().PointPort(Com, line.Device());
  ImportHook hook(*host, File);
  hook.Rule("CreateFileA 1 delay=500");
  DriverModule m(*host, File);
  EXPECT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(45.6)) << "the first read did not wait for the open at load"
                                                         << TraceText(hook);
}

// A load and a first read while the host holds the loader's lock, as from
// another library's DllMain: the open's thread cannot start before the
// lock is let go, so the first read waits its second out and answers the
// readings as they stand; once the lock is let go the port is read.
TEST(OpenAtLoad, UnderTheLoadersLockTheFirstReadWaitsOnlyASecond) {
  auto host = StartHost();
  PtyLine line;
  line.Send(Twice(Frame));
  SharedPrefix().PointPort(Com, line.Device());
  host->Ok("loader-lock");
  auto start = Clock::now();
  DriverModule m(*host, File);
  const Answer first = m.Call("ead", {Int(0)});
  const Milliseconds took = Since(start);
  host->Ok("loader-unlock");
  RecordProperty("load_and_first_call_ms", std::to_string(took.count()));
  EXPECT_EQ(first, DoubleAnswer(0.0));
  EXPECT_LT(took, CallBound) << "the load and the first read under the loader's lock";
  const Polled p = PollUntilChanged(m, DoubleAnswer(0.0), BackBound);
  EXPECT_EQ(p.answer, DoubleAnswer(45.6)) << "the port was not read once the lock was let go";
  m.Free();
}

// A host that loads twelve drivers one after another to read their titles
// and frees each, then loads the one the teacher chose: one of the twelve,
// on the chosen port, has an open that takes 15 s (a Bluetooth port whose
// device is away). No load or free waits on it, and the chosen driver reads
// within about two seconds.
TEST(OpenAtLoad, TitlesOfTwelveDriversThenTheChosenOneReads) {
  auto host = StartHost();
  for (int com = 1; com <= 8; ++com) Unplug(com);
  PtyLine line;
  line.Send(Twice(Frame));
  SharedPrefix().PointPort(Com, line.Device());
  ImportHook hook(*host, "luxcom2.dll");
  hook.Rule("CreateFileA 1 delay=15000");
  std::vector<std::string> files;
  for (int n = 1; n <= 8; ++n) files.push_back("thermcom" + std::to_string(n) + ".dll");
  for (int n = 1; n <= 4; ++n) files.push_back("luxcom" + std::to_string(n) + ".dll");
  for (const std::string& file : files) {
    const auto start = Clock::now();
    DriverModule title(*host, file);
    EXPECT_NE(title.Call("titre"), TextAnswer("")) << file;
    title.Free();
    EXPECT_LT(Since(start), CallBound) << file << ": the load, the title and the free";
  }
  const auto start = Clock::now();
  DriverModule chosen(*host, File);
  const bool read = WaitFor([&] { return chosen.Call("ead", {Int(0)}) == DoubleAnswer(45.6); }, seconds(5));
  RecordProperty("chosen_reads_after_ms", std::to_string(Since(start).count()));
  EXPECT_TRUE(read) << File << " read nothing within 5 s of its load" << TraceText(hook);
  chosen.Free();
}

}  // namespace
}  // namespace wine_tests
