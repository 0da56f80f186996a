// The simulator and the probe run as a user runs them: their usage, their
// refusals, the simulator's frames on a real pseudo-terminal, and the
// probe's errors and answers on the native driver twins.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frame_encoding.h"
#include "project_version.h"
#include "pty_pair.h"
#include "tool_process.h"

namespace {

namespace fe = frame_encoding;

// Reads from fd until `frames` carriage returns have arrived, or for
// GenerousSeconds at most.
std::string ReadFrames(int fd, int frames) {
  std::string bytes;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<long>(GenerousSeconds));
  while (std::count(bytes.begin(), bytes.end(), '\r') < frames && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) == 1 && (p.revents & POLLIN)) {
      char buffer[256];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) bytes.append(buffer, static_cast<size_t>(n));
    }
  }
  return bytes;
}

void MakeRaw(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
}

TEST(CommandLine, HelpPrintsUsageAndVersionTheProjectVersion) {
  for (const std::string& program : {std::string(INSTRUMENT_SIM), std::string(PROBE)}) {
    const Result r = RunCommand(program, {"--help"});
    EXPECT_EQ(r.exitCode, 0) << program;
    EXPECT_FALSE(r.out.empty()) << program;
    EXPECT_EQ(r.err, "");
    const Result v = RunCommand(program, {"--version"});
    const std::string name = program.substr(program.rfind('/') + 1);
    EXPECT_EQ(v.exitCode, 0) << program;
    EXPECT_EQ(v.out, name + " " + PROJECT_VERSION_TEXT + "\n");
    EXPECT_EQ(v.err, "");
  }
}

// The probe's help: the same for every way of asking, the four commands in
// a teacher's order before what only a developer needs, in the user's
// language or the one asked for.
TEST(CommandLine, ProbeHelpForATeacherFirstInTheUsersLanguage) {
  const Result help = RunCommand(PROBE, {"--help"});
  ASSERT_EQ(help.exitCode, 0);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"help"}, {"/?"}, {"-h"}, {"line", "--help"}, {"--lang", "en", "help"}}) {
    const Result r = RunCommand(PROBE, args);
    EXPECT_EQ(r.exitCode, 0) << Describe(args);
    EXPECT_EQ(r.out, help.out) << Describe(args);
    EXPECT_EQ(r.err, "") << Describe(args);
  }
  struct Case {
    std::vector<std::string> environment, args;
    std::vector<std::string> inOrder;  // each after the one before
  };
  const Case cases[] = {
      {{}, {"help"},
       {"probe find", "Example:  probe find\n", "probe info DRIVER", "Example:  probe info thermcom4.so\n",
        "probe watch DRIVER", "Example:  probe watch thermcom4.so", "probe line PORT",
        "Example:  probe line /dev/ttyUSB0\n", "--lang fr|en", "For developers:", "--record FILE",
        "instrument_sim replay", "thermcom2.so", "8 data bits"}},
      {{"LC_ALL=", "LANG=fr_FR.UTF-8"}, {"help"},
       {"probe find", "Exemple :  probe find\n", "probe info PILOTE", "probe watch PILOTE", "probe line PORT",
        "--lang fr|en", "Pour les développeurs :", "--record FICHIER"}},
      {{"LC_ALL=fr_FR.UTF-8"}, {"/?"}, {"probe find", "Exemple :  probe find\n", "Pour les développeurs :"}},
      {{}, {"--lang", "fr", "-h"}, {"Exemple :  probe find\n"}},
      {{"LC_ALL=", "LANG=fr_FR.UTF-8"}, {"--lang=en", "help"}, {"Example:  probe find\n"}},
  };
  for (const Case& c : cases) {
    const Result r = RunWithEnvironment(c.environment, PROBE, c.args);
    EXPECT_EQ(r.exitCode, 0) << Describe(c.args);
    size_t at = 0;
    for (const std::string& part : c.inOrder) {
      const size_t found = r.out.find(part, at);
      ASSERT_NE(found, std::string::npos) << "'" << part << "' not after position " << at << " in:\n" << r.out;
      at = found + part.size();
    }
    // What only a developer needs stays out of the teacher's part.
    const size_t developers = r.out.find("\n\nFor developers:") != std::string::npos
                                  ? r.out.find("\n\nFor developers:")
                                  : r.out.find("\n\nPour les développeurs :");
    ASSERT_NE(developers, std::string::npos) << r.out;
    for (const char* word : {"8N1", "decoder", "record", "instrument_sim", ".so twin", "jumeau"}) {
      EXPECT_EQ(r.out.substr(0, developers).find(word), std::string::npos) << word << " in:\n" << r.out;
    }
  }
}

