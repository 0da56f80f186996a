// The serial unit on its termios platform calls, driven through a real
// pseudo-terminal: the test writes on the master end what an instrument
// would send, the unit opens the slave end as its port.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <string>
#include <thread>

#include "example_frames.h"
#include "pty_pair.h"
#include "serial_platform.h"
#include "test_text.h"
#include "ucommw32.h"

// Every open() of this program passes here (linked with --wrap=open), so a
// test can see which path a port name leads to without opening a device.
namespace {
bool InterceptOpens = false;
std::string LastOpenedPath;
}  // namespace

extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __wrap_open(const char* path, int flags, ...) {
  LastOpenedPath = path;
  if (InterceptOpens) {
    errno = ENOENT;
    return -1;
  }
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  return __real_open(path, flags, mode);
}

namespace {

using Clock = std::chrono::steady_clock;

long MillisecondsSince(Clock::time_point start) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class PosixSerial : public ::testing::Test {
 protected:
  PtyPair pty;  // its slave held open, so the line stays up whatever the unit does
  const int master = pty.Master();
  const int slave = pty.Slave();

  void SetUp() override { ASSERT_TRUE(pty.Opened()) << pty.Error(); }
  void TearDown() override {
    EXPECT_TRUE(MasterReceivesNothing()) << "the unit wrote to the line";
    ClosePort();
    PortName = "Com2:";
  }

  void Open() {
    PortName = pty.SlavePath().c_str();
    PortSettings = "baud=9600 parity=n data=8 stop=1";
    OpenPort();
    ASSERT_NE(PortHandle, NoHandle);
  }
  void Send(const std::string& bytes) { ASSERT_TRUE(pty.Write(bytes)); }
  // Exactly count bytes wait in the slave's input queue.
  bool WaitForQueued(int count) { return pty.WaitQueued(count) && pty.Queued() == count; }
  bool MasterReceivesNothing() {
    pollfd p{master, POLLIN, 0};
    return poll(&p, 1, 100) == 0;
  }
};

TEST_F(PosixSerial, TheLineIsRaw9600EightNoneOneWithoutFlowControl) {
  // Start from what another program may have left on the port.
  termios left{};
  ASSERT_EQ(tcgetattr(slave, &left), 0);
  cfsetispeed(&left, B1200);
  cfsetospeed(&left, B1200);
  left.c_cflag = (left.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CSTOPB | CRTSCTS;
  left.c_iflag |= IXON | IXOFF | IXANY | ICRNL | ISTRIP | INPCK;
  left.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  left.c_oflag |= OPOST;
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &left), 0);

  Open();
  termios line{};
  ASSERT_EQ(tcgetattr(slave, &line), 0);
  EXPECT_EQ(cfgetispeed(&line), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B9600));
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u) << "no parity, 1 stop bit, no hardware flow control";
  EXPECT_NE(line.c_cflag & CREAD, 0u) << "receiver on";
  EXPECT_EQ(line.c_iflag & (IXON | IXOFF | IXANY), 0u) << "no software flow control";
  EXPECT_EQ(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IGNBRK | BRKINT | PARMRK | INPCK), 0u)
      << "every byte passes unchanged";
  EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u) << "no line editing, no echo";
  EXPECT_EQ(line.c_oflag & OPOST, 0u);

  // What raw means for the bytes: CR, 0xB0, flow-control and signal
  // characters and NUL arrive as sent, and nothing is echoed.
  const std::string bytes("\r\xB0\n\x03\x11\x13\x7F\x00\xFF", 9);
  Send(bytes);
  ASSERT_TRUE(WaitForQueued(static_cast<int>(bytes.size())));
  std::string received;
  for (size_t i = 0; i < bytes.size(); ++i) received += static_cast<char>(ReadByte());
  EXPECT_EQ(Show(received), Show(bytes));
}

TEST_F(PosixSerial, BytesWaitingCountsQueuedBytesWithoutConsumingThem) {
  Open();
  EXPECT_EQ(BytesWaiting(), 0);
  // A frame and the start of the next: 20 bytes.
  const std::string bytes = ThermometerExampleFrame + ThermometerExampleFrame.substr(0, 4);
  Send(bytes);
  ASSERT_TRUE(WaitForQueued(20));
  EXPECT_EQ(BytesWaiting(), 20);
  EXPECT_EQ(BytesWaiting(), 20);
  std::string received;
  for (int i = 0; i < 20; ++i) received += static_cast<char>(ReadByte());
  EXPECT_EQ(Show(received), Show(bytes));
  EXPECT_EQ(BytesWaiting(), 0);
}

