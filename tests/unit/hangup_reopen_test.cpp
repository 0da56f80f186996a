// A native twin whose port goes away for real and comes back elsewhere: the
// port's path is a symlink to a pty; the pty's master is closed (a hang-up,
// which the twin's status query sees as POLLHUP), the symlink is pointed at
// a new pty, and frames with new values arrive there. The twin opens the new
// pty by itself and its readings become the new values within a few seconds,
// none of them decoded from a frame joined across the hang-up.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "frame_encoding.h"
#include "port_under_test.h"

namespace {

using Clock = std::chrono::steady_clock;
using frame_encoding::Temperature;

// T1 as the frame carries it in tenths; T2 stays 20.0.
std::string Frame(int t1Tenths) {
  Temperature t1;
  t1.digits = t1Tenths < 0 ? -t1Tenths : t1Tenths;
  t1.negative = t1Tenths < 0;
  Temperature t2;
  t2.digits = 200;
  return frame_encoding::EncodeThermometerFrame(t1, t2);
}

class HangupReopen : public ::testing::Test {
 protected:
  PortUnderTest port;
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(port.Open("hangup-reopen")); }
  void TearDown() override { port.Close(); }
};

TEST_F(HangupReopen, TheTwinOpensTheNewPtyThatThePortsPathNowLeadsTo) {
  const std::string before = Frame(125);    // 12.5
  const std::string after = Frame(-333);    // -33.3
  const std::string cutOff = Frame(777);    // 77.7, its halves on either side of the hang-up

  void* library = dlopen(PTY_TWIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto ead = reinterpret_cast<double (*)(int32_t)>(dlsym(library, "ead"));
  ASSERT_NE(ead, nullptr);

  // Waits until ead(0) answers want, writing frame (when given) before each
  // call; any answer but want or allowed fails. Gives the seconds it took.
  auto awaitValue = [&](const std::string& frame, double want, double allowed) {
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(30);
    for (;;) {
      if (!frame.empty()) {
        EXPECT_TRUE(port.pty.Write(frame));
      }
      const double value = ead(0);
      if (value == want) return std::chrono::duration<double>(Clock::now() - start).count();
      EXPECT_EQ(value, allowed) << "ead(0) answered a value no whole frame carries";
      if (value != allowed || Clock::now() > deadline) return -1.0;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  };
  ASSERT_GE(awaitValue(before, 12.5, 0.0), 0.0) << "the first frame was never decoded";

  // Half of a frame is read into the twin's buffer; then the hang-up.
  ASSERT_TRUE(port.pty.Write(cutOff.substr(0, 8)));
  ASSERT_GE(awaitValue("", 12.5, 12.5), 0.0);
  port.pty.CloseMaster();
  port.pty.CloseSlave();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ead(0), 12.5) << "the readings moved while the port was gone";

  // The adapter comes back as another pty behind the same path, whose first
  // bytes are the rest of the cut frame.
  port.pty = PtyPair();
  ASSERT_TRUE(port.pty.Opened()) << port.pty.Error();
  ASSERT_EQ(symlink(port.pty.SlavePath().c_str(), "port-under-test.new"), 0);
  ASSERT_EQ(rename("port-under-test.new", "port-under-test"), 0);
  ASSERT_TRUE(port.pty.Write(cutOff.substr(8)));
  const double seconds = awaitValue(after, -33.3, 12.5);
  EXPECT_GE(seconds, 0.0) << "the twin never read the new pty behind " << port.folder << "/port-under-test";
  EXPECT_LT(seconds, 5.0) << "the new values came after " << seconds << " s";
  RecordProperty("seconds_to_new_values", std::to_string(seconds));
  dlclose(library);
}

}  // namespace