TEST(CommandLine, BadArgumentsExitNonZeroWithOneLine) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {INSTRUMENT_SIM, {}},
      {INSTRUMENT_SIM, {"kettle"}},
      {INSTRUMENT_SIM, {"thermometer", "--rate", "0"}},
      {INSTRUMENT_SIM, {"thermometer", "--rate", "61"}},
      {INSTRUMENT_SIM, {"thermometer", "--t1", "sine:1:2"}},
      {INSTRUMENT_SIM, {"thermometer", "--t1-unit", "K"}},
      {INSTRUMENT_SIM, {"thermometer", "--lux", "5"}},
      {INSTRUMENT_SIM, {"lightmeter", "--unit", "candela"}},
      {INSTRUMENT_SIM, {"lightmeter", "--split", "0"}},
      {INSTRUMENT_SIM, {"lightmeter", "--count"}},
      {INSTRUMENT_SIM, {"lightmeter", "--bogus"}},
      {INSTRUMENT_SIM, {"lightmeter", "--device", "/nonexistent/tty"}},
      {INSTRUMENT_SIM, {"replay"}},
      {INSTRUMENT_SIM, {"replay", "rec.txt", "--rate", "2"}},
      {PROBE, {"peek", "x.so"}},
      {PROBE, {"--lang", "de", "help"}},
      {PROBE, {"find", "--count", "2"}},
      {PROBE, {"watch", "x.so", "--utc"}},
      {PROBE, {"info"}},
      {PROBE, {"info", "x.so", "--csv"}},
      {PROBE, {"watch", "x.so", "--interval", "0"}},
      {PROBE, {"watch", "x.so", "--count", "-1"}},
      {PROBE, {"watch", "x.so", "--bogus"}},
      {PROBE, {"line"}},
      {PROBE, {"line", "/dev/ttyS0", "/dev/ttyS1"}},
      {PROBE, {"line", "/dev/ttyS0", "--seconds", "0"}},
      {PROBE, {"line", "/dev/ttyS0", "--wait", "1"}},
      {PROBE, {"watch", "x.so", "--record", "rec.txt"}},
  };
  for (const Case& c : cases) {
    const Result r = RunCommand(c.program, c.args);
    const std::string name = std::string(c.program).substr(std::string(c.program).rfind('/') + 1);
    EXPECT_EQ(r.exitCode, 2) << name << Describe(c.args);
    EXPECT_TRUE(OneLine(r.err)) << name << Describe(c.args) << " said: " << r.err;
    EXPECT_EQ(r.err.rfind(name + ": ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "") << name << Describe(c.args);
  }
}

TEST(Simulator, SendsTheEncodedFramesOnItsPseudoTerminal) {
  Simulator sim({"thermometer", "--rate", "20", "--t1", "-12.3", "--t2", "const:98.6", "--t2-unit", "F", "--t1-whole"});
  const std::string slave = sim.ConnectPath();
  ASSERT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;
  const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << slave;
  MakeRaw(fd);
  const std::string bytes = ReadFrames(fd, 3);
  close(fd);
  EXPECT_EQ(sim.Stop(SIGINT), 0);

  const std::string frame = fe::EncodeThermometerFrame(
      fe::QuantizeTemperature(-12.3, false, fe::TemperatureUnit::Celsius).temperature,
      fe::QuantizeTemperature(98.6, true, fe::TemperatureUnit::Fahrenheit).temperature);
  EXPECT_EQ(frame, "412011009860012\r");
  // Whole frames only: what was sent before the reader opened is not queued.
  ASSERT_GE(bytes.size(), 3 * frame.size());
  EXPECT_EQ(bytes.substr(0, 3 * frame.size()), frame + frame + frame);
}

TEST(Simulator, WritesToAGivenDeviceAndLeavesWhenTerminated) {
  PtyPair pty;
  ASSERT_TRUE(pty.Opened()) << pty.Error();
  const std::string name = pty.SlavePath();
  TempDir dir;
  const std::string link = dir / "com1";
  Simulator sim({"lightmeter", "--device", name, "--link", link, "--rate", "20", "--lux", "1234", "--unit", "fc"});
  EXPECT_EQ(sim.ConnectPath(), name);
  char target[64] = "";
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, name.c_str());
  const std::string bytes = ReadFrames(pty.Master(), 2);
  EXPECT_EQ(sim.Stop(SIGTERM), 0);
  struct stat status {};
  EXPECT_NE(lstat(link.c_str(), &status), 0) << "the link is left behind";

  const std::string frame = fe::EncodeLightFrame(1234, fe::LightUnit::FootCandles);
  EXPECT_EQ(frame.substr(3, 2), "16");
  EXPECT_EQ(frame.substr(11), "1234\r");
  ASSERT_GE(bytes.size(), 2 * frame.size());
  EXPECT_EQ(bytes.substr(0, 2 * frame.size()), frame + frame);
}

