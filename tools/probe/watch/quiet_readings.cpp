/*
 * Reports, from readings stamped with a time, when a driver's values have stayed bit-for-bit the
 * same for the span.
 */
#include "watch/quiet_readings.h"

#include <cstring>

namespace {

// The same bits: "exactly the same", NaN included.
bool Same(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

}  // namespace

QuietReadings::Change QuietReadings::Update(const std::vector<double>& values, double now) {
  if (!started_ || !Same(values, values_)) {
    const bool wasQuiet = said_;
    values_ = values;
    since_ = now;
    started_ = true;
    said_ = false;
    // MovingAgain only follows a WentQuiet; a first reading, or a change before the span, gives
    // None.
    return wasQuiet ? Change::MovingAgain : Change::None;
  }
  if (said_ || now - since_ < span_) return Change::None;
  said_ = true;
  return Change::WentQuiet;
}
