// Names of driver files that the drivers do not read as a port, and the
// name that was meant; a driver named without its extension.
#include <gtest/gtest.h>

#include <string>

#include "drivers/driver_name_meant.h"

namespace {

TEST(DriverNameMeant, NearMissesGiveTheNameThatOpensThePortMeant) {
  struct Case {
    const char* path;
    const char* extension;
    bool nearMiss;
    Instrument instrument;
    unsigned port;
    const char* name;
    bool extensionTwice;
  };
  const Instrument T = Instrument::Thermometer, L = Instrument::LightMeter;
  const Case cases[] = {
      // Renamed where Windows hides the extension, and copies Windows named.
      {"thermcom12.dll.dll", ".dll", true, T, 12, "thermcom12.dll", true},
      {"C:\\Mes documents\\Élève\\THERMCOM12.DLL.dll", ".dll", true, T, 12, "thermcom12.dll", true},
      {"thermcom1 - Copie.dll", ".dll", true, T, 1, "thermcom1.dll", false},
      {"thermcom1 - Copy (2).dll", ".dll", true, T, 1, "thermcom1.dll", false},
      {"Copie de luxcom3.dll", ".dll", true, L, 3, "luxcom3.dll", false},
      {"luxcom4 (2).dll", ".dll", true, L, 4, "luxcom4.dll", false},
      {"thermcom012.dll", ".dll", true, T, 12, "thermcom12.dll", false},
      {"thermcom 12.dll", ".dll", true, T, 12, "thermcom12.dll", false},
      {"x86/luxcom7.dll.txt", ".dll", true, L, 7, "luxcom7.dll", false},
      {"thermcom12.so", ".dll", true, T, 12, "thermcom12.dll", false},  // a twin's name on Windows
      {"luxcom2.so.so", ".so", true, L, 2, "luxcom2.so", true},
      // Names the drivers read, in any case: no near miss.
      {"thermcom12.dll", ".dll", false, T, 0, "", false},
      {"x64\\LUXCOM4.DLL", ".dll", false, T, 0, "", false},
      {"luxcom255.so", ".so", false, T, 0, "", false},
      // No family with a port number: nothing meant.
      {"thermcom.dll", ".dll", false, T, 0, "", false},
      {"thermcom0.dll", ".dll", false, T, 0, "", false},
      {"thermcom256.dll", ".dll", false, T, 0, "", false},
      {"thermcom99999999999.dll", ".dll", false, T, 0, "", false},
      {"probe.dll", ".dll", false, T, 0, "", false},
      {"thermcom12.dll\\readme.txt", ".dll", false, T, 0, "", false},
  };
  for (const Case& c : cases) {
    DriverNameMeant meant{Instrument::Thermometer, 0, "", false};
    ASSERT_EQ(NearMissOfDriverName(c.path, c.extension, &meant), c.nearMiss) << c.path;
    if (!c.nearMiss) continue;
    EXPECT_EQ(meant.instrument, c.instrument) << c.path;
    EXPECT_EQ(meant.port, c.port) << c.path;
    EXPECT_EQ(meant.name, c.name) << c.path;
    EXPECT_EQ(meant.extensionTwice, c.extensionTwice) << c.path;
  }
}

TEST(DriverNameMeant, ADriverNamedWithoutItsExtensionMeansTheLibrary) {
  const struct {
    const char* given;
    const char* extension;
    const char* file;
  } cases[] = {
      {"thermcom4", ".dll", "thermcom4.dll"},
      {"x86\\luxcom2", ".dll", "x86\\luxcom2.dll"},
      {"Mes documents\\Élève\\thermcom12", ".dll", "Mes documents\\Élève\\thermcom12.dll"},
      {"thermcom4", ".so", "thermcom4.so"},
      {"thermcom4.dll", ".dll", "thermcom4.dll"},
      {"THERMCOM4.DLL", ".dll", "THERMCOM4.DLL"},
      {"thermcom4.", ".dll", "thermcom4."},  // the trailing dot asks for no extension
      {"v1.2\\thermcom4", ".dll", "v1.2\\thermcom4.dll"},
      {"notes.txt", ".dll", "notes.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithDriverExtension(c.given, c.extension), c.file) << c.given;
}

}  // namespace
