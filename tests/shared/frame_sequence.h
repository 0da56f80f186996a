#pragma once
// An instrument that sends frame after frame, each frame's values from a
// known sequence, for the tests of several host threads calling at once;
// and the answers such a line justifies: a value of some frame of the
// sequence, or the value before the first frame. The values are chosen so
// that a frame read one place off (a character lost or one too many at its
// front) decodes to none of them.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace frame_sequence {

constexpr unsigned Distinct = 100;  // frames before the sequence repeats

// Frame k of the thermometer: T1 = -(100 + k % 100) °C, T2 = 20 + k % 10 °C.
inline std::string ThermometerFrame(unsigned k) {
  char frame[32];
  std::snprintf(frame, sizeof frame, "x100000%04u%04u\r", 20 + k % 10, 100 + k % Distinct);
  return frame;
}
// Frame k of the light meter: 1000 + k % 100 lux.
inline std::string LightMeterFrame(unsigned k) {
  char frame[32];
  std::snprintf(frame, sizeof frame, "LX 06 0000 %04u\r", 1000 + k % Distinct);
  return frame;
}

// What ead(n) of the thermometer may answer: channels 0 and 1 are T1 and
// T2, 2 and 3 the same times ten; -777 for any other index.
inline std::set<double> ThermometerValues(int n) {
  if (n < 0 || n > 3) return {-777.0};
  std::set<double> values = {0.0};
  const double factor = n >= 2 ? 10.0 : 1.0;
  for (unsigned k = 0; k < Distinct; ++k) {
    values.insert(factor * (n % 2 == 0 ? -(100.0 + k) : 20.0 + k % 10));
  }
  return values;
}
inline std::set<double> LightMeterValues(int n) {
  if (n != 0) return {-777.0};
  std::set<double> values = {0.0};
  for (unsigned k = 0; k < Distinct; ++k) values.insert(1000.0 + k);
  return values;
}

// The names once a frame has been decoded (every frame is in °C, lux).
inline std::string ThermometerName(int n) {
  static const char* const names[] = {"T1", "T2", "T1*10", "T2*10"};
  return n < 0 || n > 3 ? std::string() : std::string(names[n]) + " \xB0" "C";
}
inline std::string LightMeterName(int n) { return n == 0 ? "(lux)" : ""; }

// What each host thread calls, round and round: one plan per thread, calls
// "export.n" separated by commas. Each thread asks pead for another channel
// than the others, so that a cell shared between threads would hand one
// thread another's value; likewise names, asked for with other indexes by
// other threads (a light meter's nea(1) answers the empty name), so that a
// name buffer shared between threads would hand one thread another's name.
inline std::vector<std::string> ThermometerPlans() {
  return {"ead.0,pead.1,nea.0", "stdead.1,pead.0,ea.2,nea.1", "stdead.3,pead.2,nead.1,nea.3",
          "stdea.0,pead.3,ead.2,nead.2"};
}
inline std::vector<std::string> LightMeterPlans() {
  return {"ead.0,pead.1,nea.0", "stdead.0,pead.0,ea.0,nea.1", "stdea.0,pead.1,ead.1,nead.0"};
}

}  // namespace frame_sequence
