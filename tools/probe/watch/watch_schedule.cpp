#include "watch/watch_schedule.h"

#include <algorithm>
#include <cmath>

double WatchSchedule::NextRead(double lastRead) const { return std::min(nextTick_, lastRead + ReadPeriodSeconds); }

bool WatchSchedule::RowDue(double now) {
  if (now < nextTick_) return false;
  // Counted from the start, so that rows keep their pace without drift.
  const double ticks = std::floor((now - start_) / interval_) + 1;
  nextTick_ = start_ + ticks * interval_;
  if (nextTick_ <= now) nextTick_ += interval_;  // rounding
  return true;
}
