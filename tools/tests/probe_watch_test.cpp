// probe watch as a user runs it on the native twins (no instrument behind
// their ports here): an --output file already there, a file left by a
// driver that did not load, rows after the probe was held up, the word
// about values that stay put, a file that cannot be written (a full disk),
// and the files a recording goes on in when a unit changes.
#include <signal.h>
#include <sys/resource.h>
#include <time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tool_process.h"

namespace {

const std::string Bom = "\xEF\xBB\xBF";
// Regexes. No instrument here: the names before any frame, each cell
// holding its name and nothing more, and empty cells. Natively the times
// have the T that LibreOffice takes for a date and time.
const std::string ThermHeader = "heure;T1;T2;T1\\*10;T2\\*10\n";
const std::string ThermRow = "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d,\\d{3};;;;\n";
// The same in English, C numbers.
const std::string ThermHeaderC = "time,T1,T2,T1\\*10,T2\\*10\n";
const std::string ThermRowC = "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3},,,,\n";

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

// Whether done() comes true within the generous deadline, looked at ten
// times a second.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < GenerousSeconds * 10 && !done(); ++i) {
    timespec tenth{0, 100000000};
    nanosleep(&tenth, nullptr);
  }
  return done();
}

// The port of the twins sent to link, where a simulator is or will be.
std::vector<std::string> PortAt(const std::string& link) {
  std::vector<std::string> environment = WithPortShim({"PORT_FAULTS_PORT=/dev/ttyS1", "PORT_FAULTS=open 1- as=" + link});
  environment.push_back("LC_ALL=C.UTF-8");
  return environment;
}

// A file already there is the user's: refused before any driver is loaded
// (a driver that does not exist shows it), unless --append or --replace.
TEST(ProbeWatch, LeavesAFileThatIsThereAsItIsUnlessAskedAndLeavesNoEmptyFile) {
  TempDir dir;
  const std::string csv = dir / "mesures élèves.csv", missing = dir / "thermcom9.so";
  const std::string before = "the first recording\n";
  const std::string refusal = "probe: " + csv +
                              " already exists and is left as it is: give another file name, or add --append to add "
                              "the readings to it (--replace would delete what it holds and write the new readings in "
                              "its place)\n";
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
                            "--append pour écrire les relevés à la fin de ce fichier (--replace, lui, effacerait tout "
                            "ce que contient ce fichier pour y écrire les nouveaux relevés)\n");
}

