// What find makes of the frames a port brought, and the ports that drivers'
// file names say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/driver_files.h"
#include "find/line_content.h"

namespace {

// Each frame here is fifteen characters followed by a carriage return, the form that ClassifyLine
// weighs.
const std::string Thermometer = "412011109860123\r";
const std::string ThermometerFahrenheit = "431021000050250\r";
const std::string Lux = "400150000000450\r";
const std::string FootCandles = "400160000001234\r";
// A thermometer frame with one bit flipped at position 4: '0' became '1',
// which takes it outside the thermometer's codes: neither instrument's.
const std::string ThermometerFlipped = "412111109860123\r";
// A thermometer frame with T2 at 0 in whole degrees: the light meter's
// zeros at 6-11 (once taken for either), but its unit code 01 is the
// thermometer's.
const std::string ThermometerWithZeros = "401010000000450\r";
// A light meter whose reading has a point.
const std::string LuxWithPoint = "4001500000012.5\r";
// Lines of other digits, which once passed for a light meter's.
const std::string Scale = "000000012345670\r";
// Counter, like Scale, is made of digits only. It must still come out Unfit.
const std::string Counter = "000000000012345\r";
const std::string Tail = "0123\r";               // the end of a frame under way at the open
// These bytes are not digits, but they end in a carriage return, so they arrive as a frame.
const std::string WrongSpeed = "\xF0\x80\xF8\x1E\x80\xF0\r";
// Two stray bytes come before a whole lux frame. Every case that uses this counts it as damaged.
const std::string Noisy = "\x07\xFF" "400150000000450\r";

// ClassifyLine takes the frames split at carriage returns. held says that bytes came after the
// last carriage return. It returns the content, how many frames it weighed and how many of those
// were damaged.
TEST(LineContent, TellsTheInstrumentsApartFromTheirFrames) {
  struct Case {
    const char* what;
    std::vector<std::string> frames;
    bool held;
    LineContent content;
    int weighed;
    int damaged;
  };
  // An unrecognised first frame, whether a tail or damaged, is not weighed: {Tail, Thermometer}
  // weighs 1. If damaged frames are as many as the recognised ones or more, the result is Unfit:
  // {Tail, Lux, WrongSpeed} weighs 2 with 1 damaged. Held bytes with no frame give Unfit, not
  // Silent.
  const Case cases[] = {
      {"nothing", {}, false, LineContent::Silent, 0, 0},
      {"bytes without a carriage return", {}, true, LineContent::Unfit, 0, 0},
      {"only the tail of a frame", {Tail}, false, LineContent::Unfit, 0, 0},
      {"thermometer", {Thermometer, ThermometerFahrenheit}, false, LineContent::Thermometer, 2, 0},
      {"thermometer after a tail, one under way", {Tail, Thermometer, Thermometer}, true, LineContent::Thermometer,
       2, 0},
      {"one whole thermometer frame", {Tail, Thermometer}, false, LineContent::Thermometer, 1, 0},
      {"light meter in lux", {Lux, Lux}, false, LineContent::LightMeter, 2, 0},
      {"light meter in foot-candles after a tail", {Tail, FootCandles, FootCandles}, false,
       LineContent::LightMeter, 2, 0},
      {"light meter, one frame of the thermometer's", {Lux, ThermometerWithZeros, Lux}, false,
       LineContent::LightMeter, 3, 1},
      {"light meter whose reading has a point", {Tail, LuxWithPoint, LuxWithPoint}, false, LineContent::LightMeter,
       2, 0},
      {"thermometer with T2 at 0", {ThermometerWithZeros, ThermometerWithZeros}, false, LineContent::Thermometer,
       2, 0},
      {"thermometer with a flipped bit", {Thermometer, ThermometerFlipped, Thermometer}, false,
       LineContent::Thermometer, 3, 1},
      {"thermometer with a noisy frame", {Thermometer, Noisy, Thermometer}, false, LineContent::Thermometer, 3, 1},
      {"light meter with a noisy frame", {Lux, Noisy, Lux}, false, LineContent::LightMeter, 3, 1},
      {"a damaged frame first is left out, as a tail is", {ThermometerFlipped, Thermometer}, false,
       LineContent::Thermometer, 1, 0},
      {"as many of each instrument's frames: the thermometer", {Tail, Lux, Thermometer}, false,
       LineContent::Thermometer, 2, 1},
      {"a scale", {Scale, Scale, Scale}, false, LineContent::Unfit, 2, 2},
      {"a counter", {Tail, Counter, Counter}, false, LineContent::Unfit, 2, 2},
      {"wrong speed", {WrongSpeed, WrongSpeed, WrongSpeed}, false, LineContent::Unfit, 2, 2},
      {"more noise than frames", {Thermometer, Noisy, WrongSpeed}, false, LineContent::Unfit, 3, 2},
      {"as much noise as frames", {Tail, Lux, WrongSpeed}, false, LineContent::Unfit, 2, 1},
  };
  // All three fields are checked for each case, so a change in which frames are weighed shows up
  // even when the content stays the same.
  for (const Case& c : cases) {
    const LineVerdict verdict = ClassifyLine(c.frames, c.held);
    EXPECT_EQ(verdict.content, c.content) << c.what;
    EXPECT_EQ(verdict.frames, c.weighed) << c.what;
    EXPECT_EQ(verdict.damaged, c.damaged) << c.what;
  }
}

// DriverOfFileName strips any directory part and wants thermcom or luxcom in any case. A port of 1
// to 255 with no leading zero may follow, then exactly one .dll or .so. The family alone gives
// port 0.
TEST(DriverFiles, AFileNameSaysItsInstrumentAndPort) {
  struct Case {
    const char* path;
    bool says;
    Instrument instrument;
    unsigned port;
  };
  const Case cases[] = {
      {"thermcom4.dll", true, Instrument::Thermometer, 4},
      {"LUXCOM12.DLL", true, Instrument::LightMeter, 12},
      {"C:\\kit\\x86\\luxcom4.dll", true, Instrument::LightMeter, 4},
      {"build/native/drivers/thermcom2.so", true, Instrument::Thermometer, 2},
      {"ThermCom255.dll", true, Instrument::Thermometer, 255},
      {"thermcom0.dll", false, Instrument::Thermometer, 0},
      {"thermcom256.dll", false, Instrument::Thermometer, 0},
      {"luxcom1000.dll", false, Instrument::Thermometer, 0},
      {"thermcom04.dll", false, Instrument::Thermometer, 0},
      {"thermcom2 (copy).dll", false, Instrument::Thermometer, 0},
      // The drivers that find their port: the family alone, no port.
      {"thermcom.dll", true, Instrument::Thermometer, 0},
      {"C:\\kit\\x64\\LUXCOM.DLL", true, Instrument::LightMeter, 0},
      {"build/native/drivers/luxcom.so", true, Instrument::LightMeter, 0},
      {"thermcom.dll.dll", false, Instrument::Thermometer, 0},
      {"thermcom .dll", false, Instrument::Thermometer, 0},
      {"thermcom", false, Instrument::Thermometer, 0},
      {"thermo.dll", false, Instrument::Thermometer, 0},
      {"xthermcom2.dll", false, Instrument::Thermometer, 0},
      {"thermcom2", false, Instrument::Thermometer, 0},
      {"thermcom2.", false, Instrument::Thermometer, 0},
      {"thermcom2.dll.bak", false, Instrument::Thermometer, 0},
      {"luxcom4.dll/", false, Instrument::Thermometer, 0},
  };
  for (const Case& c : cases) {
    Instrument instrument = Instrument::Thermometer;
    unsigned port = 0;
    const bool says = DriverOfFileName(c.path, &instrument, &port);
    EXPECT_EQ(says, c.says) << c.path;
    // After a false result, instrument and port are not compared, so the test sets no rule on what
    // they hold then.
    if (!says || !c.says) continue;
    EXPECT_EQ(instrument, c.instrument) << c.path;
    EXPECT_EQ(port, c.port) << c.path;
  }
}

// ComNumber is stricter than ComPortMeant. It accepts only COMn or \\.\COMn in any case, with n
// from 1 to 255 and no leading zero or space. A trailing colon is accepted only without the
// prefix. It returns 0 for any other name.
TEST(DriverFiles, ComPortNamesGiveTheirNumber) {
  struct Case {
    const char* name;
    unsigned number;
  };
  const Case cases[] = {
      {"COM4", 4},  {"com4:", 4},   {"\\\\.\\COM12", 12}, {"\\\\.\\com255", 255}, {"COM0", 0},
      {"COM256", 0}, {"COM04", 0},  {"COM 4", 0},         {"4", 0},               {"\\\\.\\COM12:", 0},
      {"COM4x", 0},  {"/dev/ttyS3", 0}, {"COM", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ComNumber(c.name), c.number) << c.name;
}

}  // namespace
