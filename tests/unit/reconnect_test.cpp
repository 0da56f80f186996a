// A port that comes and goes, through the scripted line: what the serial
// unit closes, when it opens again, and what reception keeps of the stream
// across it. The scripted line runs the reopen on the caller's thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_line.h"
#include "frame_reception.h"
#include "recording_device.h"
#include "test_text.h"
#include "ucommw32.h"

namespace {

const std::string Frame = "x21020101230456\r";
const std::string Other = "y31120000780099\r";

class Reconnect : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_line::StartAsLoaded();
    recording_device::Decoded.clear();
  }
};

// The status query failing means the port is gone and its handle is closed;
// a handle that is no longer an open one is given up without a close, since
// its value may be someone else's by now. Either way the port is opened
// again.
TEST_F(Reconnect, AFailedStatusQueryClosesThePortUnlessTheHandleIsNotOurs) {
  const struct {
    const char* name;
    bool notOurs;
    int closes;
  } cases[] = {{"the device went away", false, 1}, {"the handle is not an open one", true, 0}};
  for (const auto& c : cases) {
    fake_line::StartAsLoaded();
    fake_line::FailQueries(true);
    fake_line::FailQueriesAsNotOurs(c.notOurs);
    fake_line::OpenFails = true;
    PollDevice();
    EXPECT_EQ(fake_line::Closes, c.closes) << c.name;
    EXPECT_EQ(PortHandle, NoHandle) << c.name;
    EXPECT_EQ(fake_line::Opens, 2) << c.name << ": opened again at once";
  }
}

// A read that fails while the status query answers is a line error: the
// port stays open.
TEST_F(Reconnect, AFailedReadIsALineErrorNotALostPort) {
  fake_line::Arrive(Frame);
  fake_line::FailReads(true);
  PollDevice();
  EXPECT_EQ(fake_line::Closes, 0);
  EXPECT_NE(PortHandle, NoHandle);
  EXPECT_EQ(fake_line::Opens, 1);
}

// Without a port, every analog-input call may look for it, but opens start
// no more often than ReopenIntervalMs apart: about once a second, never
// twice within 900 ms.
TEST_F(Reconnect, AMissingPortIsTriedAboutOnceASecond) {
  fake_line::Reset();
  fake_line::OpenFails = true;
  OpenPort();
  const uint32_t start = fake_line::Now();
  std::vector<uint32_t> opens;
  for (uint32_t t = start; t < start + 10000; t += 50) {
    fake_line::SetClock(t);
    const int before = fake_line::Opens;
    PollDevice();
    if (fake_line::Opens != before) opens.push_back(t);
  }
  ASSERT_GE(opens.size(), 9u);
  EXPECT_LE(opens.size(), 11u);
  EXPECT_GE(opens.front() - start, ReopenIntervalMs);
  for (size_t i = 1; i < opens.size(); ++i) {
    EXPECT_GE(opens[i] - opens[i - 1], ReopenIntervalMs);
    EXPECT_LE(opens[i] - opens[i - 1], ReopenIntervalMs + 100);
  }
}

// A port missing at load and plugged in later: the first bytes may be the
// end of a frame that the instrument had begun, so they are dropped up to
// their carriage return; whole frames are decoded from then on.
TEST_F(Reconnect, APortPluggedInAfterTheLoadDropsThePieceOfAFrameItStartsWith) {
  fake_line::Reset();
  fake_line::OpenFails = true;
  OpenPort();
  FrameBuffer.length = 0;
  LastChar = 0;
  SkipToTerminator = false;
  fake_line::OpenFails = false;
  fake_line::SetClock(fake_line::Now() + ReopenIntervalMs);
  fake_line::Arrive(Frame.substr(7) + Other);
  PollDevice();  // opens
  PollDevice();  // reads
  fake_line::Arrive(Frame);
  PollDevice();
  EXPECT_EQ(fake_line::Opens, 2);
  ASSERT_EQ(recording_device::Decoded.size(), 2u);
  EXPECT_EQ(Show(recording_device::Decoded[0]), Show(Other));
  EXPECT_EQ(Show(recording_device::Decoded[1]), Show(Frame));
}

// The port opened at load keeps reception's documented start: the first
// bytes are taken as they come.
TEST_F(Reconnect, ThePortOpenedAtLoadDropsNothing) {
  fake_line::Arrive(Frame.substr(7) + Other);
  PollDevice();
  ASSERT_EQ(recording_device::Decoded.size(), 1u);
  EXPECT_EQ(Show(recording_device::Decoded[0]), Show(Frame.substr(7) + Other.substr(0, 11)));
}

}  // namespace
