// The port and texts chosen at start-up from the row (here the test row:
// built for COM2, texts "Thermomètre de test en Com{port}:" and
// "DLL de test en com{port}:").
#include <gtest/gtest.h>

#include <string>

#include "driver_exports.h"
#include "port_choice.h"

namespace {

TEST(PortChoice, NamesThePortAndWritesItsNumberIntoTheTexts) {
  const struct {
    unsigned port;  // 0: the built port
    const char* name;
    const char* titre;
    const char* detail;
  } cases[] = {
      {0, "Com2:", "Thermom\xE8" "tre de test en Com2:", "DLL de test en com2:"},
      {2, "Com2:", "Thermom\xE8" "tre de test en Com2:", "DLL de test en com2:"},
      {1, "Com1:", "Thermom\xE8" "tre de test en Com1:", "DLL de test en com1:"},
      {9, "Com9:", "Thermom\xE8" "tre de test en Com9:", "DLL de test en com9:"},
      {10, "\\\\.\\COM10", "Thermom\xE8" "tre de test en Com10:", "DLL de test en com10:"},
      {12, "\\\\.\\COM12", "Thermom\xE8" "tre de test en Com12:", "DLL de test en com12:"},
      {255, "\\\\.\\COM255", "Thermom\xE8" "tre de test en Com255:", "DLL de test en com255:"},
  };
  const char* const titreAddress = titre();
  const char* const detailAddress = detail();
  for (const auto& c : cases) {
    ChoosePort(c.port);
    EXPECT_EQ(std::string(ChosenPortName), c.name) << "COM" << c.port;
    EXPECT_EQ(std::string(titre()), c.titre) << "COM" << c.port;
    EXPECT_EQ(std::string(detail()), c.detail) << "COM" << c.port;
    EXPECT_EQ(std::string(stdtitre()), c.titre) << "COM" << c.port;
    // A host may keep the pointer it was given.
    EXPECT_EQ(titre(), titreAddress);
    EXPECT_EQ(detail(), detailAddress);
  }
  ChoosePort(0);
}

// A driver that finds its port opens no name of its own, and its texts say
// so whatever port it will find, at the same addresses.
TEST(PortChoice, FindingNamesNoPortAndTakesTheRowsFindingTexts) {
  const char* const titreAddress = titre();
  ChoosePort(12, true);
  EXPECT_EQ(std::string(ChosenPortName), "");
  EXPECT_EQ(std::string(titre()), "Thermom\xE8" "tre de test, port auto");
  EXPECT_EQ(std::string(detail()), "DLL de test sur le port de son instrument");
  EXPECT_EQ(titre(), titreAddress);
  ChoosePort(0);
}

}  // namespace
