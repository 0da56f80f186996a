/*
 * Implements PtyPair over openpty. The constructor opens both ends, marks them close-on-exec and
 * puts the slave in raw mode; if openpty fails, both descriptors stay -1 and Error() holds the
 * reason. Moves hand the descriptors over and leave -1 in the source, so each descriptor is closed
 * exactly once. Write pushes bytes through the master, while Queued and WaitQueued watch the
 * slave's input queue through FIONREAD.
 */
#include "pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

PtyPair::PtyPair() {
  char name[128];
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    error_ = std::string("openpty: ") + std::strerror(errno);
    // Both ends are set to -1 so that the destructor and CloseMaster/CloseSlave close nothing.
    master_ = slave_ = -1;
    return;
  }
  slavePath_ = name;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  termios raw{};
  tcgetattr(slave_, &raw);
  cfmakeraw(&raw);
  // cfmakeraw switches off echo, line editing and character translation on the slave.
  tcsetattr(slave_, TCSANOW, &raw);
}

PtyPair::~PtyPair() {
  CloseSlave();
  CloseMaster();
}

PtyPair::PtyPair(PtyPair&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      slave_(std::exchange(other.slave_, -1)),
      slavePath_(std::move(other.slavePath_)),
      error_(std::move(other.error_)) {}

PtyPair& PtyPair::operator=(PtyPair&& other) noexcept {
  if (this != &other) {
    // Closes this object's own ends before taking over the other's, so no descriptor is left open.
    CloseSlave();
    CloseMaster();
    master_ = std::exchange(other.master_, -1);
    slave_ = std::exchange(other.slave_, -1);
    slavePath_ = std::move(other.slavePath_);
    error_ = std::move(other.error_);
  }
  return *this;
}

void PtyPair::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void PtyPair::CloseSlave() {
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

bool PtyPair::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    // An interrupted or would-block write waits up to 100 ms for room and then retries. The loop
    // ends only when every byte is written or another error occurs.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p = {master_, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int PtyPair::Queued() const {
  int count = 0;
  // Gives -1 when the ioctl fails, as it does once the slave is closed and slave_ is -1.
  return ioctl(slave_, FIONREAD, &count) == 0 ? count : -1;
}

bool PtyPair::WaitQueued(size_t count) const {
  // The pty hands bytes over to the slave's queue asynchronously.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // A failed query (-1) is below any count, even 0, so without the slave the wait runs out its
  // full 10 s and returns false.
  while (Queued() < static_cast<int>(count)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}