std::string Target(const std::string& link) {
  char target[256];
  const ssize_t n = readlink(link.c_str(), target, sizeof target);
  return n < 0 ? "(not a link)" : std::string(target, static_cast<size_t>(n));
}

// Names in a folder, sorted: what a refusal may have left behind.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// --link as root could replace a device node, then delete it at exit: what
// is at the path is refused before anything is opened, and left as it was.
TEST(Simulator, LinkRefusesAPathThatIsNotItsOwnAndLeavesIt) {
  TempDir dir;
  const std::string file = dir / "notes.txt", folder = dir / "ports", link = dir / "mine";
  const std::string content("keep\r\n\0\xFF these bytes", 20);
  std::ofstream(file, std::ios::binary) << content;
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::ofstream(folder + "/com1") << "x";
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  const std::string ptmx = dir / "ptmx";
  ASSERT_EQ(symlink("/dev/pts/ptmx", ptmx.c_str()), 0);
  const std::string recording = dir / "rec";
  std::ofstream(recording) << "serial-line-recording 1\n0.1 \"1\"\nend 1 reads 1 bytes\n";
  const std::vector<std::string> before = Names(dir / "");

  PtyPair pty;
  ASSERT_TRUE(pty.Opened()) << pty.Error();
  const std::string device = pty.SlavePath();
  for (const std::string& path : {file, folder, link, ptmx}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"thermometer", "--count", "1", "--link", path},
                                                 std::vector<std::string>{"lightmeter", "--count", "1", "--device", device, "--link", path},
                                                 std::vector<std::string>{"replay", recording, "--link", path}}) {
      const Result r = RunCommand(INSTRUMENT_SIM, args);
      EXPECT_EQ(r.exitCode, 2) << Describe(args);
      EXPECT_TRUE(OneLine(r.err)) << r.err;
      EXPECT_EQ(r.err.rfind("instrument_sim: --link " + path + ": ", 0), 0u) << r.err;
      EXPECT_EQ(r.out, "") << "a line was opened for" << Describe(args);
    }
  }
  EXPECT_EQ(ReadFile(file), content);
  EXPECT_EQ(ReadFile(folder + "/com1"), "x");
  EXPECT_EQ(Target(link), file);
  EXPECT_EQ(Target(ptmx), "/dev/pts/ptmx");
  EXPECT_EQ(Names(dir / ""), before);
}

// A run that was killed leaves its link: the next run replaces it, and at
// exit removes only a link that still leads to its own line.
TEST(Simulator, LinkReplacesAStaleLinkAndRemovesOnlyItsOwn) {
  PtyPair pty;
  ASSERT_TRUE(pty.Opened()) << pty.Error();
  const std::string device = pty.SlavePath();
  struct Case {
    std::vector<std::string> args;
    std::string stale;
  };
  const Case cases[] = {
      {{"thermometer", "--rate", "20"}, "/dev/pts/987654"},
      {{"lightmeter", "--device", device}, device},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string link = dir / "com2";
    ASSERT_EQ(symlink(c.stale.c_str(), link.c_str()), 0);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--link", link});
    Simulator sim(args);
    const std::string connect = sim.ConnectPath();
    ASSERT_FALSE(connect.empty()) << Describe(args) << sim.Errors();
    EXPECT_EQ(Target(link), connect);
    EXPECT_EQ(Names(dir / ""), std::vector<std::string>{"com2"});

    // Another run takes the link over: this one must leave it at exit.
    const std::string other = dir / "other";
    ASSERT_EQ(symlink("/dev/pts/987655", other.c_str()), 0);
    ASSERT_EQ(rename(other.c_str(), link.c_str()), 0);
    EXPECT_EQ(sim.Stop(SIGTERM), 0) << sim.Errors();
    EXPECT_EQ(Target(link), "/dev/pts/987655");
  }
}