TEST_F(PosixSerial, ReadByteReturnsAWaitingByteAtOnce) {
  Open();
  Send("A");
  ASSERT_TRUE(WaitForQueued(1));
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(ReadByte(), 'A');
  EXPECT_FALSE(ReadTimedOut);
  EXPECT_LT(MillisecondsSince(start), static_cast<long>(ReadTimeout)) << "waited for a byte that was there";
}

TEST_F(PosixSerial, ReadByteGivesTheTimeoutCharacterALittleAfterReadTimeout) {
  Open();
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(ReadByte(), TimeoutChar);
  const long elapsed = MillisecondsSince(start);
  EXPECT_GE(elapsed, static_cast<long>(ReadTimeout));
  EXPECT_LT(elapsed, 3 * static_cast<long>(ReadTimeout));
}

// The byte is sent 100 ms into the wait. Only a send that lands well
// inside the wait gives a verdict; on a machine too busy for that the
// attempt is made again, for up to a minute.
TEST_F(PosixSerial, ReadByteReturnsAByteThatArrivesDuringItsWait) {
  Open();
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  for (int attempt = 1;; ++attempt) {
    ASSERT_LT(Clock::now(), deadline) << "no send landed inside the wait in " << attempt - 1 << " attempts";
    const Clock::time_point start = Clock::now();
    long sentAfter = -1, sentBy = -1;
    std::thread instrument([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      sentAfter = MillisecondsSince(start);
      if (write(master, "Z", 1) != 1) ADD_FAILURE() << "could not send";
      sentBy = MillisecondsSince(start);
    });
    const unsigned char byte = ReadByte();
    instrument.join();
    if (sentBy >= static_cast<long>(ReadTimeout) / 2) {
      if (byte != 'Z') {
        ASSERT_TRUE(WaitForQueued(1) && ReadByte() == 'Z');
      }
      continue;
    }
    EXPECT_EQ(byte, 'Z') << "sent " << sentAfter << " to " << sentBy << " ms into the wait";
    EXPECT_FALSE(ReadTimedOut);
    return;
  }
}

TEST_F(PosixSerial, TheOpenDoesNotFlushWhatIsAlreadyQueued) {
  Send("56\r");
  ASSERT_TRUE(WaitForQueued(3));
  Open();
  EXPECT_EQ(BytesWaiting(), 3);
}

TEST_F(PosixSerial, ASecondOpenOfTheSameDeviceFails) {
  Open();
  EXPECT_EQ(PlatformOpen(pty.SlavePath().c_str(), PortSettings, ReadTimeout), NoHandle);

  // Nor can another process open it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(PlatformOpen(pty.SlavePath().c_str(), PortSettings, ReadTimeout) == NoHandle ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process opened the port";
}

TEST_F(PosixSerial, APortHeldElsewhereIsNotOpenedAndReadsNothing) {
  const intptr_t other = PlatformOpen(pty.SlavePath().c_str(), "", ReadTimeout);
  ASSERT_NE(other, NoHandle);
  PortName = pty.SlavePath().c_str();
  OpenPort();
  EXPECT_EQ(PortHandle, NoHandle);
  Send("abc");
  ASSERT_TRUE(WaitForQueued(3));
  EXPECT_EQ(BytesWaiting(), 0);
  PlatformClose(other);
}

TEST_F(PosixSerial, AMissingDeviceOrAFileThatIsNoTerminalGivesNoHandle) {
  for (const char* name : {"/dev/no-such-serial-port", "/dev/null", ""}) {
    PortName = name;
    OpenPort();
    EXPECT_EQ(PortHandle, NoHandle) << name;
    EXPECT_EQ(BytesWaiting(), 0) << name;
  }
}

TEST_F(PosixSerial, ComNAndItsDevicePathDesignateTtySNMinus1AndOtherNamesArePaths) {
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"Com1:", "/dev/ttyS0"},   {"Com2:", "/dev/ttyS1"},       {"COM3:", "/dev/ttyS2"},
      {"com12:", "/dev/ttyS11"}, {"Com0:", "Com0:"},            {"Com2:x", "Com2:x"},
      {"ComA:", "ComA:"},        {"/dev/ttyUSB7", "/dev/ttyUSB7"},
      {"\\\\.\\COM12", "/dev/ttyS11"},     {"\\\\.\\COM255", "/dev/ttyS254"},
      {"\\\\.\\nul", "\\\\.\\nul"},
  };
  InterceptOpens = true;
  for (const auto& c : cases) {
    LastOpenedPath.clear();
    EXPECT_EQ(PlatformOpen(c.name, "", ReadTimeout), NoHandle) << c.name;
    EXPECT_EQ(LastOpenedPath, c.path) << c.name;
  }
  InterceptOpens = false;
}

}  // namespace
