// What watch makes of its readings, driven without a clock or a driver: when
// it reads and writes, the decimals of a column, a driver's values that stay
// put, whether a CSV file already there takes the rows, each unit a
// recording takes and its header, and ports that come and go.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "messages.h"
#include "value_text.h"
#include "watch/column_decimals.h"
#include "watch/csv_append.h"
#include "watch/quiet_readings.h"
#include "watch/watch_recording.h"
#include "watch/watch_schedule.h"

namespace {

// Runs the schedule as watch does, with reads that take no time unless the
// probe is held up from `stall` to `resume`; the times of the rows until `end`.
std::vector<double> RowTimes(double interval, double end, double stall, double resume, std::vector<double>* reads) {
  WatchSchedule schedule(100, interval);
  std::vector<double> rows;
  for (double now = 100; now < 100 + end;) {
    reads->push_back(now - 100);
    if (schedule.RowDue(now)) rows.push_back(now - 100);
    now = schedule.NextRead(now);
    if (now > 100 + stall && now < 100 + resume) now = 100 + resume;
  }
  return rows;
}

TEST(WatchSchedule, RowsOnTheTicksAndReadsAtLeastTwiceASecond) {
  struct Case {
    double interval;
    std::vector<double> rows;
  };
  const Case cases[] = {
      {10, {0, 10, 20}},
      {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
      {0.2, {}},  // checked below: every read is a row
  };
  for (const Case& c : cases) {
    std::vector<double> reads;
    const std::vector<double> rows = RowTimes(c.interval, 30, 1e9, 1e9, &reads);
    if (!c.rows.empty()) {
      ASSERT_EQ(rows.size(), c.rows.size()) << "interval " << c.interval;
      for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rows[i], c.rows[i], 1e-9) << "interval " << c.interval;
    } else {
      EXPECT_EQ(rows, reads) << "interval " << c.interval;
    }
    for (size_t i = 1; i < reads.size(); ++i) {
      EXPECT_LE(reads[i] - reads[i - 1], ReadPeriodSeconds + 1e-9) << "interval " << c.interval << ", read " << i;
    }
  }
}

TEST(WatchSchedule, AfterAHoldUpSkipsTheTicksThatPassed) {
  std::vector<double> reads;
  // Held up from 2.1 s to 7.3 s: one row when it resumes, then on the ticks.
  const std::vector<double> rows = RowTimes(1, 10, 2.1, 7.3, &reads);
  const std::vector<double> expected = {0, 1, 2, 7.3, 8, 9};
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rows[i], expected[i], 1e-9) << "row " << i;
}

TEST(ColumnDecimals, KeepsTheMostDecimalsSeenAndWholeColumnsWhole) {
  struct Case {
    std::vector<double> values;
    std::vector<std::string> texts;
    int sent;  // the decimals the instrument sends, when known beforehand; else -1
  };
  const Case cases[] = {
      {{23.9, 24.0, 24.1, -1.0}, {"23.9", "24.0", "24.1", "-1.0"}, -1},
      {{24.0, 23.9, 24.0}, {"24", "23.9", "24.0"}, -1},  // as many as seen so far
      {{986, 1234, 0, -123}, {"986", "1234", "0", "-123"}, -1},
      {{0.25, 1.5, 2}, {"0.25", "1.50", "2.00"}, -1},
      {{1.0 / 3, 2}, {"0.33333333333333331", "2"}, -1},  // beyond the most: all its digits, the column unchanged
      // Known to come in tenths: the first rows too.
      {{17.0, 17.2, 0}, {"17.0", "17.2", "0.0"}, 1},
      {{190, 172}, {"190", "172"}, 0},
      {{17.25, 17}, {"17.25", "17.00"}, 1},  // more than said: as many as seen
      {{17}, {"17.000000"}, 9},              // no more than a value is ever written with
  };
  for (const Case& c : cases) {
    ColumnDecimals columns(2);
    if (c.sent >= 0) columns.AtLeast(1, c.sent);
    for (size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(columns.Format(1, c.values[i]), c.texts[i]) << "value " << i << " of " << c.texts.back();
      EXPECT_EQ(columns.Format(0, 7), "7") << "the other column";
    }
  }
}

TEST(QuietReadings, SaysOnceWhenNothingMovedForTheSpanAndAgainWhenValuesMove) {
  using Change = QuietReadings::Change;
  struct Step {
    double now;
    std::vector<double> values;
    Change change;
  };
  const std::vector<double> a = {23.9, 98.6}, b = {24.0, 98.6};
  const Step steps[] = {
      {0, a, Change::None},         {29.9, a, Change::None},   {30, a, Change::WentQuiet},
      {45, a, Change::None},        {46, b, Change::MovingAgain}, {47, a, Change::None},
      {76.9, a, Change::None},      {77, a, Change::WentQuiet},  {200, a, Change::None},
      {201, {NAN, 98.6}, Change::MovingAgain}, {231, {NAN, 98.6}, Change::WentQuiet},
  };
  QuietReadings quiet(30);
  for (const Step& s : steps) EXPECT_EQ(quiet.Update(s.values, s.now), s.change) << "at " << s.now;
}