TEST(Probe, RefusesWhatIsNotADriverAndSaysWhy) {
  TempDir dir;
  const std::string text = dir / "notes.so";
  std::ofstream(text) << "not a library\n";
  const std::string near = dir / "luxcom7.so";
  std::ofstream(near) << "not a library\n";
  struct Case {
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {dir / "thermcom9.so", "probe: " + (dir / "thermcom9.so") + ": no such file\n"},
      // A name near one that is there (typed where Windows hides extensions).
      {dir / "luxcom7.so.so",
       "probe: " + (dir / "luxcom7.so.so") + ": no such file, but there is " + near + ": did you mean  probe info " +
           near + "?\n"},
      {dir / "luxcom7 - Copie.so",
       "probe: " + (dir / "luxcom7 - Copie.so") + ": no such file, but there is " + near +
           ": did you mean  probe info " + near + "?\n"},
      {text, "probe: " + text + ": cannot be loaded: "},
      {PARTIAL_DRIVER, std::string("probe: ") + PARTIAL_DRIVER +
                           ": not a driver for these instruments: 55 of the 58 functions a driver has are missing: "
                           "nea, ead, nead, sa, "},
  };
  for (const Case& c : cases) {
    const Result r = RunCommand(PROBE, {"info", c.file});
    EXPECT_EQ(r.exitCode, 1) << c.file;
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message);
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Every missing name is given, and none that is there.
  const Result partial = RunCommand(PROBE, {"watch", PARTIAL_DRIVER});
  EXPECT_NE(partial.err.find(", stdeas, stdsas, stdrsas, stdeadouble,"), std::string::npos) << partial.err;
  EXPECT_NE(partial.err.find(", stdnsbdouble and stdrsbdouble\n"), std::string::npos) << partial.err;
  for (const char* present : {" titre,", " detail,", " ea,"}) EXPECT_EQ(partial.err.find(present), std::string::npos);
}

