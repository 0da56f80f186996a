// A port typed loosely ("COM 4" as two words, "4") given as the command, to
// find or to line: the port meant, as line's own hint gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "port_names.h"

namespace {

std::string ComMeant(const std::string& given) {
  const std::string meant = ComPortMeant(given);
  return meant == given ? "" : meant;
}

const CommandExamples Examples{"COM4", "thermcom4.dll", ComMeant};

TEST(LoosePortNames, APortTypedAsTheCommandGetsThePortMeant) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"COM", "4"}, "unknown command 'COM 4': to see what arrives on COM4, type  probe line COM4  or  probe find COM4"},
      {{"com", "12", "--seconds", "3"},
       "unknown command 'com 12': to see what arrives on COM12, type  probe line COM12  or  probe find COM12"},
      {{"4"}, "unknown command '4': to see what arrives on COM4, type  probe line COM4  or  probe find COM4"},
      {{"COM", "x"}, "unknown command 'COM' (see probe help)"},
      {{"400"}, "unknown command '400' (see probe help)"},
      {{"peek"}, "unknown command 'peek' (see probe help)"},
  };
  for (const auto& c : cases) {
    ProbeOptions o;
    std::string error;
    EXPECT_EQ(ParseCommandLine(c.args, Examples, &o, &error), ParseOutcome::Error) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

TEST(LoosePortNames, ComAndANumberAreOnePortForFindAndLine) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> ports;
  } cases[] = {
      {{"find", "COM", "4"}, {"COM 4"}},
      {{"find", "COM3", "com", "12", "COM", "x"}, {"COM3", "com 12", "COM", "x"}},
      {{"line", "COM", "4", "--seconds", "5"}, {"COM 4"}},
      {{"find", "4", "COM"}, {"4", "COM"}},
  };
  for (const auto& c : cases) {
    ProbeOptions o;
    std::string error;
    ASSERT_EQ(ParseCommandLine(c.args, Examples, &o, &error), ParseOutcome::Run) << error;
    EXPECT_EQ(o.command == "line" ? std::vector<std::string>{o.line.port} : o.find.ports, c.ports) << c.args[1];
  }
}

}  // namespace
