// probe watch as a user runs it on the native twins (no instrument behind
// their ports here): an --output file already there, a file left by a
// driver that did not load, rows after the probe was held up, and the word
// about values that stay put.
#include <signal.h>
#include <time.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tool_process.h"

namespace {

const std::string Bom = "\xEF\xBB\xBF";
const std::string ThermHeader = "heure;T1 ;T2 ;T1\\*10 ;T2\\*10 \n";  // a regex
const std::string ThermRow = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3};0;0;0;0\n";

std::vector<std::string> Watch(const std::string& driver, const std::string& csv, std::vector<std::string> more) {
  std::vector<std::string> args = {"watch", driver, "--csv", "--count", "2", "--interval", "0.05", "--wait", "0",
                                   "--output", csv};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

Result RunFrench(const std::vector<std::string>& args) {
  return RunWithEnvironment({"LC_ALL=fr_FR.UTF-8"}, PROBE, args);
}

// Standard error without the warning that the twins' port (/dev/ttyS1)
// is not there, which comes before the drivers load.
std::string Said(const std::string& err) {
  std::string kept;
  for (size_t start = 0, end; (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = err.substr(start, end + 1 - start);
    if (line.rfind("probe: /dev/ttyS", 0) != 0 && line.rfind("probe : /dev/ttyS", 0) != 0) kept += line;
  }
  return kept;
}

bool FileThere(const std::string& path) { return std::ifstream(path).good(); }

// A file already there is the user's: refused before any driver is loaded
// (a driver that does not exist shows it), unless --append or --replace.
TEST(ProbeWatch, LeavesAFileThatIsThereAsItIsUnlessAskedAndLeavesNoEmptyFile) {
  TempDir dir;
  const std::string csv = dir / "mesures élèves.csv", missing = dir / "thermcom9.so";
  const std::string before = "the first recording\n";
  const std::string refusal = "probe: " + csv +
                              " already exists and is left as it is: give another file name, or add --append to add "
                              "the readings to it, or --replace to write over it\n";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the start of its one line
  };
  const Case cases[] = {
      {Watch(THERMCOM2_SO, csv, {}), 2, refusal},
      {Watch(missing, csv, {}), 2, refusal},
      {{"watch", missing, "--output", csv}, 2, refusal},
      {Watch(missing, csv, {"--replace"}), 1, "probe: " + missing + ": no such file"},
      {Watch(missing, csv, {"--append"}), 1, "probe: " + missing + ": no such file"},
  };
  for (const Case& c : cases) {
    std::ofstream(csv, std::ios::binary) << before;
    const Result r = RunCommand(PROBE, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << Describe(c.args);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << Describe(c.args);
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    EXPECT_EQ(ReadFile(csv), before) << Describe(c.args);
  }
  // A file the probe made and wrote no row into is gone: the corrected
  // command is not refused.
  std::remove(csv.c_str());
  for (const std::vector<std::string>& args : {Watch(missing, csv, {}), Watch(missing, csv, {"--append"}),
                                               Watch(missing, csv, {"--replace"})}) {
    const Result r = RunCommand(PROBE, args);
    EXPECT_EQ(r.exitCode, 1) << Describe(args);
    EXPECT_FALSE(FileThere(csv)) << Describe(args) << " left " << ReadFile(csv);
  }
  const Result made = RunFrench(Watch(THERMCOM2_SO, csv, {}));
  EXPECT_EQ(made.exitCode, 0) << made.err;
  EXPECT_TRUE(std::regex_match(ReadFile(csv), std::regex(Bom + ThermHeader + "(" + ThermRow + "){2}")))
      << ReadFile(csv);
  const Result french = RunFrench(Watch(THERMCOM2_SO, csv, {}));
  EXPECT_EQ(french.exitCode, 2);
  EXPECT_EQ(french.err, "probe : " + csv +
                            " existe déjà et n'a pas été modifié : indiquez un autre nom de fichier, ou ajoutez "
                            "--append pour ajouter les relevés à la fin de ce fichier, ou --replace pour le "
                            "remplacer\n");
}

// --append adds rows under the same header, with no second byte-order
// mark; a file written another way is refused and left as it was.
TEST(ProbeWatch, AppendsOnlyUnderTheSameHeaderAndReplacesWhenAsked) {
  TempDir dir;
  const std::string csv = dir / "readings.csv";
  const Result first = RunFrench(Watch(THERMCOM2_SO, csv, {"--append"}));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const Result second = RunFrench(Watch(THERMCOM2_SO, csv, {"--append"}));
  EXPECT_EQ(second.exitCode, 0) << second.err;
  const std::string appended = ReadFile(csv);
  EXPECT_TRUE(std::regex_match(appended, std::regex(Bom + ThermHeader + "(" + ThermRow + "){4}"))) << appended;

  struct Case {
    std::vector<std::string> environment, args;
    std::string err;
  };
  const std::string otherWay = " so the readings are not added to it: give another file name, or --replace to write "
                               "over it\n";
  const Case cases[] = {
      {{"LC_ALL=fr_FR.UTF-8"}, Watch(LUXCOM2_SO, csv, {"--append"}),
       "probe : les colonnes de " + csv + " ne correspondent pas à celles de ces pilotes (colonne 2 : « T1  » dans le "
       "fichier, « ch0 » ici) : aucun relevé n'y a été ajouté. Indiquez un autre nom de fichier, ou ajoutez "
       "--replace pour remplacer ce fichier.\n"},
      {{"LC_ALL=fr_FR.UTF-8"}, Watch(THERMCOM2_SO, csv, {"--append", "--utc"}),
       "probe : les colonnes de " + csv + " ne correspondent pas à celles de ces pilotes (colonne 1 : « heure » dans "
       "le fichier, « heure (UTC) » ici) : aucun relevé n'y a été ajouté. Indiquez un autre nom de fichier, ou "
       "ajoutez --replace pour remplacer ce fichier.\n"},
      // English, C numbers: commas between the columns, points in the times.
      {{}, Watch(THERMCOM2_SO, csv, {"--append"}),
       "probe: " + csv + " has other columns than these drivers (column 1 is \"heure;T1 ;T2 ;T1*10 ;T2*10 \" there, "
       "\"time\" here)," + otherWay},
  };
  for (const Case& c : cases) {
    const Result r = RunWithEnvironment(c.environment, PROBE, c.args);
    EXPECT_EQ(r.exitCode, 2) << Describe(c.args);
    EXPECT_EQ(Said(r.err), c.err) << Describe(c.args);
    EXPECT_EQ(ReadFile(csv), appended) << Describe(c.args);
  }

  const Result replaced = RunCommand(PROBE, Watch(LUXCOM2_SO, csv, {"--replace", "--utc"}));
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_TRUE(std::regex_match(
      ReadFile(csv), std::regex(Bom + "time \\(UTC\\),ch0\n(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z,0\n){2}")))
      << ReadFile(csv);

  for (const std::vector<std::string>& args :
       {Watch(THERMCOM2_SO, csv, {"--append", "--replace"}),
        std::vector<std::string>{"watch", THERMCOM2_SO, "--append"}}) {
    const Result r = RunCommand(PROBE, args);
    EXPECT_EQ(r.exitCode, 2) << Describe(args);
    EXPECT_TRUE(OneLine(r.err)) << r.err;
  }
}

// Seconds of the day of a UTC row's time ("...T11:30:00.120Z,...").
double RowSeconds(const std::string& row) {
  std::smatch m;
  if (!std::regex_search(row, m, std::regex("T(\\d\\d):(\\d\\d):(\\d\\d\\.\\d{3})Z"))) return -1;
  return std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stod(m[3]);
}

// Held up (stopped, as a paused console or a busy PC does), the probe
// writes one row when it runs again, not one for each tick it missed.
TEST(ProbeWatch, AfterAHoldUpWritesNoBurstOfRows) {
  Background probe(PROBE, {"watch", THERMCOM2_SO, "--csv", "--utc", "--interval", "1", "--count", "5", "--wait", "0"});
  ASSERT_EQ(probe.ReadLine().rfind(Bom + "time (UTC),", 0), 0u) << probe.Errors();
  std::vector<double> times = {RowSeconds(probe.ReadLine())};
  ASSERT_GE(times[0], 0) << probe.Errors();
  // The hold-up itself: the stop lasts several intervals.
  probe.Signal(SIGSTOP);
  timespec holdUp{4, 500000000};
  nanosleep(&holdUp, nullptr);
  probe.Signal(SIGCONT);
  for (std::string row; times.size() < 5 && !(row = probe.ReadLine()).empty();) times.push_back(RowSeconds(row));
  ASSERT_EQ(times.size(), 5u) << probe.Errors();
  EXPECT_EQ(probe.Wait(), 0) << probe.Errors();
  // Each row's time is when it was read: rows a tick apart, bar at most one
  // pair around the hold-up (the row when it runs again, then the next tick).
  int close = 0;
  for (size_t i = 1; i < times.size(); ++i) close += times[i] - times[i - 1] < 0.05;
  EXPECT_LE(close, 1) << "rows within 50 ms of the one before";
}

// Values that never move (no instrument here) are named once on standard
// error after the span, with what can hold each instrument still; the rows
// go on as read.
TEST(ProbeWatch, SaysOnceWhenADriversValuesStayPut) {
  TempDir dir;
  const std::string csv = dir / "readings.csv";
  const std::vector<std::string> args = Watch(THERMCOM2_SO, csv, {"--quiet-after", "1", "--count", "12", "--interval",
                                                                  "0.25"});
  const Result r = RunCommand(PROBE, args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Said(r.err), "probe: thermcom2.so: none of its readings has changed for 1 s. Is the instrument still on, and "
                   "its cable plugged in? (A steady bath can hold a value that long.)\n");
  const struct {
    std::vector<std::string> environment;
    const char* driver;
    std::string said;
  } others[] = {
      {{"LC_ALL=fr_FR.UTF-8"}, THERMCOM2_SO,
       "probe : thermcom2.so : aucune de ses mesures n'a changé depuis 0,5 s. Vérifiez que l'appareil est toujours "
       "allumé et que son câble est bien branché. (Dans un bain très stable, la température peut toutefois rester "
       "identique aussi longtemps.)\n"},
      {{}, LUXCOM2_SO,
       "probe: luxcom2.so: its reading has not changed for 0.5 s. Is the instrument still on, and its cable plugged "
       "in? (A steady light can hold a value that long.)\n"},
      {{"LC_ALL=fr_FR.UTF-8"}, LUXCOM2_SO,
       "probe : luxcom2.so : sa mesure n'a pas changé depuis 0,5 s. Vérifiez que l'appareil est toujours allumé et "
       "que son câble est bien branché. (Sous un éclairage très stable, l'éclairement peut toutefois rester identique "
       "aussi longtemps.)\n"},
  };
  for (const auto& o : others) {
    const Result said = RunWithEnvironment(
        o.environment, PROBE, Watch(o.driver, dir / "mesures.csv", {"--replace", "--quiet-after", "0.5", "--count",
                                                                    "8", "--interval", "0.25"}));
    EXPECT_EQ(said.exitCode, 0) << said.err;
    EXPECT_EQ(Said(said.err), o.said) << o.driver;
  }
  EXPECT_TRUE(std::regex_match(ReadFile(csv), std::regex(Bom + "time,T1 ,T2 ,T1\\*10 ,T2\\*10 \n"
                                                         "(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3},0,0,0,0\n){12}")))
      << ReadFile(csv);
}

}  // namespace