TEST(Probe, InfoGivesTheTextsInUtf8AndTheChannels) {
  struct Case {
    const char* driver;
    std::string expected;
  };
  const Case cases[] = {
      {THERMCOM2_SO,
       "title:         Thermomètre TM906 en Com2:\n"
       "description:   DLL pour thermomètre TM906 en com2:, par Vandrelle, le 25 janvier 2003\n"
       "analog inputs:\n"
       "   0  \"T1 \"             0\n"
       "   1  \"T2 \"             0\n"
       "   2  \"T1*10 \"          0\n"
       "   3  \"T2*10 \"          0\n"},
      {LUXCOM2_SO,
       "title:         luxmètre LX105, com2:\n"
       "description:   DLL pour luxmètre  LX105 en com2:, par Vandrelle, le 22 janvier 2003\n"
       "analog inputs:\n"
       "   0  (no name yet)     0\n"},
  };
  for (const Case& c : cases) {
    // No instrument is connected natively: no waiting for a frame.
    const Result r = RunCommand(PROBE, {"info", c.driver, "--wait", "0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "driver:        " + std::string(c.driver) + "\n" + c.expected);
  }
}

// A twin renamed thermcom.so finds its port: info checks no port before it
// loads, and when nothing came, says that the search takes time. The host's
// own /dev/ttyS0 is refused to it (the shim), so that it finds nothing.
TEST(Probe, InfoOnADriverThatFindsItsPortSaysItsSearchTakesTime) {
  TempDir dir;
  const std::string finding = dir / "thermcom.so";
  std::filesystem::copy_file(THERMCOM2_SO, finding);
  const Result r = RunWithEnvironment(WithPortShim({"PORT_FAULTS_PORT=/dev/ttyS0", "PORT_FAULTS=open 1- fail=2"}),
                                      PROBE, {"info", finding, "--wait", "0.5"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\ntitle:         Thermomètre TM906, port auto\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "probe: nothing came from the instrument within 0.5 s: the names and values shown are those from "
                   "before any reading. thermcom.so finds its instrument's port by itself, which takes about 3 s from "
                   "the first reading: give more time (--wait 10). Is the instrument on and its cable in? (probe find "
                   "says where it is)\n");
}

// The driver's port opens slowly, as a Bluetooth port whose device is away
// can: the check before loading gives up after its time and says that the
// driver reads nothing until the port answers; its own open, returning late, lets the port go at
// once, and the driver, whose open is as slow, reads the thermometer. When
// the probe's late open still holds the port as the driver's returns (here
// made sure by a slow close), the driver finds it busy and takes it on a
// later reconnect: info waits for the first frame as long as that takes.
TEST(Probe, InfoOnASlowPortSaysTheDriverWaitsForItAndTheDriverStillGetsThePort) {
  struct Case {
    const char* what;
    std::string faults;
    long opensAtLeast;  // the probe's, the driver's, and its reconnects'
  };
  const Case cases[] = {
      {"slow open", "open 1- delay=4000", 2},
      {"slow open, the probe's late open let go 12 s later", "open 1- delay=4000; close 1 delay=12000", 3},
  };
  for (const Case& c : cases) {
    Simulator thermometer({"thermometer", "--t1", "const:21.5"});
    TempDir dir;
    const std::vector<std::string> settings = {"PORT_FAULTS_PORT=/dev/ttyS1",
                                               "PORT_FAULTS=" + c.faults + "; open 1- as=" + thermometer.ConnectPath(),
                                               "PORT_FAULTS_OPENS=" + (dir / "opens")};
    const Result r = RunWithEnvironment(WithPortShim(settings), PROBE, {"info", THERMCOM2_SO, "--wait", "40"});
    EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, "probe: /dev/ttyS1, the port of thermcom2.so, did not answer within 1.5 s (a Bluetooth port whose "
                     "device is off can do this): thermcom2.so reads nothing until the port answers, and tries it "
                     "again about once a second\n")
        << c.what;
    EXPECT_NE(r.out.find("\n   0  \"T1 \xC2\xB0" "C\"           21.5\n"), std::string::npos) << c.what << ": " << r.out;
    EXPECT_GE(std::atol(ReadFile(dir / "opens").c_str()), c.opensAtLeast) << c.what;
    EXPECT_EQ(thermometer.Stop(SIGTERM), 0) << thermometer.Errors();
  }
}

// info writes each reading with the decimals the instrument sends it with,
// as watch does from its first row: 21.0 from a thermometer in tenths, 21
// from one in whole degrees (T1*10 whole either way).
TEST(Probe, InfoWritesReadingsWithTheDecimalsTheyAreSentWith) {
  const struct {
    std::vector<std::string> thermometer;
    std::string t1, t1Times10;
  } cases[] = {
      {{"thermometer", "--rate", "10", "--t1", "const:21"}, "21.0", "210"},
      {{"thermometer", "--rate", "10", "--t1", "const:21", "--t1-whole"}, "21", "210"},
  };
  for (const auto& c : cases) {
    Simulator thermometer(c.thermometer);
    const std::string connect = thermometer.ConnectPath();
    ASSERT_TRUE(FramesQueued(connect));
    const std::vector<std::string> shim = {"PORT_FAULTS_PORT=/dev/ttyS1", "PORT_FAULTS=open 1- as=" + connect};
    const Result r = RunWithEnvironment(WithPortShim(shim), PROBE, {"info", THERMCOM2_SO, "--wait", "40"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string degrees = "\xC2\xB0" "C\"";
    EXPECT_NE(r.out.find("\n   0  \"T1 " + degrees + "           " + c.t1 + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n   2  \"T1*10 " + degrees + "        " + c.t1Times10 + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(thermometer.Stop(SIGTERM), 0) << thermometer.Errors();
  }
}

// The CSV opens right in the user's spreadsheet: UTF-8 with its byte-order
// mark, the locale's list separator and decimal sign, local times unless
// --utc asks for UTC, natively with the T that LibreOffice takes for a date
// and time.
TEST(Probe, WatchWritesCsvForTheUsersSpreadsheet) {
  struct Case {
    std::vector<std::string> environment, options;
    std::string expected;
  };
  const std::string bom = "\xEF\xBB\xBF";
  // No instrument here: the names before any frame, each cell holding its
  // name only, and empty cells.
  auto Columns = [](const std::string& separator) {
    std::string columns;
    for (const char* name : {"thermcom2.so:T1", "thermcom2.so:T2", "thermcom2.so:T1\\*10", "thermcom2.so:T2\\*10",
                             "luxcom2.so:ch0"}) {
      columns += separator + name;
    }
    return columns + "\n";
  };
  const Case cases[] = {
      {{}, {"--utc"},
       bom + "time \\(UTC\\)" + Columns(",") + "(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z,,,,,\n){3}"},
      {{}, {},
       bom + "time" + Columns(",") + "(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3},,,,,\n){3}"},
      // A French spreadsheet: semicolons, and the decimal comma in the
      // seconds of the local time.
      {{"LC_ALL=fr_FR.UTF-8"}, {},
       bom + "heure" + Columns(";") + "(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d,\\d{3};;;;;\n){3}"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string csv = dir / "readings.csv";
    std::vector<std::string> args = {"watch", THERMCOM2_SO, LUXCOM2_SO, "--csv", "--count", "3", "--interval", "0.05",
                                     "--wait", "0", "--output", csv};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = RunWithEnvironment(c.environment, PROBE, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(std::regex_match(ReadFile(csv), std::regex(c.expected))) << Describe(args) << ":\n" << ReadFile(csv);
  }
}

// The table's times show their tenths with the decimal sign of the values
// beside them.
TEST(Probe, WatchTableWritesTheTimeAsTheLanguageWritesDecimals) {
  const struct {
    std::vector<std::string> environment;
    const char* row;
  } cases[] = {
      {{"LC_ALL=C.UTF-8"}, "\\d\\d:\\d\\d:\\d\\d\\.\\d +"},  // no instrument: empty cells
      {{"LC_ALL=fr_FR.UTF-8"}, "\\d\\d:\\d\\d:\\d\\d,\\d +"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> args = {"watch", THERMCOM2_SO, "--count", "2", "--interval", "0.05", "--wait", "0"};
    const Result r = RunWithEnvironment(c.environment, PROBE, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex("[^\\n]*\\n(" + std::string(c.row) + "\\n){2}")))
        << c.environment[0] << ":\n" << r.out;
  }
}

// A name given to the wrong command, or a port written loosely, gets the
// command or the name that fits.
TEST(Probe, PointsToTheCommandOrPortMeant) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {{"line", "thermcom4.dll"}, 2,
       "probe: thermcom4.dll is a driver file, not a port: to try the driver, type  probe info thermcom4.dll\n"},
      {{"info", "COM4"}, 2,
       "probe: COM4 is a serial port, not a driver file: to see what arrives on it, type  probe line COM4  or  "
       "probe find COM4\n"},
      {{"watch", "thermcom2.so", "/dev/ttyUSB0"}, 2,
       "probe: /dev/ttyUSB0 is a serial port, not a driver file: to see what arrives on it, type  probe line "
       "/dev/ttyUSB0  or  probe find /dev/ttyUSB0\n"},
      // A driver's name as the command is taken for info, which changes nothing.
      {{"luxcom1.dll"}, 1, "probe: luxcom1.dll: no such file\n"},
      {{"line", "tty", "--seconds", "60"}, 1,
       "probe: tty: no such port (is the adapter plugged in?); probe find lists the ports there are; did you mean "
       "/dev/tty?\n"},
  };
  for (const Case& c : cases) {
    const Result r = RunCommand(PROBE, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << Describe(c.args);
    EXPECT_EQ(r.err, c.message) << Describe(c.args);
    EXPECT_EQ(r.out, "");
  }
  const Result french = RunWithEnvironment({"LC_ALL=", "LANG=fr_FR.UTF-8"}, PROBE, {"info", "COM4"});
  EXPECT_EQ(french.err,
            "probe : COM4 est un port série, pas un fichier pilote : pour voir ce qui arrive sur ce port, tapez  "
            "probe line COM4  ou  probe find COM4\n");
}

// A driver file that is not where the probe looks, but beside the probe:
// that one is meant, and the probe says it uses it.
TEST(Probe, SaysWhereADriverFileIsWhenNotWhereGiven) {
  const std::string probeDir = std::string(PROBE).substr(0, std::string(PROBE).rfind('/') + 1);
  const std::string beside = probeDir + "thermcom_beside_probe.so";
  std::ofstream(beside) << "not a library\n";
  const Result r = RunCommand(PROBE, {"info", "thermcom_beside_probe.so"});
  std::remove(beside.c_str());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(std::regex_match(r.err, std::regex("probe: thermcom_beside_probe\\.so is not in this folder: using "
                                                 "(.*/)?thermcom_beside_probe\\.so, the one beside probe\\.exe\\.\n"
                                                 "probe: .*thermcom_beside_probe\\.so: cannot be loaded: .*\n")))
      << r.err;
}

}  // namespace
