#pragma once
// A pseudo-terminal standing in for a serial line with an instrument on it.
// The instrument writes into the master end; the DLL opens the slave end
// through a COM link. We keep the slave open too, so that what was written
// stays queued and the line settings persist while Wine opens and closes it.
#include <termios.h>

#include <string>

#include "pty_pair.h"

namespace wine_tests {

class PtyLine {
 public:
  // The slave starts at 1200 bits/s, 7 data bits, even parity, so that a
  // configuration by the DLL shows.
  PtyLine();
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  // The slave's device path, /dev/pts/N.
  const std::string& Device() const { return pty_.SlavePath(); }

  // Writes bytes as the instrument and returns once they wait in the
  // slave's input queue, where the DLL's status query sees them. Throws
  // when they do not show within a few seconds.
  void Send(const std::string& bytes);
  // Writes bytes as the instrument, as fast as the pty takes them, without
  // waiting for them to be queued: more than the slave's queue holds can
  // be written while the DLL drains it.
  void Write(const std::string& bytes);
  // Writes as much of bytes as the pty takes now, without waiting; gives
  // how many it took (0 when the slave's buffers are full).
  size_t WriteSome(const char* bytes, size_t count);
  // Waits up to timeoutMs until the pty takes more bytes.
  void WaitRoom(int timeoutMs);
  // Returns once count bytes wait in the slave's queue; throws after a few
  // seconds.
  void WaitQueued(size_t count);
  // Bytes waiting in the slave's input queue, unread by anyone. Bytes just
  // written may still be on their way there: a count below what was
  // written proves nothing, one that reaches it proves they arrived.
  size_t Queued() const;
  // What was written and is still unread, up to the first carriage return:
  // writes a carriage return behind it and reads the slave up to the first
  // one, which, bytes being delivered in order, proves everything before it
  // has arrived. Only while the DLL side does not read. Throws when no
  // carriage return comes within a few seconds.
  std::string LeftUnread();
  // Whatever the DLL side wrote to the line since the last look.
  std::string TakeWrittenByHost();
  // Waits up to timeoutMs for something written by the DLL side; false when
  // nothing came or the instrument's end is closed.
  bool WaitWrittenByHost(int timeoutMs);
  // Open descriptors of the slave in other processes: the Wine processes
  // that hold the port.
  int OpenElsewhere() const;
  // The slave's current settings.
  termios Settings() const;
  // Waits up to timeoutMs until a driver has opened the line and set it to
  // 9600 bits/s (it starts at 1200): a driver opens its port on a thread of
  // its own, the open at load too. False when that does not come.
  bool WaitConfigured(int timeoutMs) const;
  // Closes the instrument's end, as when a cable is pulled: the slave sees
  // a hang-up.
  void Hangup() { pty_.CloseMaster(); }

 private:
  PtyPair pty_;
};

}  // namespace wine_tests