TEST(CsvAppend, TakesRowsOnlyIntoAFileWrittenTheSameWayAUnitMissingOnEitherSideAside) {
  SetLanguage(Language::English);
  const std::string bom = "\xEF\xBB\xBF", degC = "\xC2\xB0" "C", degF = "\xC2\xB0" "F";
  const std::string row = "2026-05-04 11:30:00,120;23,9;450\n", last = "2026-05-04 11:45:10,620;24,1;452\n";
  const std::string time = "2026-05-04 11:31:07,005";
  // Two drivers: a thermometer's T1, a light meter's channel.
  const std::vector<AppendColumn> known = {{"a.dll:T1 ", "a.dll:T1 " + degC}, {"b.dll:ch0", "b.dll:(lux)"}};
  const std::vector<AppendColumn> unknown = {{"a.dll:T1 ", ""}, {"b.dll:ch0", ""}};
  const std::string otherColumns = "f.csv has other columns than these drivers (column ";
  const std::string holds = " (the file, unchanged, holds 2 readings, from 2026-05-04 11:30:00,120 to 2026-05-04 "
                            "11:45:10,620): give another file name, for example f-2.csv";
  struct Case {
    std::string existing;
    std::vector<AppendColumn> columns;
    std::string mismatch;
  };
  const Case cases[] = {
      {bom + "time;a.dll:T1 " + degC + ";b.dll:(lux)\n" + row + last, known, ""},
      {bom + "time;a.dll:T1 " + degC + ";b.dll:(lux)\r\n" + row, unknown, ""},
      {bom + "time;a.dll:T1 ;b.dll:ch0\n" + row, known, ""},  // an earlier run's, before any frame
      {bom + "time;a.dll:T1         ;b.dll:ch0        \n", known, ""},  // with room for the units
      {"time;a.dll:T1 " + degC + ";b.dll:(lux)\n" + row, known, ""},  // saved without the mark
      {bom + "time;a.dll:T1 " + degF + ";b.dll:(lux)\n" + row + last, known,
       otherColumns + "2 is \"a.dll:T1 " + degF + "\" there, \"a.dll:T1 " + degC + "\" here), so nothing was added to it" +
           holds},
      {bom + "time;a.dll:T2 " + degC + ";b.dll:(lux)\n" + row + last, unknown,
       otherColumns + "2 is \"a.dll:T2 " + degC + "\" there, \"a.dll:T1\" here), so nothing was added to it" + holds},
      {bom + "time;a.dll:T1 " + degC + ";b.dll:(lux);c.dll:(lux)\n", unknown,
       otherColumns + "4 is \"c.dll:(lux)\" there, \"\" here), so nothing was added to it: give another file name, "
                      "for example f-2.csv"},
      {bom + "time (UTC);a.dll:T1 ;b.dll:ch0\n" + row + last, unknown,
       otherColumns + "1 is \"time (UTC)\" there, \"time\" here), so nothing was added to it" + holds},
      // A T between date and time, as where LibreOffice opens CSV files: the same form.
      {bom + "time;a.dll:T1 " + degC + ";b.dll:(lux)\n2026-05-04T11:30:00,120;23,9;450\n", known, ""},
      {bom + "time;a.dll:T1 " + degC + ";b.dll:(lux)\n2026-05-04 11:30:00.120;23,9;450\n", known,
       "f.csv writes its times another way (\"2026-05-04 11:30:00.120\" there, \"2026-05-04 11:31:07,005\" here), so "
       "nothing was added to it (the file, unchanged, holds 1 reading, from 2026-05-04 11:30:00.120 to 2026-05-04 "
       "11:30:00.120): give another file name, for example f-2.csv"},
  };
  for (const Case& c : cases) {
    const CsvFile file = ReadCsvFile(c.existing, ";");
    EXPECT_EQ(CsvAppendMismatch("f.csv", file, "time", c.columns, time, "f-2.csv"), c.mismatch) << c.existing;
    EXPECT_EQ(CsvAppendMismatch("f.csv", file, "time", c.columns, "2026-05-04T11:31:07,005", "f-2.csv").empty(),
              c.mismatch.empty())
        << c.existing << ", now with a T";
  }
}