// --append into a file with other columns is refused at once and leaves it
// as it was, saying what it holds; --replace writes over it. (Rows added
// under the same header need an instrument: see below.)
TEST(ProbeWatch, RefusesToAppendUnderOtherColumnsAndReplacesWhenAsked) {
  TempDir dir;
  const std::string csv = dir / "readings.csv";
  const Result first = RunFrench(Watch(THERMCOM2_SO, csv, {"--append"}));  // not there yet: made
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string made = ReadFile(csv);
  ASSERT_TRUE(std::regex_match(made, std::regex(Bom + ThermHeader + "(" + ThermRow + "){2}"))) << made;
  const size_t firstRow = made.find('\n') + 1;
  const std::string from = made.substr(firstRow, 23), to = made.substr(made.rfind('\n', made.size() - 2) + 1, 23);

  struct Case {
    std::vector<std::string> environment, args;
    std::string err;
  };
  const std::string holds = " (contenu du fichier, inchangé : 2 relevés, du " + from + " au " + to + ")";
  const Case cases[] = {
      {{"LC_ALL=fr_FR.UTF-8"}, Watch(LUXCOM2_SO, csv, {"--append"}),
       "probe : les colonnes de " + csv + " ne correspondent pas à celles de ces pilotes (colonne 3 : « T2 » dans le "
       "fichier, «  » ici) : rien n'y a été ajouté" + holds + ". Indiquez un autre nom de fichier, par exemple " +
       dir / "readings-2.csv" + ".\n"},
      {{"LC_ALL=fr_FR.UTF-8"}, Watch(THERMCOM2_SO, csv, {"--append", "--utc"}),
       "probe : les colonnes de " + csv + " ne correspondent pas à celles de ces pilotes (colonne 1 : « heure » dans "
       "le fichier, « heure (UTC) » ici) : rien n'y a été ajouté" + holds + ". Indiquez un autre nom de fichier, par "
       "exemple " + dir / "readings-2.csv" + ".\n"},
      // English, C numbers: commas between the columns, points in the times.
      {{}, Watch(THERMCOM2_SO, csv, {"--append"}),
       "probe: " + csv + " has other columns than these drivers (column 1 is \"heure;T1;T2;T1*10;T2*10\" there, "
       "\"time\" here), so nothing was added to it (the file, unchanged, holds 2 readings, from " +
       from + " to " + to + "): give another file name, for example " + dir / "readings-2.csv" + "\n"},
  };
  for (const Case& c : cases) {
    const Result r = RunWithEnvironment(c.environment, PROBE, c.args);
    EXPECT_EQ(r.exitCode, 2) << Describe(c.args);
    EXPECT_EQ(Said(r.err), c.err) << Describe(c.args);
    EXPECT_EQ(ReadFile(csv), made) << Describe(c.args);
  }

  const Result replaced = RunCommand(PROBE, Watch(LUXCOM2_SO, csv, {"--replace", "--utc"}));
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_TRUE(std::regex_match(
      ReadFile(csv), std::regex(Bom + "time \\(UTC\\),ch0\n(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z,\n){2}")))
      << ReadFile(csv);

  for (const std::vector<std::string>& args :
       {Watch(THERMCOM2_SO, csv, {"--append", "--replace"}),
        std::vector<std::string>{"watch", THERMCOM2_SO, "--append"}}) {
    const Result r = RunCommand(PROBE, args);
    EXPECT_EQ(r.exitCode, 2) << Describe(args);
    EXPECT_TRUE(OneLine(r.err)) << r.err;
  }
}

