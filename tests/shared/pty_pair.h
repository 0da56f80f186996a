#pragma once
// A pseudo-terminal standing in for a serial line: the test plays the
// instrument on the master end, the code under test opens the slave by its
// path. The line starts raw, as a serial port's bytes arrive (nothing
// translated, nothing echoed), and neither end is inherited by the programs
// a test starts, so that closing the master is a hang-up no child holds off.
#include <cstddef>
#include <string>

class PtyPair {
 public:
  // Opens the pair; Opened() says whether it could, Error() why not.
  PtyPair();
  ~PtyPair();  // closes the ends still open, the slave first
  PtyPair(PtyPair&& other) noexcept;
  PtyPair& operator=(PtyPair&& other) noexcept;
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Opened() const { return !slavePath_.empty(); }
  const std::string& Error() const { return error_; }

  int Master() const { return master_; }
  // The test's own descriptor of the slave: held open, it keeps what was
  // written queued and the line's settings in place whoever opens and
  // closes the slave meanwhile.
  int Slave() const { return slave_; }
  // The slave's device path, /dev/pts/N.
  const std::string& SlavePath() const { return slavePath_; }

  // Closes the instrument's end, as when a cable is pulled: whoever holds
  // the slave sees a hang-up.
  void CloseMaster();
  void CloseSlave();

  // Writes all of bytes on the master, as the instrument, waiting for room
  // when the master does not block; false on an error (errno tells).
  bool Write(const std::string& bytes);
  // Bytes waiting in the slave's input queue, unread by anyone; -1 without
  // the slave. Bytes just written may still be on their way there.
  int Queued() const;
  // Waits until at least count bytes wait in the slave's queue; false when
  // they do not within 10 s.
  bool WaitQueued(size_t count) const;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  std::string error_;
};
