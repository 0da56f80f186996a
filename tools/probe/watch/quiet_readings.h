#pragma once
// Whether a driver's readings have all stayed exactly the same for a span:
// a driver whose line has gone quiet (adapter pulled, instrument off, cable
// out) keeps answering its last values, which look like a measurement.
#include <vector>

// What watch says after this long without any change in a driver's values:
// long enough for a steady bath, short enough for a lesson.
constexpr double QuietReadingsSeconds = 30;

class QuietReadings {
 public:
  enum class Change { None, WentQuiet, MovingAgain };
  explicit QuietReadings(double span) : span_(span) {}
  // The driver's values read at now (seconds, never decreasing): WentQuiet
  // once when they have stayed the same for the span, MovingAgain at the
  // first change after that.
  Change Update(const std::vector<double>& values, double now);
  double Span() const { return span_; }

 private:
  double span_;
  std::vector<double> values_;
  double since_ = 0;
  bool started_ = false;
  bool said_ = false;
};
