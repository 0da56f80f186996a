// The recognizer of the instruments' frames on any bytes: RecognizeFrame on
// the whole input and on every 16-byte window of it, and FrameRun on the
// input as a stream.
// - Never both instruments for one line: a frame is the thermometer's
//   exactly when the thermometer's rule (a reference written out below
//   position by position) accepts it; the light meter's exactly when the
//   light meter's rule accepts it and the thermometer's does not.
// - Only 15 characters and a carriage return, with no other carriage
//   return and no NUL, are ever an instrument's.
// - FrameRun: each line after the first carriage return is given the kind
//   RecognizeFrame gives that line's bytes (an overlong line included),
//   the piece before it none; a byte other than a carriage return ends no
//   frame; the counts are those of the last run of one kind, never more
//   than the frames weighed, and only the last frame's kind has one.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "frame_recognizer.h"
#include "fuzz_check.h"

namespace {

constexpr unsigned char CarriageReturn = 13;

// Each position's characters, from 1 to 15, as a range of two characters
// ("09" a digit, "00" a zero); "**" any character.
bool Fits(const unsigned char* frame, const char* const* positions) {
  for (size_t i = 0; i < 15; ++i) {
    const char* range = positions[i];
    if (range[0] == '*') continue;
    const unsigned char c = frame[i];
    if (c < static_cast<unsigned char>(range[0]) || c > static_cast<unsigned char>(range[1])) return false;
  }
  return frame[15] == CarriageReturn;
}

bool ThermometerRule(const unsigned char* frame) {
  static const char* const positions[15] = {"09", "03", "12", "00", "12", "01", "01", "09",
                                            "09", "09", "09", "09", "09", "09", "09"};
  return Fits(frame, positions);
}

// The reading, positions 12 to 15: four digits, or three digits and one
// point that is neither first nor last.
bool ReadingRule(const unsigned char* reading) {
  int digits = 0;
  int point = -1;
  for (int i = 0; i < 4; ++i) {
    if (reading[i] >= '0' && reading[i] <= '9') ++digits;
    else if (reading[i] == '.') point = i;
  }
  return digits == 4 || (digits == 3 && point >= 1 && point <= 2);
}

bool LightMeterRule(const unsigned char* frame) {
  static const char* const positions[15] = {"09", "09", "09", "11", "56", "00", "00", "00",
                                            "00", "00", "00", "**", "**", "**", "**"};
  return Fits(frame, positions) && ReadingRule(frame + 11);
}

// Checks RecognizeFrame's answer for one line against both rules.
void CheckLine(const unsigned char* bytes, size_t length, FrameKind kind) {
  if (length != InstrumentFrameLength) {
    FUZZ_CHECK(kind == FrameKind::Neither);
    return;
  }
  const bool thermometer = ThermometerRule(bytes);
  const bool lightMeter = LightMeterRule(bytes);
  FUZZ_CHECK(!(thermometer && lightMeter));  // the two layouts never meet (position 4)
  FUZZ_CHECK((kind == FrameKind::Thermometer) == thermometer);
  FUZZ_CHECK((kind == FrameKind::LightMeter) == (lightMeter && !thermometer));
  if (kind != FrameKind::Neither) {
    FUZZ_CHECK(bytes[length - 1] == CarriageReturn);
    for (size_t i = 0; i + 1 < length; ++i) FUZZ_CHECK(bytes[i] != CarriageReturn && bytes[i] != 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckLine(data, size, RecognizeFrame(data, size));
  for (size_t i = 0; i + InstrumentFrameLength <= size; ++i) {
    CheckLine(data + i, InstrumentFrameLength, RecognizeFrame(data + i, InstrumentFrameLength));
  }

  FrameRun run;
  bool started = false;  // a carriage return has been seen
  size_t lineStart = 0;
  unsigned weighed = 0, others = 0, runLength = 0;
  FrameKind last = FrameKind::Neither;
  for (size_t i = 0; i < size; ++i) {
    const FrameKind kind = run.Add(data[i]);
    if (data[i] != CarriageReturn) {
      FUZZ_CHECK(kind == FrameKind::Neither);
      continue;
    }
    if (!started) {
      FUZZ_CHECK(kind == FrameKind::Neither);  // the piece before the first CR is not weighed
      started = true;
    } else {
      const size_t length = i + 1 - lineStart;
      FUZZ_CHECK(kind == RecognizeFrame(data + lineStart, length));
      CheckLine(data + lineStart, length, kind);
      ++weighed;
      if (kind == FrameKind::Neither) ++others;
      runLength = weighed > 1 && kind == last ? runLength + 1 : 1;
      last = kind;
    }
    lineStart = i + 1;
    FUZZ_CHECK(run.AnyFrame() == (weighed > 0));
    FUZZ_CHECK(run.OtherFrames() == (others > 0));
    for (FrameKind k : {FrameKind::Thermometer, FrameKind::LightMeter, FrameKind::Neither}) {
      const unsigned count = run.Count(k);
      FUZZ_CHECK(count <= weighed);
      FUZZ_CHECK(count == (weighed > 0 && k == last ? runLength : 0));
    }
  }
  return 0;
}
