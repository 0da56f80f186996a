// The recognizer of the two instruments' frames: the frames the simulator's
// encoder makes (the instruments' own), and the lines that are neither; and
// FrameRun, the same rule over a stream that starts anywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_encoding.h"
#include "frame_recognizer.h"

using namespace std::string_literals;

namespace {

// Passes the string's bytes and its full size, so a NUL kept by an "s" literal is judged as a
// character and does not end the frame early.
FrameKind Recognize(const std::string& frame) {
  return RecognizeFrame(reinterpret_cast<const unsigned char*>(frame.data()), frame.size());
}

// Gives each kind as text, so EXPECT_STREQ failures print words next to the case's description.
// Neither breaks out to the shared return, so any value outside the two instruments also reads
// "neither".
const char* Name(FrameKind kind) {
  switch (kind) {
    case FrameKind::Thermometer: return "thermometer";
    case FrameKind::LightMeter: return "light meter";
    case FrameKind::Neither: break;
  }
  return "neither";
}

// A light-meter frame as the instrument sends it, with any reading field.
std::string LightFrame(const std::string& unit, const std::string& reading) {
  // With a two-character unit and a four-character reading this is 3 + 2 + 6 + 4 + 1 = 16 bytes:
  // "400", the unit at positions 4-5, zeros at 6-11, the reading at 12-15 and the CR at 16. For
  // example, LightFrame("16", "12.5") gives "40016000000012.5\r".
  return "400" + unit + "000000" + reading + "\r";
}

TEST(FrameRecognizer, TakesEveryFrameTheThermometerSends) {
  using frame_encoding::Temperature;
  using frame_encoding::TemperatureUnit;
  // The digit values include both ends of a four-digit field, 0 and 9999, and values of one, three
  // and four digits.
  const int digits[] = {0, 1, 5, 123, 986, 9999};
  int frames = 0;
  for (int t1Digits : digits) {
    for (int t2Digits : digits) {
      // Each two-bit counter covers both temperatures: bit 0 sets T1's sign, unit or tenths flag
      // and bit 1 sets T2's. The four values therefore give every pairing.
      for (int signs = 0; signs < 4; ++signs) {
        for (int units = 0; units < 4; ++units) {
          for (int tenths = 0; tenths < 4; ++tenths) {
            Temperature t1, t2;
            t1.digits = t1Digits;
            t2.digits = t2Digits;
            t1.negative = (signs & 1) != 0;
            t2.negative = (signs & 2) != 0;
            t1.unit = units & 1 ? TemperatureUnit::Fahrenheit : TemperatureUnit::Celsius;
            t2.unit = units & 2 ? TemperatureUnit::Fahrenheit : TemperatureUnit::Celsius;
            t1.tenths = (tenths & 1) != 0;
            t2.tenths = (tenths & 2) != 0;
            const std::string frame = frame_encoding::EncodeThermometerFrame(t1, t2);
            // ASSERT rather than EXPECT, because a frame of the wrong length would be rejected for
            // its length alone and hide what the recognizer makes of its codes.
            ASSERT_EQ(frame.size(), InstrumentFrameLength) << frame;
            EXPECT_EQ(Recognize(frame), FrameKind::Thermometer) << frame;
            ++frames;
          }
        }
      }
    }
  }
  // 6 × 6 digit pairs × 4 × 4 × 4 flag pairings = 2304 frames. This checks that no loop was cut
  // short.
  EXPECT_EQ(frames, 6 * 6 * 4 * 4 * 4);
}

TEST(FrameRecognizer, TakesEveryFrameTheLightMeterSends) {
  using frame_encoding::LightUnit;
  for (int digits : {0, 1, 45, 450, 521, 1234, 9999}) {
    for (LightUnit unit : {LightUnit::Lux, LightUnit::FootCandles}) {
      // 7 readings × 2 units = 14 frames, each of which must be recognized.
      const std::string frame = frame_encoding::EncodeLightFrame(digits, unit);
      ASSERT_EQ(frame.size(), InstrumentFrameLength) << frame;
      EXPECT_EQ(Recognize(frame), FrameKind::LightMeter) << frame;
    }
  }
}

TEST(FrameRecognizer, TellsEachLineItsInstrumentOrNeither) {
  struct Case {
    const char* what;
    std::string frame;
    FrameKind kind;
  };
  // These one-letter aliases keep each case on a single line of the table.
  const FrameKind T = FrameKind::Thermometer;
  const FrameKind L = FrameKind::LightMeter;
  const FrameKind N = FrameKind::Neither;
  // The cases run in groups: the instruments' own frames, light meters with a point in the
  // reading, digit lines of other devices, single codes out of range, wrong lengths, and NUL or CR
  // inside a frame. The last group has first characters that are not digits.
  const Case cases[] = {
      // The instruments' frames, written out.
      {"thermometer: T1 -12 degC, T2 +98.6 degF", "412011009860012\r", T},
      {"thermometer: both negative, both in tenths", "431021100050250\r", T},
      {"thermometer: T2 at 0 in whole degrees (zeros at 6-11, once taken for both)", "401010000001234\r", T},
      {"thermometer: every code at its lowest", "001010000000000\r", T},
      {"thermometer: every code at its highest", "932021199999999\r", T},
      {"light meter in lux", "400150000000521\r", L},
      {"light meter in foot-candles", "400160000001234\r", L},
      {"light meter reading 0", "400150000000000\r", L},
      // A light meter whose reading has a point, at positions 12-15.
      {"light meter 12.5", LightFrame("16", "12.5"), L},
      {"light meter 0.45", LightFrame("15", "0.45"), L},
      {"light meter 1.25", LightFrame("15", "1.25"), L},
      {"light meter 99.9", LightFrame("16", "99.9"), L},
      {"a point first", LightFrame("15", ".450"), N},
      {"a point last", LightFrame("15", "450."), N},
      {"two points", LightFrame("15", "1.2."), N},
      {"two points side by side", LightFrame("15", "1..5"), N},
      {"a comma for a point", LightFrame("15", "12,5"), N},
      {"a blank in the reading", LightFrame("15", " 450"), N},
      {"a sign in the reading", LightFrame("15", "-7.2"), N},
      {"an exponent in the reading", LightFrame("15", "1E3 "), N},
      // Lines of other digits that the probe's former rule (LayoutOf) took for a light meter.
      {"a scale", "000000012345670\r", N},
      {"a scale, another weight", "000000000450000\r", N},
      {"a counter", "000000000012345\r", N},
      {"a counter further on", "000000987654321\r", N},
      {"digits all 9", "999999999999999\r", N},
      {"another meter's unit code 17", LightFrame("17", "1234"), N},
      {"unit code 61", LightFrame("61", "1234"), N},
      {"unit code 05", LightFrame("05", "1234"), N},
      {"a digit in the light meter's zeros", "400160000101234\r", N},
      {"thermometer with position 4 flipped to 1", "412111109860123\r", N},
      {"thermometer with a sign code 4", "442011009860012\r", N},
      {"thermometer with T2's unit code 3", "413011009860012\r", N},
      {"thermometer with T2's unit code 0", "410011009860012\r", N},
      {"thermometer with T1's unit code 03", "412031009860012\r", N},
      {"thermometer with T1's unit code 00", "412001009860012\r", N},
      {"thermometer with a decimal flag 2", "412012009860012\r", N},
      {"thermometer with a point in T1", "41201100986012.\r", N},
      {"thermometer with a blank in T2", "4120110 9860012\r", N},
      // Not 15 characters and a carriage return.
      {"thermometer one short", "41201100986001\r", N},
      {"thermometer one long", "4120110098600123\r", N},
      {"light meter one short", "40016000000123\r", N},
      {"light meter one long", "4001600000012345\r", N},
      {"light meter with CR LF", "400160000001234\r\n", N},
      {"light meter with LF for CR", "400160000001234\n", N},
      {"light meter without its CR", "400160000001234", N},
      {"thermometer without its CR, one more digit", "4120110098600123", N},
      {"empty", "", N},
      {"a lone CR", "\r", N},
      {"the tail of a frame", "0123\r", N},
      // NUL and CR inside.
      {"NUL in the light meter's zeros", "4001600\0"s "0001234\r", N},
      {"NUL in the thermometer's digits", "41201100986\0"s "012\r", N},
      {"NUL for the CR", "400160000001234\0"s, N},
      {"CR inside a light-meter frame", "4001600\r0001234\r", N},
      {"CR inside a thermometer frame", "4120110\r9860012\r", N},
      // Position 1 is a digit: other first characters are neither.
      {"STX first (the benchmarks' frames)", "\x02" "21020101230456\r", N},
      {"STX first, light meter", "\x02" "4016000000" "0123\r", N},
      {"the tests' example thermometer frame", "x21020101230456\r", N},
      {"the tests' example light-meter frame", "LX 16 0000 12.3\r", N},
      {"noise before a light-meter frame", "\x07\xFF" "400150000000450\r", N},
      {"wrong speed", "\xF0\x80\xF8\x1E\x80\xF0\r", N},
      {"high bytes", std::string(15, '\xB0') + "\r", N},
  };
  // Comparing names rather than enum values makes a failure print both kinds as words, together
  // with the case's description.
  for (const Case& c : cases) {
    EXPECT_STREQ(Name(Recognize(c.frame)), Name(c.kind)) << c.what;
  }
}

// RecognizeFrame must judge exactly the bytes it is given. The same buffer gives LightMeter for
// the first frame's length and Thermometer from the second frame's start. The 32 bytes together
// are Neither, since a CR sits inside them, and one byte short is Neither because it loses the CR.
// A null pointer with length 0 is also Neither.
TEST(FrameRecognizer, ReadsNothingOutsideTheLengthGiven) {
  const std::string frame = "400160000001234\r";
  // A frame's bytes in a longer buffer: only the length given counts.
  const std::string buffer = frame + "412011009860012\r";
  const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
  EXPECT_EQ(RecognizeFrame(bytes, InstrumentFrameLength), FrameKind::LightMeter);
  EXPECT_EQ(RecognizeFrame(bytes + InstrumentFrameLength, InstrumentFrameLength), FrameKind::Thermometer);
  EXPECT_EQ(RecognizeFrame(bytes, 2 * InstrumentFrameLength), FrameKind::Neither);
  EXPECT_EQ(RecognizeFrame(bytes, InstrumentFrameLength - 1), FrameKind::Neither);
  EXPECT_EQ(RecognizeFrame(nullptr, 0), FrameKind::Neither);
}

// FrameRun fed a stream byte by byte: the kinds it gave at each carriage
// return, in order.
std::vector<FrameKind> Feed(FrameRun* run, const std::string& bytes) {
  // Only the kind returned at a CR is collected. Every other byte must come back Neither, and the
  // else branch below checks this for each one.
  std::vector<FrameKind> kinds;
  for (char c : bytes) {
    const FrameKind kind = run->Add(static_cast<unsigned char>(c));
    if (c == '\r') kinds.push_back(kind);
    else EXPECT_EQ(kind, FrameKind::Neither) << "a byte that ends no frame";
  }
  return kinds;
}

const std::string Therm = "412011009860012\r";
const std::string Therm2 = "431021100050250\r";
const std::string Lux = "400150000000450\r";
const std::string Point = "400160000012.5\r";  // one short: 12.5 is four characters
const std::string LuxPoint = LightFrame("16", "12.5");
const std::string Noise = "\x07\xFF" "400150000000450\r";

// The bytes up to the first CR are never judged, because reception may begin in the middle of a
// frame. A frame of one kind resets the counts of the others: "\r", Therm, Therm, Lux ends with a
// thermometer count of 0 and a light count of 1. OtherFrames stays true once any Neither line has
// been seen, even after a later frame resets the Neither count to 0, as in "noise resets the
// count".
TEST(FrameRun, CountsFramesOfOneKindInARow) {
  struct Case {
    const char* what;
    std::string stream;
    unsigned thermometer;  // Count of each kind at the end
    unsigned lightMeter;
    unsigned neither;
    bool anyFrame;
    bool otherFrames;
  };
  const Case cases[] = {
      {"nothing", "", 0, 0, 0, false, false},
      {"bytes without a carriage return", "4120110098", 0, 0, 0, false, false},
      {"a whole frame first is not weighed: it may be a frame's end", Therm, 0, 0, 0, false, false},
      {"a tail, then one frame", "0012\r" + Therm, 1, 0, 0, true, false},
      {"a CR first, then one frame", "\r" + Therm, 1, 0, 0, true, false},
      {"three thermometer frames in a row", "12\r" + Therm + Therm2 + Therm, 3, 0, 0, true, false},
      {"the first of four whole frames is not weighed", Therm + Therm + Therm + Therm, 3, 0, 0, true, false},
      {"three light-meter frames, one with a point", "\r" + Lux + LuxPoint + Lux, 0, 3, 0, true, false},
      {"a light-meter frame resets the thermometer's count", "\r" + Therm + Therm + Lux, 0, 1, 0, true, false},
      {"a thermometer frame resets the light meter's", "\r" + Lux + Lux + Lux + Therm, 1, 0, 0, true, false},
      {"noise resets the count", "\r" + Therm + Therm + Noise + Therm, 1, 0, 0, true, true},
      {"noise last", "\r" + Therm + Therm + Noise, 0, 0, 1, true, true},
      {"an empty line is a frame of neither", "\r" + Lux + "\r", 0, 0, 1, true, true},
      {"a scale's lines are neither", "\r000000012345670\r000000012345680\r", 0, 0, 2, true, true},
      {"a line one short", "\r" + Point, 0, 0, 1, true, true},
      {"a line one long", "\r5" + Therm, 0, 0, 1, true, true},
      {"an overlong line is neither, its last 16 bytes a frame",
       "\r" + std::string(100, '0') + Therm, 0, 0, 1, true, true},
      {"an overlong line, then frames", "\r" + std::string(40, '7') + "\r" + Lux + Lux, 0, 2, 0, true, true},
      {"a frame run on into the next (its CR lost)", "\r" + Therm.substr(0, 15) + Therm, 0, 0, 1, true, true},
      {"NUL inside", "\r4001600\0"s "0001234\r", 0, 0, 1, true, true},
      {"CR LF: each frame one long", "\r\n" + Lux + "\n" + Lux + "\n" + Lux, 0, 0, 3, true, true},
  };
  // A fresh FrameRun for each case, so counts and flags never carry over from the previous stream.
  for (const Case& c : cases) {
    FrameRun run;
    Feed(&run, c.stream);
    EXPECT_EQ(run.Count(FrameKind::Thermometer), c.thermometer) << c.what;
    EXPECT_EQ(run.Count(FrameKind::LightMeter), c.lightMeter) << c.what;
    EXPECT_EQ(run.Count(FrameKind::Neither), c.neither) << c.what;
    EXPECT_EQ(run.AnyFrame(), c.anyFrame) << c.what;
    EXPECT_EQ(run.OtherFrames(), c.otherFrames) << c.what;
  }
}

// Once the first CR has primed the run, each line must end in exactly one kind, the same as
// RecognizeFrame gives for those bytes. This includes lines longer than a frame, such as 17 zeros
// and a CR, which must be judged as whole lines and not only by their tail.
TEST(FrameRun, GivesEachLineTheKindRecognizeFrameGivesIt) {
  // After the first CR, each line through FrameRun is what RecognizeFrame
  // makes of the same bytes.
  const std::vector<std::string> lines = {Therm, Lux, LuxPoint, Noise, "\r", "0123\r", Point, "5" + Therm,
                                          std::string(17, '0') + "\r", "000000012345670\r",
                                          "4001600\0"s "0001234\r", Therm2};
  FrameRun run;
  Feed(&run, "\r");
  for (const std::string& line : lines) {
    const std::vector<FrameKind> kinds = Feed(&run, line);
    ASSERT_EQ(kinds.size(), 1u) << line;
    EXPECT_EQ(kinds[0], Recognize(line)) << line;
  }
}

TEST(FrameRun, TellsTheKindOfEachFrameAsItEnds) {
  FrameRun run;
  // A Lux frame at the very start is the unjudged lead-in. Its CR returns Neither and AnyFrame
  // stays false.
  EXPECT_EQ(Feed(&run, Lux), std::vector<FrameKind>{FrameKind::Neither});  // not weighed
  EXPECT_FALSE(run.AnyFrame());
  EXPECT_EQ(Feed(&run, Therm + Lux + Noise),
            (std::vector<FrameKind>{FrameKind::Thermometer, FrameKind::LightMeter, FrameKind::Neither}));
  // A frame arriving a byte at a time across calls, as a driver's drains
  // bring it.
  Feed(&run, Therm.substr(0, 7));
  // The first seven bytes were fed in the previous call and returned no kinds, so the run must
  // keep a partial line between calls. The count is 1 because the Noise line just before had reset
  // it.
  EXPECT_EQ(Feed(&run, Therm.substr(7)), std::vector<FrameKind>{FrameKind::Thermometer});
  EXPECT_EQ(run.Count(FrameKind::Thermometer), 1u);
}

}  // namespace
