/*
 * Classifies a received frame as a thermometer's, a light meter's or neither by checking each
 * position against that instrument's pattern. FrameRun takes bytes one at a time, cuts a frame at
 * each carriage return and classifies it with RecognizeFrame. It keeps the length of the current
 * run of one kind, along with totals of frames weighed and of unrecognised frames.
 */
#include "frame_recognizer.h"

#include "frame_reception.h"

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool InRange(unsigned char c, char low, char high) { return c >= low && c <= high; }

bool Digits(const unsigned char* bytes, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (!IsDigit(bytes[i])) return false;
  }
  return true;
}

// Four characters: digits, or digits with one point that has a digit on
// each side (12.5, 0.45).
bool Reading(const unsigned char* field) {
  int points = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (field[i] == '.') {
      // A point in the first or last of the four places lacks a digit on one side, so '.125' and
      // '125.' fail.
      if (i == 0 || i == 3) return false;
      ++points;
    } else if (!IsDigit(field[i])) {
      return false;
    }
  }
  return points <= 1;
}

}  // namespace

FrameKind RecognizeFrame(const unsigned char* bytes, size_t length) {
  if (length != InstrumentFrameLength || bytes[length - 1] != FrameTerminator) return FrameKind::Neither;
  // Positions from 1 in the comments, from 0 in the code.
  const bool thermometer = IsDigit(bytes[0]) && InRange(bytes[1], '0', '3') && InRange(bytes[2], '1', '2') &&
                           bytes[3] == '0' && InRange(bytes[4], '1', '2') && InRange(bytes[5], '0', '1') &&
                           InRange(bytes[6], '0', '1') && Digits(bytes, 7, 15);
  if (thermometer) return FrameKind::Thermometer;
  bool zeros = true;
  for (size_t i = 5; i < 11; ++i) zeros = zeros && bytes[i] == '0';
  const bool lightMeter = Digits(bytes, 0, 3) && bytes[3] == '1' && InRange(bytes[4], '5', '6') && zeros &&
                          Reading(bytes + 11);
  return lightMeter ? FrameKind::LightMeter : FrameKind::Neither;
}

FrameKind FrameRun::Add(unsigned char byte) {
  if (byte != FrameTerminator) {
    if (length_ < InstrumentFrameLength) frame_[length_++] = byte;
    else overlong_ = true;
    return FrameKind::Neither;
  }
  // started_ is read before it is set, so on the first carriage return whole is false and no frame
  // is counted.
  const bool whole = started_;
  started_ = true;
  FrameKind kind = FrameKind::Neither;
  if (whole) {
    // Fifteen stored characters leave length_ at 15, and the carriage return makes 16. A frame
    // that already holds 16 bytes, or that overflowed, counts as Neither without being recognised.
    if (!overlong_ && length_ < InstrumentFrameLength) {
      frame_[length_++] = byte;
      kind = RecognizeFrame(frame_, length_);
    }
    ++frames_;
    if (kind == FrameKind::Neither) ++others_;
    // A frame of another kind restarts the run at 1, so Count reports only the run that ends at
    // the last frame.
    count_ = kind == kind_ ? count_ + 1 : 1;
    kind_ = kind;
  }
  length_ = 0;
  overlong_ = false;
  return kind;
}