// Each unit taken from two frames, again after its driver opened its port
// again, and a header whose cells hold exactly their names.
TEST(Recording, TakesAUnitReadTheSameForASecondAndKeepsValuesUnderItsOwnName) {
  using Change = ChannelUnit::Change;
  const std::string degC = "T1 \xC2\xB0" "C", degF = "T1 \xC2\xB0" "F";
  struct Step {
    double now;
    std::string name;
    Change change;
    bool holds;  // whether a value read under the name goes in
  };
  const Step steps[] = {
      {0, "T1 ", Change::None, false},     {0.5, degC, Change::None, false},  // a first frame: maybe a tail
      {1.0, degF, Change::None, false},    {1.5, degF, Change::None, false},  // the whole frames say otherwise
      {2.0, degF, Change::Proved, true},   {2.5, degC, Change::None, false},  // one odd frame: not taken
      {3.0, degF, Change::None, true},     {9.0, degC, Change::None, false},  // the instrument switched
      {9.5, degC, Change::None, false},    {10.0, degC, Change::Changed, true},
  };
  ChannelUnit unit;
  for (const Step& s : steps) {
    EXPECT_EQ(unit.Update(s.name, s.now), s.change) << "at " << s.now;
    EXPECT_EQ(unit.Holds(s.name), s.holds) << "at " << s.now;
  }
  EXPECT_EQ(unit.Recorded(), degC);

  // The port let go and taken again: no value until a name has held for a
  // second, the first frame being maybe a tail; another unit is a change.
  const Step retaken[] = {
      {20.0, "T1 ", Change::None, false},  {20.5, degC, Change::None, false},
      {21.0, degC, Change::None, false},   {21.5, degC, Change::None, true},
      {22.0, degC, Change::None, true},
  };
  const Step retakenOther[] = {
      {30.0, degF, Change::None, false},   {30.5, degF, Change::None, false},
      {31.0, degF, Change::Changed, true}, {31.5, degF, Change::None, true},
  };
  for (const auto& steps : {std::vector<Step>(std::begin(retaken), std::end(retaken)),
                            std::vector<Step>(std::begin(retakenOther), std::end(retakenOther))}) {
    unit.Retake();
    EXPECT_FALSE(unit.Holds(unit.Recorded()));
    for (const Step& s : steps) {
      EXPECT_EQ(unit.Update(s.name, s.now), s.change) << "retaken, at " << s.now;
      EXPECT_EQ(unit.Holds(s.name), s.holds) << "retaken, at " << s.now;
    }
  }
  EXPECT_EQ(unit.Recorded(), degF);

  struct Label {
    std::string name, before;
  };
  for (const Label& l : {Label{"T1 ", "T1 "}, Label{degC, "T1 "}, Label{"T2*10 \xC2\xB0" "F", "T2*10 "},
                         Label{"", "ch0"}, Label{"(Ft-cd)", "ch0"}}) {
    EXPECT_EQ(LabelBeforeUnit(l.name, 0), l.before) << l.name;
    EXPECT_EQ(NameBeforeUnit(l.name), l.before == "ch0" ? "" : l.before) << l.name;
  }

  // A cell holds its name and no room: spreadsheets show every blank in a
  // column's title, its filter and a chart's legend.
  EXPECT_EQ(MakeRecordingHeader("time", {"T1 ", "lux.dll:ch0", "a;b ", degC, "d\"q "}, ";"),
            "time;T1;lux.dll:ch0;\"a;b\";" + degC + ";\"d\"\"q\"");
}

TEST(Recording, NamesAFreeFileBesideTheOne) {
  const std::set<std::string> taken = {"matin.csv", "matin-2.csv", "d.x/notes"};
  auto isTaken = [&](const std::string& path) { return taken.count(path) != 0; };
  EXPECT_EQ(FreeFileName("matin.csv", isTaken), "matin-3.csv");
  EXPECT_EQ(FreeFileName("C:\\cours\\classe.csv", isTaken), "C:\\cours\\classe-2.csv");
  EXPECT_EQ(FreeFileName("d.x/notes", isTaken), "d.x/notes-2");
  EXPECT_EQ(FreeFileName(".csv", isTaken), ".csv-2");
}

// A driver's port that is missing while another appears: said once, with
// whether it was there before.
TEST(Recording, SaysWhenADriversPortIsMissingAndAnotherHasAppeared) {
  PortMoves moves({"COM3", "COM4", ""}, {"COM1", "COM3"});
  struct Step {
    std::vector<std::string> ports;
    std::string said;  // "driver port wasThere" ...
  };
  const Step steps[] = {
      {{"COM1", "COM3"}, ""},
      {{"COM1"}, ""},                       // COM3 pulled out
      {{"COM1", "COM5"}, "0 COM5 1 1 COM5 0 "},  // back on COM5; COM4 was never there
      {{"COM1", "COM5"}, ""},
      {{"COM1"}, ""},
      {{"COM1", "COM5"}, ""},               // said once
      {{"COM1", "COM5", "COM4"}, "0 COM4 1 "},
      {{"COM1", "COM5", "COM4", "COM3", "COM6"}, ""},  // each driver's port there
  };
  for (const Step& s : steps) {
    std::string said;
    for (const PortMoves::Move& m : moves.Update(s.ports)) {
      said += std::to_string(m.driver) + " " + m.appeared + " " + (m.wasThere ? "1" : "0") + " ";
    }
    EXPECT_EQ(said, s.said) << s.ports.size() << " ports";
  }
}

}  // namespace
