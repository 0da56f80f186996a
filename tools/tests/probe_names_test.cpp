// The native probe on copies of a driver twin: a name that gives no port is
// said with the port the copy opens (from the file itself) and the name
// meant; a driver named without its extension is its library.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tool_process.h"

namespace {

void Copy(const std::string& from, const std::string& to) {
  std::ofstream(to, std::ios::binary) << std::ifstream(from, std::ios::binary).rdbuf();
}

TEST(ProbeNames, AMisnamedCopySaysThePortItOpensAndTheNameMeant) {
  const struct {
    const char* copy;
    std::string warning;
    const char* beside = nullptr;  // another file in its folder
  } cases[] = {
      {"thermcom12.so.so",
       "probe: thermcom12.so.so opens /dev/ttyS1: its name gives no port, so it opens the port it was made for; to open "
       "/dev/ttyS11, rename it thermcom12.so (its name ends in the extension twice, as happens where Windows hides "
       "extensions: in Explorer, type thermcom12 alone)\n"},
      {"thermcom012.so",
       "probe: thermcom012.so opens /dev/ttyS1: its name gives no port, so it opens the port it was made for; to open "
       "/dev/ttyS11, rename it thermcom12.so\n"},
      {"thermcom2.so", ""},
      // A copy named as its original opens the same port: the rule, not
      // the original's name; no thermometer is on a port here.
      {"thermcom2 - Copie.so",
       "probe: thermcom2 - Copie.so opens /dev/ttyS1, as the file it was copied from does: its name gives no port, "
       "so it opens the port it was made for. The number in a driver's name is its port (thermcom12.so opens "
       "/dev/ttyS11), and no instrument of its kind was found on the ports: once its instrument is plugged in and "
       "on, name the copy for that instrument's port.\n",
       "thermcom2.so"},
      // The name meant is another file's: not advised.
      {"thermcom12.so.so",
       "probe: thermcom12.so.so does not open /dev/ttyS11: its name gives no port, so it opens the port it was made "
       "for; thermcom12.so, the name that opens /dev/ttyS11, is already another file's in this folder.\n",
       "THERMCOM12.so"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (c.beside != nullptr) Copy(THERMCOM2_SO, dir / c.beside);
    Copy(THERMCOM2_SO, dir / c.copy);
    const Result r = RunCommand(PROBE, {"info", dir / c.copy, "--wait", "0"});
    EXPECT_EQ(r.exitCode, 0) << c.copy << ": " << r.err;
    EXPECT_NE(r.out.find("driver:        " + dir / c.copy + "\n"), std::string::npos) << r.out;
    // Other warnings (the port's) may follow; this one comes first.
    EXPECT_EQ(r.err.substr(0, c.warning.size()), c.warning) << c.copy;
    if (c.warning.empty()) {
      EXPECT_EQ(r.err.find("gives no port"), std::string::npos) << r.err;
    }
  }
}

TEST(ProbeNames, ADriverNamedWithoutItsExtensionIsItsLibrary) {
  TempDir dir;
  Copy(THERMCOM2_SO, dir / "thermcom2.so");
  const Result r = RunCommand(PROBE, {"info", dir / "thermcom2", "--wait", "0"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("driver:        " + dir / "thermcom2.so" + "\n"), std::string::npos) << r.out;
}

}  // namespace
