// The probe's command line as parsed, the names it takes a port or a driver
// file to mean, the own-console rule, and the CSV's number and field forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "port_names.h"
#include "value_text.h"

namespace {

// Every ParseCommandLine call gets the same examples: the port and driver file that the error
// texts below put into their hints, as in  probe line COM4  and  probe info thermcom4.dll.
const CommandExamples Examples{"COM4", "thermcom4.dll"};

// With no arguments, or with options alone, the command is find. Each command keeps the names that
// follow it. Options may come before or after the command, written either as "--seconds", "5" or
// as "--seconds=3".
TEST(CommandWords, NothingOrOptionsOnlyIsFindAndEachCommandTakesItsNames) {
  struct Case {
    std::vector<std::string> args;
    std::string command;
    std::vector<std::string> names;  // ports for find and line, drivers for info and watch
    // For line this is read from o.line.seconds and for every other command from o.find.seconds.
    // It is 0 wherever no --seconds is given, so the parser must leave 0 as the default.
    double seconds;
  };
  const Case cases[] = {
      {{}, "find", {}, 0},
      {{"--seconds", "5"}, "find", {}, 5},
      {{"--lang", "fr"}, "find", {}, 0},
      {{"find", "COM3", "COM12", "--seconds=3"}, "find", {"COM3", "COM12"}, 3},
      {{"--lang", "fr", "info", "thermcom4.dll"}, "info", {"thermcom4.dll"}, 0},
      {{"watch", "a.dll", "b.dll", "--lang=en"}, "watch", {"a.dll", "b.dll"}, 0},
      {{"line", "COM4", "--seconds", "10"}, "line", {"COM4"}, 10},
  };
  // ASSERT ends the test at the first case that fails to parse, because the fields of o would mean
  // nothing after that. The parser's error text is printed.
  for (const Case& c : cases) {
    ProbeOptions o;
    std::string error;
    ASSERT_EQ(ParseCommandLine(c.args, Examples, &o, &error), ParseOutcome::Run) << error;
    EXPECT_EQ(o.command, c.command);
    // line holds one port in o.line.port, not a list. It is wrapped in a one-element vector so
    // that every command's names compare in the same form.
    const std::vector<std::string> names =
        c.command == "find" ? o.find.ports : c.command == "line" ? std::vector<std::string>{o.line.port} : o.drivers;
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(c.command == "line" ? o.line.seconds : o.find.seconds, c.seconds);
  }
}

// Help wins wherever it appears: as the command word, as any of the four switch spellings, or
// after other arguments, as in info x.dll /?.
TEST(CommandWords, EveryWayOfAskingForHelpIsHelp) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"help"}, {"/?"}, {"-h"}, {"--help"}, {"-?"}, {"info", "x.dll", "/?"}, {"--lang", "fr", "help"}}) {
    ProbeOptions o;
    std::string error;
    EXPECT_EQ(ParseCommandLine(args, Examples, &o, &error), ParseOutcome::Help) << args[0];
  }
}

