#pragma once
// Which instrument sent a frame, for the drivers that look for their own
// instrument's port and for the probe: one rule for both. Stricter than what
// the decoders accept (they decode anything): a frame is an instrument's only
// when it is exactly the instrument's 15 characters and carriage return.
//
// Thermometer, by position from 1: 1 a digit, 2 the sign code 0-3, 3 T2's
// unit code 1-2, 4-5 T1's 01-02, 6-7 the decimal flags 0-1, 8-15 digits.
// Light meter: 1-3 digits, 4-5 the unit code 15 or 16, 6-11 zeros, 12-15
// the reading: four digits, or digits around one decimal point. Other lines
// of digits (a scale, a counter, another meter) are neither. A frame that
// would fit both counts for the thermometer (none can today: position 4 is
// the thermometer's 0 and the light meter's 1).
#include <cstddef>

enum class FrameKind { Neither, Thermometer, LightMeter };

constexpr size_t InstrumentFrameLength = 16;  // 15 characters and the carriage return

// bytes: a frame with its carriage return.
FrameKind RecognizeFrame(const unsigned char* bytes, size_t length);

// Frames of one kind in a row, as they arrive on a line opened at any
// moment: what comes before the first carriage return may be the end of a
// frame and is not weighed. Fixed storage, no allocation.
class FrameRun {
 public:
  // Takes one received byte; the kind of the frame it ended, if it ended
  // one (a carriage return), else Neither.
  FrameKind Add(unsigned char byte);
  // Frames of kind in a row up to the last one ended (0 when the last was
  // of another kind).
  unsigned Count(FrameKind kind) const { return kind == kind_ ? count_ : 0; }
  // Whether any whole frame has been weighed.
  bool AnyFrame() const { return frames_ > 0; }
  // Whether any whole frame was neither instrument's.
  bool OtherFrames() const { return others_ > 0; }

 private:
  unsigned char frame_[InstrumentFrameLength] = {};
  size_t length_ = 0;
  bool started_ = false;  // a carriage return has been seen
  bool overlong_ = false;
  FrameKind kind_ = FrameKind::Neither;
  unsigned count_ = 0;
  unsigned frames_ = 0;
  unsigned others_ = 0;
};
