// A port that comes and goes, through the scripted line: what the serial
// unit closes, when it opens again, and what reception keeps of the stream
// across it. The scripted line runs the reopen on the caller's thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example_frames.h"
#include "fake_line.h"
#include "frame_reception.h"
#include "recording_device.h"
#include "test_text.h"
#include "ucommw32.h"

namespace {

const std::string& Frame = ThermometerExampleFrame;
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

// Reads that fail while the status query answers: a device that says it is
// not connected is gone at once; a read cut by a line error never counts
// toward a lost port, however long they last; any other failure takes the
// port for gone once reads have failed without a break for
// ReadFailureLimitMs, and a byte read between them starts the count again.
TEST_F(Reconnect, ReadsThatKeepFailingWhileTheStatusAnswers) {
  const struct {
    const char* name;
    ReadResult failure;
    bool byteEverySecond;
    int closedAfterMs;  // -1: never within the run
  } cases[] = {
      {"device not connected", ReadResult::Gone, false, 0},
      {"line errors", ReadResult::LineError, false, -1},
      {"nothing read", ReadResult::Nothing, false, -1},
      {"other failures", ReadResult::Failed, false, static_cast<int>(ReadFailureLimitMs)},
      {"other failures between bytes", ReadResult::Failed, true, -1},
  };
  for (const auto& c : cases) {
    fake_line::StartAsLoaded();
    fake_line::OpenFails = true;
    fake_line::Arrive(Frame);
    fake_line::FailReadsWith(c.failure);
    const uint32_t start = fake_line::Now();
    int closedAt = -1;
    while (fake_line::Now() - start < 10000 && closedAt < 0) {
      if (c.byteEverySecond) {
        fake_line::FailReads(false);
        PollDevice();
        fake_line::FailReadsWith(c.failure);
        fake_line::Arrive(Frame);
      }
      const uint32_t before = fake_line::Now();
      PollDevice();
      EXPECT_LE(fake_line::Now() - before, ReadTimeout + 20u) << c.name << ": a call waited more than a read";
      if (fake_line::Closes > 0) closedAt = static_cast<int>(fake_line::Now() - start);
    }
    if (c.closedAfterMs < 0) {
      EXPECT_EQ(closedAt, -1) << c.name << ": the port was closed";
      EXPECT_EQ(fake_line::Opens, 1) << c.name << ": the port was opened again";
      continue;
    }
    ASSERT_GE(closedAt, 0) << c.name << ": the port was never given up";
    EXPECT_GE(closedAt, c.closedAfterMs) << c.name << ": given up too soon";
    EXPECT_LE(closedAt, c.closedAfterMs + static_cast<int>(ReadTimeout) + 20) << c.name << ": given up late";
    EXPECT_EQ(fake_line::ClosedHandle, 7) << c.name;
    EXPECT_EQ(fake_line::Opens, 2) << c.name << ": not opened again at once";
  }
}

// The open at load runs apart, and the first call that reads the line waits
// for it, once, up to FirstOpenWaitMs from the load, then reads what the
// port had queued as a load's open always did; no later call waits.
TEST_F(Reconnect, TheFirstReadWaitsForTheOpenAtLoadUpToASecond) {
  const struct {
    const char* name;
    uint32_t opensAfterMs;  // UINT32_MAX: not within the first call's wait
    bool decodedAtFirstRead;
  } cases[] = {
      {"an open of 300 ms", 300, true},
      {"an open that outlasts the wait", UINT32_MAX, false},
  };
  for (const auto& c : cases) {
    fake_line::Reset();
    recording_device::Decoded.clear();
    const uint32_t load = fake_line::Now();
    fake_line::DeferApart(true, c.opensAfterMs == UINT32_MAX ? UINT32_MAX : load + c.opensAfterMs);
    OpenPort();
    EXPECT_EQ(fake_line::Opens, 0) << c.name << ": the load opened the port itself";
    fake_line::ResetReception();
    fake_line::Arrive(Frame.substr(7) + Other);
    PollDevice();
    const uint32_t firstDone = fake_line::Now();
    EXPECT_LE(firstDone - load, FirstOpenWaitMs + 20) << c.name;
    EXPECT_EQ(recording_device::Decoded.size(), c.decodedAtFirstRead ? 1u : 0u) << c.name;
    if (!c.decodedAtFirstRead) {
      EXPECT_GE(firstDone - load, FirstOpenWaitMs) << c.name << ": the first read did not wait";
      PollDevice();
      EXPECT_LE(fake_line::Now() - firstDone, 20u) << c.name << ": a second call waited";
      ASSERT_TRUE(fake_line::RunDeferred()) << c.name;
      PollDevice();
    }
    ASSERT_EQ(recording_device::Decoded.size(), 1u) << c.name;
    // Nothing dropped: the first bytes are taken as they come.
    EXPECT_EQ(Show(recording_device::Decoded[0]), Show(Frame.substr(7) + Other.substr(0, 11))) << c.name;
  }
}

// Where no thread could be started at load, the first call that reads the
// line opens the port, as the load would have.
TEST_F(Reconnect, WithoutAThreadAtLoadTheFirstReadOpensThePort) {
  fake_line::Reset();
  recording_device::Decoded.clear();
  fake_line::RefuseApart(true);
  OpenPort();
  fake_line::RefuseApart(false);
  fake_line::ResetReception();
  EXPECT_EQ(fake_line::Opens, 0);
  fake_line::Arrive(Frame.substr(7) + Other);
  PollDevice();
  EXPECT_EQ(fake_line::Opens, 1);
  ASSERT_EQ(recording_device::Decoded.size(), 1u);
  EXPECT_EQ(Show(recording_device::Decoded[0]), Show(Frame.substr(7) + Other.substr(0, 11)));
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
  fake_line::ResetReception();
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
