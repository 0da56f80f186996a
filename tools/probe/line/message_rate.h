#pragma once
// How often whole messages came on a line, for the summary of `probe line`.
#include <string>

#include "line/line_frames.h"

// A message is whole when the probe saw both its ends: the carriage return
// that ends it, and its start, after the one before it or after a read that
// found the line quiet; or when it ends so and is an instrument's frame. The
// first message after the port opened is most often cut, and does not count
// then.
class WholeMessages {
 public:
  // A read brought nothing; holding: bytes wait without their carriage return.
  void Quiet(bool holding) { startSeen_ = startSeen_ || !holding; }
  void Add(const LineFrame& frame);
  long Count() const { return count_; }
  double First() const { return first_; }  // arrival of the first whole message
  double Last() const { return last_; }

 private:
  bool startSeen_ = false;  // the next message's first byte follows a quiet read or an end
  long count_ = 0;
  double first_ = 0, last_ = 0;
};

// The summary line: every message, the time listened, the whole ones, and
// the rate over the intervals between the first and the last whole message
// with that span, which a run that stops at the Nth message, or long after
// the last, does not distort; no rate below three whole messages.
std::string RateSummary(long messages, double seconds, const WholeMessages& whole, long unfit);
