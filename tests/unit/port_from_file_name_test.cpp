// Which port a driver's file name asks for.
#include <gtest/gtest.h>

#include "port_from_file_name.h"

namespace {

TEST(PortFromFileName, NamesOfTheFamilyWithAPortNumberGiveThatPortAndOthersNone) {
  const struct {
    const char* path;
    const char* family;
    const char* extension;
    unsigned port;
  } cases[] = {
      {"thermcom12.dll", "thermcom", ".dll", 12},
      {"C:\\labo\\pilotes\\thermcom12.dll", "thermcom", ".dll", 12},
      {"Z:/home/labo/thermcom12.dll", "thermcom", ".dll", 12},
      {"\\\\?\\C:\\labo\\thermcom7.dll", "thermcom", ".dll", 7},
      {"LUXCOM9.DLL", "luxcom", ".dll", 9},
      {"LuxCom9.Dll", "luxcom", ".dll", 9},
      {"thermcom1.dll", "thermcom", ".dll", 1},
      {"thermcom2.dll", "thermcom", ".dll", 2},
      {"thermcom10.dll", "thermcom", ".dll", 10},
      {"thermcom255.dll", "thermcom", ".dll", 255},
      {"/usr/lib/drivers/thermcom12.so", "thermcom", ".so", 12},
      // Another name: the built port.
      {"thermcom0.dll", "thermcom", ".dll", 0},
      {"thermcom256.dll", "thermcom", ".dll", 0},
      {"thermcom1000.dll", "thermcom", ".dll", 0},
      {"thermcom99999999999999999999.dll", "thermcom", ".dll", 0},
      {"thermcom02.dll", "thermcom", ".dll", 0},
      {"thermcom012.dll", "thermcom", ".dll", 0},
      {"thermcom.dll", "thermcom", ".dll", 0},
      {"thermo.dll", "thermcom", ".dll", 0},
      {"thermcom2 (copy).dll", "thermcom", ".dll", 0},
      {"thermcom2 - Copie.dll", "thermcom", ".dll", 0},
      {"thermcom+2.dll", "thermcom", ".dll", 0},
      {"thermcom-2.dll", "thermcom", ".dll", 0},
      {"thermcom 2.dll", "thermcom", ".dll", 0},
      {"thermcom2.dll.bak", "thermcom", ".dll", 0},
      {"thermcom2.dl", "thermcom", ".dll", 0},
      {"thermcom2", "thermcom", ".dll", 0},
      {"thermcom12.so", "thermcom", ".dll", 0},
      {"thermcom12.dll", "thermcom", ".so", 0},
      {"xthermcom12.dll", "thermcom", ".dll", 0},
      {"thermcom12.dll\\", "thermcom", ".dll", 0},
      {"thermcom12.dll/", "thermcom", ".dll", 0},
      {"thermcom12.dll\\other.dll", "thermcom", ".dll", 0},
      {"", "thermcom", ".dll", 0},
      // The family is the driver's own: a thermometer renamed luxcom5.dll keeps its port.
      {"luxcom5.dll", "thermcom", ".dll", 0},
      {"thermcom5.dll", "luxcom", ".dll", 0},
      // A row without a family chooses nothing by name.
      {"thermcom5.dll", "", ".dll", 0},
      {"5.dll", "", ".dll", 0},
  };
  // 0 stands for no port chosen by name, the case the comments above call the built port.
  for (const auto& c : cases) {
    EXPECT_EQ(PortFromFileName(c.path, c.family, c.extension), c.port)
        << "\"" << c.path << "\" for family \"" << c.family << "\", extension \"" << c.extension << "\"";
  }
  // A null path is refused like an empty one, giving 0 rather than failing.
  EXPECT_EQ(PortFromFileName(nullptr, "thermcom", ".dll"), 0u);
}

// Exactly the family's name finds its port, whichever file it was copied
// from; a number, a copy's suffix or another family does not.
TEST(FileNameFindsPort, OnlyTheFamilysOwnNameWithoutANumber) {
  // True only for the family's name followed straight by the extension, case ignored, after any
  // folders. A number, a suffix, a trailing extension, a missing extension, another family, an
  // empty family or an empty path all give false.
  const struct {
    const char* path;
    const char* family;
    const char* extension;
    bool finds;
  } cases[] = {
      {"thermcom.dll", "thermcom", ".dll", true},
      {"C:\\labo\\THERMCOM.DLL", "thermcom", ".dll", true},
      {"Z:/labo/LuxCom.dll", "luxcom", ".dll", true},
      {"/usr/lib/drivers/thermcom.so", "thermcom", ".so", true},
      {"thermcom2.dll", "thermcom", ".dll", false},
      {"thermcom0.dll", "thermcom", ".dll", false},
      {"thermcom - Copie.dll", "thermcom", ".dll", false},
      {"thermcom.dll.bak", "thermcom", ".dll", false},
      {"thermcom", "thermcom", ".dll", false},
      {"luxcom.dll", "thermcom", ".dll", false},
      {"thermcom.dll", "luxcom", ".dll", false},
      {"thermcom.dll", "", ".dll", false},
      {"", "thermcom", ".dll", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileNameFindsPort(c.path, c.family, c.extension), c.finds)
        << "\"" << c.path << "\" for family \"" << c.family << "\"";
  }
}

}  // namespace