// Every case must give ParseOutcome::Error and exactly this text. A name that looks like the wrong
// kind (a driver for line, a port for info or watch) names the command that fits it. A near-miss
// of a command word, including one with a capital letter, is named but nothing runs.
TEST(CommandWords, AWrongCommandForANameSaysWhichFits) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"line", "thermcom4.dll"},
       "thermcom4.dll is a driver file, not a port: to try the driver, type  probe info thermcom4.dll"},
      {{"line", "C:\\kit\\x86\\LUXCOM3.DLL"},
       "C:\\kit\\x86\\LUXCOM3.DLL is a driver file, not a port: to try the driver, type  probe info "
       "C:\\kit\\x86\\LUXCOM3.DLL"},
      {{"info", "COM4"},
       "COM4 is a serial port, not a driver file: to see what arrives on it, type  probe line COM4  or  probe find "
       "COM4"},
      {{"watch", "thermcom4.dll", "\\\\.\\COM12"},
       "\\\\.\\COM12 is a serial port, not a driver file: to see what arrives on it, type  probe line \\\\.\\COM12  "
       "or  probe find \\\\.\\COM12"},
      // A driver with what only watch takes: no guess.
      {{"thermcom4.dll", "--csv"}, "unknown command 'thermcom4.dll': to try this driver, type  probe info thermcom4.dll"},
      // A slip of the keyboard names the command meant and runs nothing:
      // a guessed watch --replace could cost a file.
      {{"wacth", "thermcom4.dll", "--output", "a.csv", "--replace"},
       "unknown command 'wacth': did you mean watch? Nothing was run: type the command again with watch."},
      {{"fnd"}, "unknown command 'fnd': did you mean find? Nothing was run: type the command again with find."},
      {{"Info", "thermcom4.dll"},
       "unknown command 'Info': did you mean info? Nothing was run: type the command again with info."},
      {{"lien", "COM4"}, "unknown command 'lien': did you mean line? Nothing was run: type the command again with line."},
      {{"wtach"}, "unknown command 'wtach': did you mean watch? Nothing was run: type the command again with watch."},
      {{"peek", "x.dll"}, "unknown command 'peek' (see probe help)"},
      {{"list"}, "unknown command 'list' (see probe help)"},
      {{"com4"}, "unknown command 'com4': to see what arrives on this port, type  probe line com4  or  probe find com4"},
      {{"ports"}, "unknown command 'ports' (see probe help)"},
      {{"-v"}, "unknown option '-v' (see probe help)"},
      {{"line"}, "line: give one port, for example  probe line COM4"},
      {{"info"}, "info: give the driver file, for example  probe info thermcom4.dll  (probe find says which one)"},
  };
  for (const Case& c : cases) {
    ProbeOptions o;
    std::string error;
    // The expected text is printed on failure so the failing case can be found.
    EXPECT_EQ(ParseCommandLine(c.args, Examples, &o, &error), ParseOutcome::Error) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// A driver's file as the command (typed, or dropped on probe.exe) is shown
// by info, which changes nothing.
TEST(CommandWords, ADriverGivenAsTheCommandIsShownByInfo) {
  // A driver file given where the command goes, with or without its extension and even with spaces
  // in its name, becomes info on that file.
  const std::vector<std::vector<std::string>> cases = {
      {"thermcom4"},
      {"thermcom4.dll"},
      {"C:\\kit\\x86\\LUXCOM3.DLL", "--wait", "0"},
      {"thermcom1 - Copie.dll"},
      {"thermcom4", "luxcom3.dll", "--wait=1"},
      // The drivers that find their port, with or without the extension.
      {"thermcom"},
      {"LUXCOM", "--wait", "5"},
  };
  for (const std::vector<std::string>& args : cases) {
    ProbeOptions o;
    std::string error;
    ASSERT_EQ(ParseCommandLine(args, Examples, &o, &error), ParseOutcome::Run) << args[0] << ": " << error;
    EXPECT_EQ(o.command, "info") << args[0];
    // The expected drivers are the first argument, plus the second when it does not start with
    // '-'. For example, {"thermcom4", "luxcom3.dll", "--wait=1"} gives two drivers, while
    // {"LUXCOM", "--wait", "5"} gives one. The names are kept as typed, so "thermcom4" stays
    // without ".dll".
    const std::vector<std::string> drivers(args.begin(), args.begin() + (args.size() > 1 && args[1][0] != '-' ? 2 : 1));
    EXPECT_EQ(o.drivers, drivers) << args[0];
  }
}

// LanguageOption looks only at --lang, and the value is matched in any case ("FR"). It returns
// false when the value is unknown or missing. given is true only when a valid value was read.
TEST(CommandWords, TheLanguageOptionChoosesOrIsRefused) {
  struct Case {
    std::vector<std::string> args;
    bool ok, given;
    Language language;
  };
  const Case cases[] = {
      {{"help"}, true, false, Language::English},
      {{"--lang", "fr"}, true, true, Language::French},
      {{"info", "x.dll", "--lang=FR"}, true, true, Language::French},
      {{"--lang", "en"}, true, true, Language::English},
      {{"--lang", "de"}, false, false, Language::English},
      {{"--lang"}, false, false, Language::English},
  };
  for (const Case& c : cases) {
    // These start values let the failing cases show that nothing was written into language or
    // given.
    Language language = Language::English;
    bool given = false;
    std::string error;
    // The last argument is printed on failure to identify the case.
    EXPECT_EQ(LanguageOption(c.args, &language, &given, &error), c.ok) << c.args.back();
    EXPECT_EQ(given, c.given) << c.args.back();
    EXPECT_EQ(language, c.language) << c.args.back();
  }
}

// Only a program alone in its console (started from Explorer) has a window
// that closes with it; one run from a Command Prompt shares the console
// with cmd.exe, and 0 is no console at all.
TEST(CommandWords, OnlyAProgramAloneInItsConsoleOwnsIt) {
  // The count passed in gives a true result only when it is exactly 1; 0 and any count of 2 or
  // more are false.
  EXPECT_FALSE(HasOwnConsole(0));
  EXPECT_TRUE(HasOwnConsole(1));
  EXPECT_FALSE(HasOwnConsole(2));
  EXPECT_FALSE(HasOwnConsole(3));
}

TEST(CommandWords, LooseComPortNamesMeanTheirPort) {
  struct Case {
    const char* given;
    const char* meant;
  };
  const Case cases[] = {
      {"COM4", "COM4"}, {"com4", "COM4"},   {"COM 4", "COM4"},      {"4", "COM4"},        {"com04", "COM4"},
      {"COM4:", "COM4"}, {" com 12 ", "COM12"}, {"\\\\.\\COM12", "COM12"}, {"COM255", "COM255"}, {"COM0", ""},
      {"COM256", ""},   {"COM", ""},        {"COM4x", ""},          {"thermcom4.dll", ""}, {"/dev/ttyS3", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ComPortMeant(c.given), c.meant) << c.given;

  // DevicePathMeant completes a bare name or a dev/ name into a full /dev/ path. It returns "" for
  // a name that is already a full path and for a COM name.
  EXPECT_EQ(DevicePathMeant("ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(DevicePathMeant("dev/ttyACM1"), "/dev/ttyACM1");
  EXPECT_EQ(DevicePathMeant("/dev/ttyUSB0"), "");
  EXPECT_EQ(DevicePathMeant("COM4"), "");

  // These names are all driver files and never ports; the loop below checks the other direction,
  // so the two tests never both accept any name shown here.
  for (const char* driver : {"thermcom4.dll", "LUXCOM1.DLL", "x86\\thermcom4.dll", "build/thermcom2.so"}) {
    EXPECT_TRUE(LooksLikeDriverFile(driver)) << driver;
    EXPECT_FALSE(LooksLikePort(driver)) << driver;
  }
  for (const char* port : {"COM4", "com12:", "COM 4", "\\\\.\\COM12", "/dev/ttyUSB0"}) {
    EXPECT_TRUE(LooksLikePort(port)) << port;
    EXPECT_FALSE(LooksLikeDriverFile(port)) << port;
  }
  EXPECT_FALSE(LooksLikePort("4"));  // a file may be named so
}

TEST(CommandWords, CsvNumbersAndFieldsInTheSpreadsheetsConventions) {
  // FormatValue writes the given decimal separator and no thousands grouping. A whole value has no
  // fractional part, so 1234 gives "1234".
  EXPECT_EQ(FormatValue(-12.3, ","), "-12,3");
  EXPECT_EQ(FormatValue(98.6, "."), "98.6");
  EXPECT_EQ(FormatValue(1234, ","), "1234");
  // The literal is split so that the C is not read as part of the \xB0 hex escape.
  EXPECT_EQ(CsvField("T1 \xC2\xB0" "C", ";"), "T1 \xC2\xB0" "C");
  // A field is quoted only when it holds the given separator or a quote. Any inner quote is
  // doubled, so say "hi" becomes "say ""hi""".
  EXPECT_EQ(CsvField("a;b", ";"), "\"a;b\"");
  EXPECT_EQ(CsvField("a,b", ";"), "a,b");
  EXPECT_EQ(CsvField("a,b", ","), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\"", ","), "\"say \"\"hi\"\"\"");
}

}  // namespace