// The usual order in a lab: the recording started, then the instrument
// switched on or its adapter plugged in. The twin's port is sent to a link
// that a simulator makes only then. Cells stay empty until the driver has
// decoded a frame, never 0; then they have the decimals the frames carry
// (whole degrees sent in tenths: 18.0), which the check before loading could
// not hear; the header's names get their units, each cell holding exactly
// its name; and --append adds nothing before the units are known, then adds
// the rows under a header that has the units.
TEST(ProbeWatch, ARecordingStartedBeforeTheInstrumentSpeaks) {
  const std::string degC = "\xC2\xB0" "C", degF = "\xC2\xB0" "F";
  const std::string time = "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}";
  const std::string withUnits = "time,T1 " + degC + ",T2 " + degF + ",T1\\*10 " + degC + ",T2\\*10 " + degF + "\n";
  struct Case {
    std::string what, before;  // the file there before, if any
    std::string header;        // the file's start once done (a regex)
    bool emptyRows;            // rows before the instrument spoke
  };
  const Case cases[] = {
      {"a new file", "", withUnits, true},
      {"appended to a file with the units",
       Bom + "time,T1 " + degC + ",T2 " + degF + ",T1*10 " + degC + ",T2*10 " + degF +
           "\r\n2026-05-04 08:00:00.000,19.5,70.1,195,701\r\n",
       "time,T1 " + degC + ",T2 " + degF + ",T1\\*10 " + degC + ",T2\\*10 " + degF +
           "\r\n2026-05-04 08:00:00\\.000,19\\.5,70\\.1,195,701\r\n",
       false},
      {"appended to a file of an earlier run without them", Bom + "time,T1 ,T2 ,T1*10 ,T2*10 \n", withUnits, false},
      {"appended to a file with room for them", Bom + "time,T1         ,T2         ,T1*10         ,T2*10         \n",
       withUnits, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string csv = dir / "classe.csv", link = dir / "com2";
    if (!c.before.empty()) std::ofstream(csv, std::ios::binary) << c.before;
    std::vector<std::string> args = {"watch", THERMCOM2_SO, "--csv", "--interval", "0.25", "--wait", "0", "--output", csv};
    if (!c.before.empty()) args.push_back("--append");
    Background probe(PROBE, args, PortAt(link));
    // Silent: empty rows into a new file; nothing into a file appended to,
    // and a word on standard error.
    const auto silent = [&]() {
      if (!c.before.empty()) return probe.Errors().find("probe: nothing is added to ") != std::string::npos;
      const std::string file = ReadFile(csv);
      return std::count(file.begin(), file.end(), '\n') >= 3;
    };
    ASSERT_TRUE(WaitFor(silent)) << c.what << ": " << probe.Errors() << ReadFile(csv);
    if (!c.before.empty()) {
      EXPECT_EQ(ReadFile(csv), c.before) << c.what;
    }
    Simulator thermometer({"thermometer", "--link", link, "--t1", "const:18", "--t2", "const:70", "--t2-unit", "F"});
    thermometer.ConnectPath();
    EXPECT_TRUE(WaitFor([&]() { return ReadFile(csv).find(",180,") != std::string::npos; })) << c.what;
    EXPECT_EQ(probe.Stop(SIGINT), 0) << c.what << ": " << probe.Errors();
    const std::string file = ReadFile(csv);
    const std::string empties = c.emptyRows ? "(" + time + ",,,,\n)+" : "";
    EXPECT_TRUE(std::regex_match(file, std::regex(Bom + c.header + empties + "(" + time + ",18\\.0,70\\.0,180,700\n)+")))
        << c.what << ":\n" << file << probe.Errors();
    EXPECT_EQ(file.find(",0"), std::string::npos) << c.what << ":\n" << file;
    EXPECT_FALSE(FileThere(csv + ".new")) << c.what;
    EXPECT_EQ(thermometer.Stop(SIGTERM), 0) << thermometer.Errors();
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

// Values that never move (no instrument here, so never anything sent) are
// named once on standard error after the span; the rows go on as read.
TEST(ProbeWatch, SaysOnceWhenADriversValuesStayPut) {
  TempDir dir;
  const std::string csv = dir / "readings.csv";
  const std::vector<std::string> args = Watch(THERMCOM2_SO, csv, {"--quiet-after", "1", "--count", "12", "--interval",
                                                                  "0.25"});
  const Result r = RunCommand(PROBE, args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Said(r.err), "probe: thermcom2.so: nothing has come from its instrument for 1 s, since watch started, so its "
                         "columns are empty. Is the instrument switched on, and its cable and adapter plugged in? (probe "
                         "find says which port it is on)\n");
  const Result french = RunFrench(Watch(THERMCOM2_SO, dir / "mesures.csv", {"--quiet-after", "0.5", "--count", "8",
                                                                            "--interval", "0.25"}));
  EXPECT_EQ(Said(french.err), "probe : thermcom2.so : l'appareil n'a rien envoyé depuis 0,5 s, c'est-à-dire depuis le "
                              "lancement, et ses colonnes restent vides. Vérifiez que l'appareil est allumé, que son "
                              "câble est branché et que l'adaptateur USB-série l'est aussi (probe find indique sur quel "
                              "port il se trouve).\n");
  EXPECT_TRUE(std::regex_match(ReadFile(csv), std::regex(Bom + ThermHeaderC + "(" + ThermRowC + "){12}")))
      << ReadFile(csv);
}

// The probe with its files limited to a number of 512-byte blocks, as a full
// disk limits them: a write past the limit fails (EFBIG, SIGXFSZ being
// ignored, which lasts over exec) and the probe goes on. The soft limit
// only, so that the test can lift it as freed space would. Its standard
// error comes as its output, a pipe, which the limit leaves alone.
struct LimitedProbe : ChildProcess {
  LimitedProbe(int blocks, const std::vector<std::string>& args, const std::vector<std::string>& environment = {})
      : ChildProcess("sh", Wrapped(blocks, args), environment, "", ErrorOutput::Kept) {}
  static std::vector<std::string> Wrapped(int blocks, const std::vector<std::string>& args) {
    std::vector<std::string> wrapped = {
        "-c", "trap '' XFSZ; ulimit -S -f " + std::to_string(blocks) + " && exec \"$0\" \"$@\" 2>&1", PROBE};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    return wrapped;
  }
  // The next line it says, but for the warning before loading that the
  // twins' port is not there; false at its end.
  bool Says(std::string* line) {
    while (ReadLine(line, GenerousTimeout)) {
      if (line->rfind("probe: /dev/ttyS", 0) != 0 && line->rfind("probe : /dev/ttyS", 0) != 0) return true;
    }
    return false;
  }
  std::string Says() {
    std::string line;
    return Says(&line) ? line : "(nothing more) " + Errors();
  }
  void LiftLimit() {
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(prlimit(Pid(), RLIMIT_FSIZE, &none, nullptr), 0) << std::strerror(errno);
  }
};

// Rows every 50 ms into a CSV, and nothing said of values that stay put.
std::vector<std::string> Recording(const std::string& csv, std::vector<std::string> more) {
  std::vector<std::string> args = {"watch", THERMCOM2_SO, "--csv", "--interval", "0.05", "--wait", "0",
                                   "--quiet-after", "3600", "--output", csv};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// How many rows a recording holds under its header, when it holds nothing
// but whole rows (each ended, none spliced into another); else -1.
long WholeRows(const std::string& file, const std::string& header, const std::string& row) {
  if (!std::regex_match(file, std::regex(Bom + header + "(" + row + ")*"))) return -1;
  return static_cast<long>(std::count(file.begin(), file.end(), '\n')) - 1;
}

// The number of rows lost that a line says; -1 when none.
long CountIn(const std::string& line) {
  std::smatch m;
  return std::regex_search(line, m, std::regex("(\\d+) (reading|relevé)")) ? std::stol(m[1]) : -1;
}

// A file that cannot take the rows (a full disk): said at once, with what
// to do, and again when rows go in again; the file holds whole rows only;
// the rows lost are counted and fail the run.
TEST(ProbeWatch, SaysAtOnceWhenRowsCannotBeWrittenAndCountsThemKeepingOnlyWholeRows) {
  TempDir dir;
  const std::string csv = dir / "rec.csv";
  const std::string cannot = "probe: cannot write to " + csv + ": the disk is full, or the file cannot be written "
                             "there, so the readings are not being recorded. Free some space, or record into another "
                             "folder (--output); watch goes on, and records them again as soon as it can";
  // One block: the header and 16 rows, the 17th cut inside, and no more.
  LimitedProbe full(1, Recording(csv, {"--count", "40"}));
  EXPECT_EQ(full.Says(), cannot);
  const std::string lost = full.Says();
  EXPECT_EQ(full.Says(), "(nothing more) ");
  EXPECT_EQ(full.Wait(), 1);
  const long rows = WholeRows(ReadFile(csv), ThermHeaderC, ThermRowC);
  EXPECT_GT(rows, 0) << ReadFile(csv);
  EXPECT_EQ(lost, "probe: " + std::to_string(40 - rows) + " readings were not recorded, as the file could not be "
                  "written (a full disk, or a folder where files cannot be written)");

  // Not even the header: nothing recorded, and no file left.
  const std::string none = dir / "none.csv";
  LimitedProbe nothing(0, Recording(none, {"--count", "4"}));
  EXPECT_EQ(nothing.Says(), "probe: cannot write to " + none + ": the disk is full, or the file cannot be written "
                            "there, so nothing was recorded. Free some space, or record into another folder (--output)");
  EXPECT_EQ(nothing.Wait(), 2);
  EXPECT_FALSE(FileThere(none));

  // Space that comes back: the rows go in again, after those lost.
  struct Case {
    std::vector<std::string> environment;
    std::string header, row, cannot, again[2], lost[2];  // {csv}: the file; {n}: the rows lost (one, more)
  };
  const Case cases[] = {
      {{},
       ThermHeaderC,
       ThermRowC,
       "probe: cannot write to {csv}: the disk is full, or the file cannot be written there, so the readings are not "
       "being recorded. Free some space, or record into another folder (--output); watch goes on, and records them "
       "again as soon as it can",
       {"probe: {csv} can be written again: the readings are recorded from now on ({n} reading was not recorded)",
        "probe: {csv} can be written again: the readings are recorded from now on ({n} readings were not recorded)"},
       {"probe: {n} reading was not recorded, as the file could not be written (a full disk, or a folder where files "
        "cannot be written)",
        "probe: {n} readings were not recorded, as the file could not be written (a full disk, or a folder where "
        "files cannot be written)"}},
      {{"LC_ALL=fr_FR.UTF-8"},
       ThermHeader,
       ThermRow,
       "probe : impossible d'écrire dans {csv} : le disque est plein, ou ce fichier ne peut pas être écrit à cet "
       "endroit ; les relevés ne sont plus enregistrés. Libérez de la place, ou enregistrez dans un autre dossier "
       "(--output) ; probe watch continue et les enregistrera de nouveau dès que possible.",
       {"probe : {csv} peut de nouveau être écrit : les relevés sont de nouveau enregistrés ({n} relevé n'a pas été "
        "enregistré)",
        "probe : {csv} peut de nouveau être écrit : les relevés sont de nouveau enregistrés ({n} relevés n'ont pas été "
        "enregistrés)"},
       {"probe : {n} relevé n'a pas été enregistré, faute de pouvoir écrire dans le fichier (disque plein, ou dossier "
        "où l'on ne peut pas écrire)",
        "probe : {n} relevés n'ont pas été enregistrés, faute de pouvoir écrire dans le fichier (disque plein, ou "
        "dossier où l'on ne peut pas écrire)"}},
  };
  for (const Case& c : cases) {
    const std::string file = dir / "freed.csv";
    std::remove(file.c_str());
    auto fill = [&](std::string text, long n) {
      for (size_t at; (at = text.find("{n}")) != std::string::npos;) text.replace(at, 3, std::to_string(n));
      for (size_t at; (at = text.find("{csv}")) != std::string::npos;) text.replace(at, 5, file);
      return text;
    };
    LimitedProbe probe(1, Recording(file, {}), c.environment);
    ASSERT_EQ(probe.Says(), fill(c.cannot, -1));
    probe.LiftLimit();
    const std::string again = probe.Says();
    const long lost = CountIn(again);
    EXPECT_GT(lost, 0) << again;
    EXPECT_EQ(again, fill(c.again[lost == 1 ? 0 : 1], lost));
    EXPECT_EQ(probe.Stop(SIGINT), 1) << probe.Errors();
    EXPECT_EQ(probe.Says(), fill(c.lost[lost == 1 ? 0 : 1], lost));
    EXPECT_GT(WholeRows(ReadFile(file), c.header, c.row), 16) << ReadFile(file);  // more than the block held
  }
}

// The units written in place into the header of a file appended to, when
// nothing can be written (a full disk): said at once, the file left as it
// was, and the run fails.
TEST(ProbeWatch, SaysAtOnceWhenTheUnitsCannotBeWrittenIntoTheHeader) {
  TempDir dir;
  const std::string csv = dir / "classe.csv", link = dir / "com2";
  const std::string before = Bom + "time,T1         ,T2         ,T1*10         ,T2*10         \n";
  std::ofstream(csv, std::ios::binary) << before;
  Simulator thermometer({"thermometer", "--link", link, "--t1", "const:21.5"});
  thermometer.ConnectPath();
  LimitedProbe probe(0, {"watch", THERMCOM2_SO, "--csv", "--interval", "0.25", "--count", "8", "--wait", "0",
                         "--append", "--output", csv}, PortAt(link));
  const std::string units = "probe: cannot write the units into the header of " + csv;
  std::string line;
  while (probe.Says(&line) && line.rfind(units, 0) != 0) {
  }
  EXPECT_EQ(line, units + ": the disk is full, or the file cannot be written there, so its columns are named without "
                          "their units. Free some space, or record into another folder (--output)");
  EXPECT_EQ(probe.Says(), "probe: cannot write to " + csv + ": the disk is full, or the file cannot be written "
                          "there, so the readings are not being recorded. Free some space, or record into another "
                          "folder (--output); watch goes on, and records them again as soon as it can");
  EXPECT_EQ(probe.Says(), "probe: 8 readings were not recorded, as the file could not be written (a full disk, or a "
                          "folder where files cannot be written)");
  EXPECT_EQ(probe.Wait(), 1);
  EXPECT_EQ(ReadFile(csv), before);
  EXPECT_FALSE(FileThere(csv + ".new"));
}

// A unit that changes twice: the recording goes on each time in the first
// free name beside the file named, not beside the one it had gone on in.
TEST(ProbeWatch, AUnitThatChangesAgainGoesOnInTheNextFreeNameBesideTheFileNamed) {
  TempDir dir;
  const std::string csv = dir / "u.csv", link = dir / "com2", other = "another recording\n";
  std::ofstream(dir / "u-2.csv") << other;
  auto thermometer = std::make_unique<Simulator>(std::vector<std::string>{"thermometer", "--link", link});
  thermometer->ConnectPath();
  Background probe(PROBE, {"watch", THERMCOM2_SO, "--csv", "--interval", "0.25", "--wait", "0", "--output", csv},
                   PortAt(link));
  auto holdsRows = [](const std::string& file) {
    return [file]() { return std::regex_search(ReadFile(file), std::regex("\n\\d{4}-\\d\\d-\\d\\dT")); };
  };
  const std::string goesOn = "the recording goes on in ";
  auto moves = [&]() {  // the files it has said it goes on in, each in a whole line
    std::vector<std::string> files;
    const std::string err = probe.Errors();
    size_t at = 0, end = 0;
    while ((at = err.find(goesOn, end)) != std::string::npos && (end = err.find(".\n", at)) != std::string::npos) {
      files.push_back(err.substr(at + goesOn.size(), end - at - goesOn.size()));
    }
    return files;
  };
  ASSERT_TRUE(WaitFor([&]() { return ReadFile(csv).find("T1 \xC2\xB0" "C") != std::string::npos; })) << probe.Errors();
  // Each file holds rows before the next change, so that it stays.
  const std::vector<std::string> expected = {dir / "u-3.csv", dir / "u-4.csv"};
  for (size_t n = 0; n < expected.size(); ++n) {
    EXPECT_EQ(thermometer->Stop(SIGTERM), 0) << thermometer->Errors();
    thermometer = std::make_unique<Simulator>(
        std::vector<std::string>{"thermometer", "--link", link, "--t1-unit", n == 0 ? "F" : "C"});
    thermometer->ConnectPath();
    ASSERT_TRUE(WaitFor([&]() { return moves().size() > n; })) << probe.Errors();
    EXPECT_EQ(moves()[n], expected[n]) << probe.Errors();
    ASSERT_TRUE(WaitFor(holdsRows(moves()[n]))) << probe.Errors();
  }
  EXPECT_EQ(probe.Stop(SIGINT), 0) << probe.Errors();
  EXPECT_TRUE(holdsRows(csv)()) << ReadFile(csv);
  EXPECT_EQ(ReadFile(dir / "u-2.csv"), other);
  EXPECT_FALSE(FileThere(dir / "u-3-2.csv"));
}

// A driver for the other instrument decodes its frames into readings that
// make no sense, and cannot tell. The probe hears the port only before the
// driver holds it: what it heard then comes again with each new header and
// each word about still values (info: under the readings), on standard
// error, never in the CSV.
TEST(ProbeWatch, SaysAgainBesideTheReadingsThatThePortCarriesTheOtherInstrument) {
  TempDir dir;
  const std::string link = dir / "com2", csv = dir / "lux.csv";
  Simulator thermometer({"thermometer", "--link", link, "--t1", "const:23.4", "--t2", "const:24"});
  thermometer.ConnectPath();
  struct Case {
    std::string language;
    std::vector<std::string> more;
    std::string warning;
  };
  const Case cases[] = {
      {"C.UTF-8", {},
       "probe: /dev/ttyS1 carries a TM906 thermometer; luxcom2.so is the light meter's driver: use thermcom2.so"},
      {"fr_FR.UTF-8", {"--csv", "--output", csv}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> environment = PortAt(link);
    environment.back() = "LC_ALL=" + c.language;
    std::vector<std::string> args = {"watch", LUXCOM2_SO, "--interval", "0.25", "--wait", "0", "--quiet-after", "1"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    Background probe(PROBE, args, environment);
    // The check's line, then the header with the unit, then the still values.
    std::string warning;
    auto times = [&]() {
      const std::string err = probe.Errors();
      if (warning.empty()) {
        const size_t at = err.find("luxcom2.so");
        if (at == std::string::npos) return 0L;
        const size_t start = err.rfind('\n', at) == std::string::npos ? 0 : err.rfind('\n', at) + 1;
        warning = err.substr(start, err.find('\n', at) + 1 - start);
      }
      long n = 0;
      for (size_t at = 0; (at = err.find(warning, at)) != std::string::npos; at += warning.size()) ++n;
      return n;
    };
    EXPECT_TRUE(WaitFor([&]() { return times() >= 3; })) << c.language << ":\n" << probe.Errors();
    EXPECT_EQ(probe.Stop(SIGINT), 0) << probe.Errors();
    if (!c.warning.empty()) {
      EXPECT_EQ(warning, c.warning + "\n");
    }
    EXPECT_NE(warning.find("thermcom2.so"), std::string::npos) << warning;
    if (!c.more.empty()) {
      const std::string file = ReadFile(csv);
      EXPECT_NE(file.find("(lux)"), std::string::npos) << file;
      EXPECT_EQ(file.find("thermcom2"), std::string::npos) << file;
    }
  }
  // info says it before the driver loads and again under its readings.
  const Result info = RunWithEnvironment(PortAt(link), PROBE, {"info", LUXCOM2_SO, "--wait", "5"});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("\"(lux)\""), std::string::npos) << info.out;
  EXPECT_EQ(info.err, cases[0].warning + "\n" + cases[0].warning + "\n");
  EXPECT_EQ(thermometer.Stop(SIGTERM), 0) << thermometer.Errors();
}

// A file that a spreadsheet has open (on Windows nothing can be renamed over
// it; here a rename over it fails the same way) cannot have its header
// replaced: said once, the readings go on into it, and the run ends in
// failure, its header without the units.
TEST(ProbeWatch, ARecordingWhoseFileIsHeldOpenGoesOnIntoItAndSaysSoOnce) {
  TempDir dir;
  const std::string csv = dir / "classe.csv", link = dir / "com2";
  std::vector<std::string> environment = PortAt(link);
  environment.push_back("PORT_FAULTS_HELD=" + csv);
  Background probe(PROBE, {"watch", THERMCOM2_SO, "--csv", "--interval", "0.25", "--wait", "0", "--output", csv},
                   environment);
  ASSERT_TRUE(WaitFor([&]() { return ReadFile(csv).find("\n2") != std::string::npos; })) << probe.Errors();
  Simulator thermometer({"thermometer", "--link", link, "--t1", "const:21.5", "--t2", "const:24"});
  thermometer.ConnectPath();
  EXPECT_TRUE(WaitFor([&]() { return ReadFile(csv).find(",21.5,") != std::string::npos; })) << probe.Errors();
  EXPECT_EQ(probe.Stop(SIGINT), 1) << probe.Errors();
  const std::string held = "probe: cannot write the units into the header of " + csv + ": another program has the "
                           "file open (a spreadsheet?). The readings go on into " + csv + ", under columns named "
                           "without their units; close the file in that program, and watch adds the units when the "
                           "next one is known or when it ends\n";
  const std::string err = probe.Errors();
  EXPECT_NE(err.find(held), std::string::npos) << err;
  EXPECT_EQ(err.find(held), err.rfind(held)) << err;
  const std::string file = ReadFile(csv);
  EXPECT_TRUE(std::regex_match(file, std::regex(Bom + ThermHeaderC + "(" + ThermRowC + ")+(\\d{4}-\\d\\d-\\d\\dT\\d\\d:"
                                                "\\d\\d:\\d\\d\\.\\d{3},21\\.5,24\\.0,215,240\n)+")))
      << file;
  EXPECT_FALSE(FileThere(csv + ".new"));
  EXPECT_EQ(thermometer.Stop(SIGTERM), 0) << thermometer.Errors();
}

}  // namespace
