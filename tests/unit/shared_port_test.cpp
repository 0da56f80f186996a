// Two deliverables on one port in one process, natively, where the open of
// a port is exclusive (Wine does not refuse a second open of a serial port,
// so this cannot be shown on the DLLs). The first holds the port and keeps
// reading; the second runs without port and takes it up once the first lets
// go, by the reopen it tries about once a second. Both are built from the driver's code like any deliverable
// (SHARED_PORT_FIRST and SHARED_PORT_SECOND), with a port name that is a
// path relative to the working folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "port_under_test.h"

namespace {

using Ead = double (*)(int32_t);

// A loaded deliverable: dlopen with its own copy of the driver's state.
struct Loaded {
  void* library = nullptr;
  Ead ead = nullptr;
  explicit Loaded(const char* path) {
    library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) ead = reinterpret_cast<Ead>(dlsym(library, "ead"));
  }
  ~Loaded() { Unload(); }
  void Unload() {
    if (library != nullptr) dlclose(library);
    library = nullptr;
  }
};

class SharedPort : public ::testing::Test {
 protected:
  PortUnderTest port;

  void SetUp() override { ASSERT_NO_FATAL_FAILURE(port.Open("shared-port")); }
  void TearDown() override { port.Close(); }

  // Writes bytes as the instrument and waits until all of them are queued.
  void Send(const std::string& bytes) {
    ASSERT_TRUE(port.pty.Write(bytes));
    ASSERT_TRUE(port.pty.WaitQueued(bytes.size())) << "the pty did not queue " << bytes.size() << " bytes";
  }
  int Queued() const { return port.pty.Queued(); }
  // Descriptors of this process open on the pty's slave, the test's own
  // included.
  int Descriptors() const {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) return -1;
    while (dirent* fd = readdir(fds)) {
      char target[256];
      const std::string link = std::string("/proc/self/fd/") + fd->d_name;
      const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
      if (n > 0 && port.pty.SlavePath() == std::string(target, static_cast<size_t>(n))) ++count;
    }
    closedir(fds);
    return count;
  }
};

TEST_F(SharedPort, TheSecondRunsWithoutPortTheFirstKeepsReadingAndTheSecondTakesItUpOnceLetGo) {
  Loaded first(SHARED_PORT_FIRST);
  ASSERT_NE(first.ead, nullptr) << dlerror();
  ASSERT_EQ(Descriptors(), 2) << "the first deliverable did not open the port";
  Loaded second(SHARED_PORT_SECOND);
  ASSERT_NE(second.ead, nullptr) << dlerror();
  EXPECT_EQ(Descriptors(), 2) << "the second deliverable holds the port as well";

  const std::string frame = "x00000000200030\r";  // T1 30, T2 20
  Send(frame);
  EXPECT_EQ(second.ead(0), 0.0) << "the second deliverable read the held port";
  EXPECT_EQ(Queued(), static_cast<int>(frame.size())) << "the second deliverable took bytes from the held port";
  EXPECT_EQ(first.ead(0), 30.0) << "the first deliverable stopped reading";
  EXPECT_EQ(first.ead(1), 20.0);
  EXPECT_EQ(Queued(), 0);

  first.Unload();
  EXPECT_EQ(Descriptors(), 1) << "the port stayed open after the first deliverable was unloaded";
  // The second's calls start an open about once a second; one of them
  // finds the port free.
  const auto start = std::chrono::steady_clock::now();
  while (Descriptors() < 2) {
    ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20))
        << "the second deliverable never opened the port the first let go";
    EXPECT_EQ(second.ead(0), 0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A new stream: what comes before its first carriage return is the end
  // of a frame and is dropped, the next frame is decoded.
  Send("000300031\rx00000000210031\r");  // the tail T1 31, T2 30; then T1 31, T2 21
  EXPECT_EQ(second.ead(1), 21.0) << "the second deliverable did not read the port it took up";
  EXPECT_EQ(second.ead(0), 31.0);
  EXPECT_EQ(Queued(), 0);
}

}  // namespace
