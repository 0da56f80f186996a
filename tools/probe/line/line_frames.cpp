/*
 * Cuts incoming bytes into frames, classifies them with the shared recognizer, and works out how
 * many decimals each reading was sent with. It renders one line per frame with what the
 * thermometer and light meter decoders read in it. DescribeFrame runs both decoders over at most
 * FrameCapacity bytes and takes the values they leave in T1, T2, Illuminance and the unit labels.
 * It then picks which reading to print by KindOf. ChannelDecimals keeps, for each driver input,
 * the most decimals seen over one instrument's frames.
 */
#include "line/line_frames.h"

#include <cstdio>

#include "escaped_bytes.h"
#include "frame_reception.h"
#include "lightmeter.h"
#include "messages.h"
#include "thermometer.h"
#include "value_text.h"
#include "windows_1252.h"

namespace {

// Past this many bytes without a carriage return, no frame is coming.
constexpr size_t RunOnLimit = 4 * FrameCapacity;

// ASCII digits only, whatever the locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A reading with at least the decimals it was sent with, and all those it
// needs (a garbled field can give more).
std::string Reading(const char* sign, double value, int sent) {
  const int needed = ShortestDecimals(value);
  // A negative count from ShortestDecimals falls back to %g, with a forced sign when sign is "+".
  if (needed < 0) return LocalNumber(sign[0] == '+' ? "%+g" : "%g", value);
  char format[16];
  // Uses the larger of needed and sent. Example: sign "+", sent 1 and needed 0 give "%+.1f";
  // needed 2 would give "%+.2f".
  std::snprintf(format, sizeof format, "%%%s.%df", sign, needed > sent ? needed : sent);
  return LocalNumber(format, value);
}

// "(lux)" reads better as "lux" after a number.
std::string UnitWord(const char* label) {
  std::string text = label;
  // Strips only a label wrapped in parentheses with something inside; "()" or "lux" stays as it
  // is.
  if (text.size() > 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

std::vector<LineFrame> FrameSplitter::Add(double seconds, const std::string& bytes) {
  std::vector<LineFrame> frames;
  for (char c : bytes) {
    pending_ += c;
    // A frame ends after its terminator, which it keeps, or when RunOnLimit bytes pile up, so
    // noise cannot grow pending_ without bound. Every frame from one call gets this read's time.
    if (static_cast<unsigned char>(c) == FrameTerminator || pending_.size() >= RunOnLimit) {
      frames.push_back({seconds, pending_});
      pending_.clear();
    }
  }
  return frames;
}

std::vector<LineFrame> FrameSplitter::Flush(double seconds) {
  std::vector<LineFrame> frames;
  // Gives at most one frame, and none when nothing is held.
  if (!pending_.empty()) frames.push_back({seconds, pending_});
  pending_.clear();
  return frames;
}

FrameKind KindOf(const std::string& frame) {
  return RecognizeFrame(reinterpret_cast<const unsigned char*>(frame.data()), frame.size());
}

FrameDecimals DecimalsOf(const std::string& frame) {
  // Any flag or point that is absent leaves its count at zero.
  FrameDecimals decimals{0, 0, 0};
  // Zero-based index 6 carries T1's flag and index 5 carries T2's; only '1' means tenths, and any
  // other character means whole.
  if (frame.size() > 6 && frame[6] == '1') decimals.t1 = 1;
  if (frame.size() > 5 && frame[5] == '1') decimals.t2 = 1;
  // The light meter's point is sought at indexes 11 to 14. Example: a point at index 13 with a
  // digit at 14 gives one decimal.
  const size_t point = frame.find('.', 11);
  if (point != std::string::npos && point < 15) {
    // Counting stops at the first non-digit or at index 15, whichever comes first.
    for (size_t i = point + 1; i < frame.size() && i < 15 && IsDigit(frame[i]); ++i) ++decimals.illuminance;
  }
  return decimals;
}

std::vector<int> ChannelDecimals(Instrument instrument, const std::vector<std::string>& frames) {
  const bool thermometer = instrument == Instrument::Thermometer;
  std::vector<int> channels;
  for (const std::string& frame : frames) {
    // Frames of the other instrument, or of neither, do not count.
    if (KindOf(frame) != (thermometer ? FrameKind::Thermometer : FrameKind::LightMeter)) continue;
    const FrameDecimals d = DecimalsOf(frame);
    // Times ten, a reading in tenths is whole.
    const std::vector<int> these = thermometer ? std::vector<int>{d.t1, d.t2, d.t1 > 0 ? d.t1 - 1 : 0,
                                                                  d.t2 > 0 ? d.t2 - 1 : 0}
                                               : std::vector<int>{d.illuminance};
    // The first matching frame sets the channel count: four for the thermometer, one for the light
    // meter.
    if (channels.empty()) channels = these;
    // Each later frame can only raise a channel's decimals.
    for (size_t i = 0; i < these.size(); ++i) channels[i] = channels[i] > these[i] ? channels[i] : these[i];
  }
  return channels;
}

std::string DescribeFrame(const LineFrame& frame) {
  std::string text = LocalNumber("%8.3f", frame.seconds) + "  \"" + EscapeBytes(frame.bytes) + "\"  ";
  const FrameKind kind = KindOf(frame.bytes);
  const bool ended = !frame.bytes.empty() && static_cast<unsigned char>(frame.bytes.back()) == FrameTerminator;
  if (kind == FrameKind::Neither) {
    text += Text(MessageId::FrameNeither);
    // A frame of neither kind that lacks its terminator is described without decoding.
    if (!ended) return text + Text(MessageId::FrameNoEnd);
    // A frame of neither kind that is shorter than ShortestDecodedFrame is also described without
    // decoding.
    if (frame.bytes.size() < ShortestDecodedFrame) return text + Text(MessageId::FrameTooShort);
  }

  // A driver decodes the first FrameCapacity characters it holds.
  const size_t length = frame.bytes.size() < FrameCapacity ? frame.bytes.size() : FrameCapacity;
  const auto* chars = reinterpret_cast<const unsigned char*>(frame.bytes.data());
  // Both decoders run whatever the kind, because the neither case prints both readings.
  DecodeThermometerFrame(chars, length);
  DecodeLightMeterFrame(chars, length);
  // Decimals come from the same truncated bytes the decoders saw.
  const FrameDecimals sent = DecimalsOf(frame.bytes.substr(0, length));
  const std::string thermometer = "T1 " + Reading("+", T1, sent.t1) + " " + Windows1252ToUtf8(T1UnitLabel) +
                                  ", T2 " + Reading("+", T2, sent.t2) + " " + Windows1252ToUtf8(T2UnitLabel);
  const std::string lightMeter = Reading("", Illuminance, sent.illuminance) + " " + UnitWord(UnitLabel);
  switch (kind) {
    case FrameKind::Thermometer: return text + Text(MessageId::FrameThermometer, {thermometer});
    case FrameKind::LightMeter: return text + Text(MessageId::FrameLightMeter, {lightMeter});
    // Neither falls through to print both decoders' readings.
    case FrameKind::Neither: break;
  }
  return text + Text(MessageId::FrameNeitherReadings, {thermometer, lightMeter});
}
