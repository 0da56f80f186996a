// What find makes of the frames a port brought, and the ports that drivers'
// file names say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/driver_files.h"
#include "find/line_content.h"

namespace {

const std::string Thermometer = "412011109860123\r";
const std::string ThermometerFahrenheit = "431021000050250\r";
const std::string Lux = "400150000000450\r";
const std::string FootCandles = "400160000001234\r";
// A thermometer frame with one bit flipped at position 4: '0' became '1',
// which takes it outside the thermometer's codes but keeps it digits.
const std::string ThermometerFlipped = "412111109860123\r";
// A light-meter frame whose positions 2 to 7 happen to hold thermometer codes.
const std::string LuxLikeThermometer = "401010000000450\r";
const std::string Tail = "0123\r";               // the end of a frame under way at the open
const std::string WrongSpeed = "\xF0\x80\xF8\x1E\x80\xF0\r";
const std::string Noisy = "\x07\xFF" "400150000000450\r";

TEST(LineContent, TellsTheInstrumentsApartFromTheirFrames) {
  struct Case {
    const char* what;
    std::vector<std::string> frames;
    bool held;
    LineContent content;
    int weighed;
    int damaged;
  };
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
      {"light meter, one frame that fits both", {Lux, LuxLikeThermometer, Lux}, false, LineContent::LightMeter, 3,
       0},
      {"thermometer with a flipped bit", {Thermometer, ThermometerFlipped, Thermometer}, false,
       LineContent::Thermometer, 3, 1},
      {"thermometer with a noisy frame", {Thermometer, Noisy, Thermometer}, false, LineContent::Thermometer, 3, 1},
      {"light meter with a noisy frame", {Lux, Noisy, Lux}, false, LineContent::LightMeter, 3, 1},
      {"as many of each: the thermometer's codes weigh more", {ThermometerFlipped, Thermometer}, false,
       LineContent::Thermometer, 2, 1},
      {"wrong speed", {WrongSpeed, WrongSpeed, WrongSpeed}, false, LineContent::Unfit, 2, 2},
      {"more noise than frames", {Thermometer, Noisy, WrongSpeed}, false, LineContent::Unfit, 3, 2},
      {"as much noise as frames", {Tail, Lux, WrongSpeed}, false, LineContent::Unfit, 2, 1},
  };
  for (const Case& c : cases) {
    const LineVerdict verdict = ClassifyLine(c.frames, c.held);
    EXPECT_EQ(verdict.content, c.content) << c.what;
    EXPECT_EQ(verdict.frames, c.weighed) << c.what;
    EXPECT_EQ(verdict.damaged, c.damaged) << c.what;
  }
}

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
      {"thermcom.dll", false, Instrument::Thermometer, 0},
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
    if (!says || !c.says) continue;
    EXPECT_EQ(instrument, c.instrument) << c.path;
    EXPECT_EQ(port, c.port) << c.path;
  }
}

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
