/*
 * Plays the instrument end of a serial line on a pseudo-terminal pair. The test writes into the
 * non-blocking master and reads back there what the DLL side wrote. The slave, kept open here, is
 * where queue counts, settings and unread bytes are read. Waiting for a queue count assumes nobody
 * reads the slave meanwhile.
 */
#include "pty_line.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace wine_tests {

PtyLine::PtyLine() {
  if (!pty_.Opened()) throw std::runtime_error(pty_.Error());
  const int master = pty_.Master();
  // Non-blocking, so TakeWrittenByHost stops once the master is empty and WriteSome returns at
  // once when the pty is full.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  termios settings = Settings();
  // Seven data bits with parity, at 1200, so any later change to 9600 stands out.
  settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS7 | PARENB;
  cfsetispeed(&settings, B1200);
  cfsetospeed(&settings, B1200);
  tcsetattr(pty_.Slave(), TCSANOW, &settings);
}

void PtyLine::Send(const std::string& bytes) {
  // The target adds to what is already queued: with 3 bytes waiting, sending 5 waits for 8.
  const size_t target = Queued() + bytes.size();
  Write(bytes);
  WaitQueued(target);
}

void PtyLine::Write(const std::string& bytes) {
  if (!pty_.Write(bytes)) {
    throw std::runtime_error("writing to the pty master of " + Device() + ": " + std::strerror(errno));
  }
}

size_t PtyLine::WriteSome(const char* bytes, size_t count) {
  const ssize_t n = write(pty_.Master(), bytes, count);
  // Being interrupted or finding the pty full counts as nothing taken, for the caller to retry
  // after WaitRoom.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  if (n < 0) throw std::runtime_error("writing to the pty master of " + Device() + ": " + std::strerror(errno));
  return static_cast<size_t>(n);
}

void PtyLine::WaitRoom(int timeoutMs) {
  pollfd p = {pty_.Master(), POLLOUT, 0};
  // The poll result is ignored; a timeout just returns, and the next WriteSome finds out.
  poll(&p, 1, timeoutMs);
}

std::string PtyLine::LeftUnread() {
  // The carriage return is a marker, and reading up to it consumes the unread bytes, which
  // afterwards no longer count as queued.
  Write("\r");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string unread;
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error(Device() + ": the carriage return written behind what was unread did not come, after " +
                               std::to_string(unread.size()) + " bytes");
    }
    pollfd p = {pty_.Slave(), POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    if (read(pty_.Slave(), &c, 1) != 1) continue;
    if (c == '\r') return unread;
    unread += c;
  }
}

void PtyLine::WaitQueued(size_t count) {
  if (!pty_.WaitQueued(count)) {
    throw std::runtime_error(Device() + ": expected " + std::to_string(count) + " bytes queued, got " +
                             std::to_string(Queued()));
  }
}

size_t PtyLine::Queued() const {
  const int count = pty_.Queued();
  // Negative counts read as 0.
  return count > 0 ? static_cast<size_t>(count) : 0;
}

std::string PtyLine::TakeWrittenByHost() {
  std::string written;
  char buffer[256];
  for (;;) {
    const ssize_t n = read(pty_.Master(), buffer, sizeof buffer);
    // On the non-blocking master, an empty pty ends the loop instead of blocking it.
    if (n <= 0) return written;
    written.append(buffer, static_cast<size_t>(n));
  }
}

bool PtyLine::WaitWrittenByHost(int timeoutMs) {
  if (pty_.Master() < 0) return false;
  pollfd p = {pty_.Master(), POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN) != 0;
}

int PtyLine::OpenElsewhere() const {
  const std::string self = std::to_string(getpid());
  int count = 0;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return -1;
  while (dirent* process = readdir(proc)) {
    const std::string pid = process->d_name;
    // Skips entries that are not processes, and this process, which holds the slave open itself.
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
    const std::string fdDir = "/proc/" + pid + "/fd";
    DIR* fds = opendir(fdDir.c_str());
    if (fds == nullptr) continue;  // gone, or not ours to look at
    while (dirent* fd = readdir(fds)) {
      char target[256];
      const std::string link = fdDir + "/" + fd->d_name;
      const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
      // readlink does not terminate the target, so the comparison uses its length n and requires
      // the whole device path.
      if (n > 0 && Device().compare(0, std::string::npos, target, static_cast<size_t>(n)) == 0) ++count;
    }
    closedir(fds);
  }
  closedir(proc);
  return count;
}

termios PtyLine::Settings() const {
  termios settings{};
  tcgetattr(pty_.Slave(), &settings);
  return settings;
}

bool PtyLine::WaitConfigured(int timeoutMs) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const termios t = Settings();
    // Both conditions must hold: the speed and another process holding the slave. The check comes
    // before the deadline test, so a zero timeout still looks once.
    if (cfgetispeed(&t) == B9600 && OpenElsewhere() > 0) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace wine_tests
