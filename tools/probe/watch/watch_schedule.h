#pragma once
// When watch reads the drivers and when it writes a row. A driver answers
// with the oldest frame since its previous read, so the drivers are read at
// least every ReadPeriodSeconds whatever the interval, and a row holds what
// was read at its tick. Rows fall on the ticks start, start + interval, ...;
// ticks that passed while the probe was held up (a paused console, a busy
// PC) are skipped, not written late in a burst.

constexpr double ReadPeriodSeconds = 0.5;

class WatchSchedule {
 public:
  WatchSchedule(double start, double interval) : start_(start), interval_(interval), nextTick_(start) {}
  // When to read next, after a read at lastRead: the next tick, or sooner.
  double NextRead(double lastRead) const;
  // After a read at now: whether a row is due. When it is, the next tick
  // becomes the first one after now.
  bool RowDue(double now);

 private:
  double start_, interval_, nextTick_;
};
