// What watch makes of its readings, driven without a clock or a driver: when
// it reads and writes, the decimals of a column, a driver's values that stay
// put, and whether a CSV file already there takes the rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "column_decimals.h"
#include "csv_append.h"
#include "messages.h"
#include "quiet_readings.h"
#include "watch_schedule.h"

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

TEST(CsvAppend, TakesRowsOnlyIntoAFileWrittenTheSameWay) {
  SetLanguage(Language::English);
  const std::string bom = "\xEF\xBB\xBF";
  const std::string header = "time;a.dll:T1 \xC2\xB0" "C;b.dll:(lux)";
  const std::string row = "2026-05-04 11:30:00,120;23,9;450\n";
  const std::string time = "2026-05-04 11:31:07,005";
  struct Case {
    std::string existing;
    std::string mismatch;
  };
  const Case cases[] = {
      {bom + header + "\n" + row + row, ""},
      {bom + header + "\r\n" + row, ""},
      {bom + header + "\n", ""},
      {header + "\n" + row, ""},  // a spreadsheet saved it without the mark
      {bom + "time;a.dll:T1 \xC2\xB0" "F;b.dll:(lux)\n" + row,
       "f.csv has other columns than these drivers (column 2 is \"a.dll:T1 \xC2\xB0" "F\" there, \"a.dll:T1 \xC2\xB0"
       "C\" here), so the readings are not added to it: give another file name, or --replace to write over it"},
      {bom + header + ";c.dll:(lux)\n" + row, "f.csv has other columns than these drivers (column 4 is \"c.dll:(lux)\" "
                                                "there, \"\" here), so the readings are not added to it: give another "
                                                "file name, or --replace to write over it"},
      {bom + "time (UTC);a.dll:T1 \xC2\xB0" "C;b.dll:(lux)\n", "f.csv has other columns than these drivers (column 1 "
                                                               "is \"time (UTC)\" there, \"time\" here), so the "
                                                               "readings are not added to it: give another file name, "
                                                               "or --replace to write over it"},
      {bom + "time,a.dll:T1 \xC2\xB0" "C,b.dll:(lux)\n",
       "f.csv has other columns than these drivers (column 1 is \"time,a.dll:T1 \xC2\xB0" "C,b.dll:(lux)\" there, "
       "\"time\" here), so the readings are not added to it: give another file name, or --replace to write over it"},
      {bom + header + "\n2026-05-04 11:30:00.120;23,9;450\n",
       "f.csv writes its times another way (\"2026-05-04 11:30:00.120\" there, \"2026-05-04 11:31:07,005\" here), so "
       "the readings are not added to it: give another file name, or --replace to write over it"},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvAppendMismatch("f.csv", c.existing, header, ";", time), c.mismatch) << c.existing;
}

}  // namespace
