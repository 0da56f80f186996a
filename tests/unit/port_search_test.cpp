// A driver that finds its port, through the scripted line's numbered ports:
// which ports it opens and when, which it takes, and which it leaves alone.
// The scripted line runs every work apart on the caller's thread, so a
// call that starts a search returns once every port of that pass has been
// listened to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_line.h"
#include "frame_reception.h"
#include "port_search.h"
#include "recording_device.h"
#include "ucommw32.h"

namespace {

// The recording device stands for a thermometer.
const std::string Own = "401011102340456\r";
const std::string LightMeter = "400150000000450\r";
const std::string Counter = "123456789012345\r";  // digits of neither instrument

class PortSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_line::Reset();
    PortName = "";
    PortSettings = "baud=9600 parity=n data=8 stop=1";
    OpenPort();
    fake_line::ResetReception();
    recording_device::Decoded.clear();
  }
  // Host calls every 500 ms of the clock, for ms.
  static void CallFor(uint32_t ms) {
    const uint32_t end = fake_line::Now() + ms;
    while (fake_line::Now() < end) {
      PollDevice();
      fake_line::SetClock(fake_line::Now() + 500);
    }
  }
  static fake_line::Port& Add(unsigned n, const std::string& frame,
                              OpenFailure failure = OpenFailure::None) {
    fake_line::Port& port = fake_line::AddPort(n);
    port.frame = frame;
    port.openFailure = failure;
    return port;
  }
};

TEST_F(PortSearch, ALoadOpensNothingAndTheFirstReadStartsTheSearch) {
  Add(3, Own);
  EXPECT_EQ(fake_line::Opens, 0) << "the load opened a port";
  EXPECT_EQ(PortHandle, NoHandle);
  PollDevice();
  EXPECT_EQ(fake_line::PortNumbered(3)->opens, 1);
  EXPECT_EQ(PortHandle, fake_line::PortHandleOf(3));
  EXPECT_EQ(FoundPort(), 3u);
}

// Among a light meter, a counter, a silent port, one that another program
// holds and a listed name that leads to no device: the thermometer's port
// is taken and read; every other port is closed, the other devices' at
// their first whole frame.
TEST_F(PortSearch, TakesThePortOfItsOwnInstrumentAndClosesEveryOther) {
  Add(1, LightMeter);
  Add(2, Counter);
  Add(3, "");
  Add(4, Own, OpenFailure::Refused);
  Add(5, Own, OpenFailure::NotFound);
  Add(6, Own);
  PollDevice();
  ASSERT_EQ(FoundPort(), 6u);
  for (unsigned n = 1; n <= 5; ++n) {
    const fake_line::Port& p = *fake_line::PortNumbered(n);
    EXPECT_EQ(p.opens, 1) << "COM" << n;
    EXPECT_FALSE(p.open) << "COM" << n << " left open";
  }
  EXPECT_TRUE(fake_line::PortNumbered(6)->open);
  CallFor(3000);
  ASSERT_FALSE(recording_device::Decoded.empty()) << "nothing read from the port found";
  for (const std::string& frame : recording_device::Decoded) EXPECT_EQ(frame, Own);
}

// Each kind of port, when nothing is found, over two minutes of a host
// calling twice a second: a port that carried the other instrument is never
// opened again, one that carried lines of neither once more; a silent one
// again after pauses that grow; one another program holds again every few
// seconds.
TEST_F(PortSearch, OpensAPortAgainOnlyAsItsLastAnswerAllows) {
  Add(1, LightMeter);
  Add(2, Counter);
  Add(3, "");
  Add(4, Own, OpenFailure::Refused);
  CallFor(120000);
  EXPECT_EQ(FoundPort(), 0u);
  EXPECT_EQ(fake_line::PortNumbered(1)->opens, 1);
  EXPECT_EQ(fake_line::PortNumbered(2)->opens, 2);
  // 2, 4, 8, 16, 32, then 60 s apart after 3 s of listening each.
  EXPECT_GE(fake_line::PortNumbered(3)->opens, 5);
  EXPECT_LE(fake_line::PortNumbered(3)->opens, 7);
  EXPECT_GE(fake_line::PortNumbered(4)->opens, 30);
  EXPECT_LE(fake_line::PortNumbered(4)->opens, 61);
}

// A port that carried another device is listened to again once it has gone
// from the list and come back: it may be the instrument's adapter now.
TEST_F(PortSearch, APortThatWentAndCameBackIsListenedToAgain) {
  fake_line::Port& port = Add(1, LightMeter);
  CallFor(5000);
  ASSERT_EQ(port.opens, 1);
  port.listed = false;
  CallFor(2000);
  port.listed = true;
  port.frame = Own;
  CallFor(2000);
  EXPECT_EQ(port.opens, 2);
  EXPECT_EQ(FoundPort(), 1u);
}

// The instrument's adapter moved to another USB socket: its port goes, a
// new one comes. The driver follows it there, and never to a port that was
// there all along, though that one carries an instrument of the same kind
// (another group's).
TEST_F(PortSearch, FollowsItsInstrumentToAPortThatAppearedAndNoOtherOne) {
  fake_line::Port& own = Add(3, Own);
  fake_line::Port& neighbours = Add(4, "");
  fake_line::Port& moved = Add(7, Own);
  moved.listed = false;
  PollDevice();
  ASSERT_EQ(FoundPort(), 3u);
  CallFor(3000);
  neighbours.frame = Own;  // another group's thermometer switched on

  own.gone = true;
  own.listed = false;
  moved.listed = true;
  recording_device::Decoded.clear();
  CallFor(20000);
  EXPECT_EQ(FoundPort(), 7u);
  EXPECT_EQ(PortHandle, fake_line::PortHandleOf(7));
  EXPECT_FALSE(recording_device::Decoded.empty()) << "nothing read after the move";
  EXPECT_FALSE(neighbours.open);
  EXPECT_LE(neighbours.opens, 1) << "a port that was there all along was listened to after the loss";
}

// Back in the socket it came from, the adapter's port is the driver's own:
// opened again at once, as any driver's port is, without listening first.
TEST_F(PortSearch, ItsOwnPortBackIsOpenedAgainAsItIs) {
  fake_line::Port& own = Add(2, Own);
  PollDevice();
  ASSERT_EQ(FoundPort(), 2u);
  CallFor(2000);
  own.gone = true;
  own.listed = false;
  CallFor(3000);
  own.gone = false;
  own.listed = true;
  recording_device::Decoded.clear();
  CallFor(5000);
  EXPECT_EQ(PortHandle, fake_line::PortHandleOf(2));
  EXPECT_FALSE(recording_device::Decoded.empty());
}

}  // namespace
