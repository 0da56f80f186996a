// The recording format: what probe line writes, instrument_sim replay reads
// back, and what it refuses as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "escaped_bytes.h"
#include "line_recording.h"

namespace {

TEST(LineRecording, EveryByteValueSurvivesEscaping) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string text = EscapeBytes(all);
  for (char c : text) EXPECT_TRUE(c >= 32 && c < 127) << "unprintable in " << text;
  std::string back;
  ASSERT_TRUE(UnescapeBytes(text, &back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(EscapeBytes("12\r\x07\\\""), "12\\r\\x07\\\\\\\"");
}

TEST(LineRecording, WhatIsWrittenReadsBackRead) {
  const std::vector<RecordedRead> reads = {{0.000014, "4120110"}, {0.25, "09860012\r"}, {1.5, std::string("\0\xFF\"", 3)}};
  std::string text = RecordingStart("probe 1.0.0, line COM2");
  size_t bytes = 0;
  for (const RecordedRead& r : reads) {
    text += RecordingLine(r);
    bytes += r.bytes.size();
  }
  text += RecordingEnd(reads.size(), bytes);
  EXPECT_EQ(text,
            "serial-line-recording 1\n"
            "# probe 1.0.0, line COM2\n"
            "0.000014 \"4120110\"\n"
            "0.250000 \"09860012\\r\"\n"
            "1.500000 \"\\x00\\xFF\\\"\"\n"
            "end 3 reads 19 bytes\n");
  std::vector<RecordedRead> parsed;
  std::string error;
  ASSERT_TRUE(ParseRecording(text, &parsed, &error)) << error;
  ASSERT_EQ(parsed.size(), reads.size());
  for (size_t i = 0; i < reads.size(); ++i) {
    EXPECT_EQ(parsed[i].seconds, reads[i].seconds);
    EXPECT_EQ(parsed[i].bytes, reads[i].bytes);
  }
}

TEST(LineRecording, ARecordingThatIsNotWholeIsRefused) {
  const std::string head = "serial-line-recording 1\n0.1 \"4001\"\n0.2 \"50000000450\\r\"\n";
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"", "not a recording: it does not begin with 'serial-line-recording 1'"},
      {"timestamp,T1\n2024-05-01,12\n", "not a recording: it does not begin with 'serial-line-recording 1'"},
      {std::string("\x89PNG\r\n\x1A\n", 8), "not a recording: it does not begin with 'serial-line-recording 1'"},
      {"serial-line-recording 2\nend 0 reads 0 bytes\n", "line 1: 'serial-line-recording 2': this program reads only 'serial-line-recording 1'"},
      {"serial-line-recording 1\r\nend 0 reads 0 bytes\r\n",
       "line 1: 'serial-line-recording 1\\r': this program reads only 'serial-line-recording 1'"},
      {head, "truncated: no end line after line 3"},
      {head.substr(0, head.size() - 5), "line 3: cut short: the file ends inside this line (truncated)"},
      {head + "end 2 reads 16 bytes", "line 4: cut short: the file ends inside this line (truncated)"},
      {head + "end 3 reads 16 bytes\n", "line 4: the end line counts 3 reads of 16 bytes, but 2 reads of 16 bytes precede it"},
      {head + "end 2 reads 15 bytes\n", "line 4: the end line counts 2 reads of 15 bytes, but 2 reads of 16 bytes precede it"},
      {head + "end 2 reads 16 bytes\n0.3 \"1\"\n", "line 5: text after the end line"},
      {head + "0.3 1\nend 3 reads 16 bytes\n", "line 4: the bytes are not an escaped text in double quotes"},
      {head + "0.3 \"\\q\"\nend 3 reads 16 bytes\n", "line 4: the bytes are not an escaped text in double quotes"},
      {head + "0.3 \"\\x4\"\nend 3 reads 16 bytes\n", "line 4: the bytes are not an escaped text in double quotes"},
      {head + "0.3 \"\"\nend 3 reads 15 bytes\n", "line 4: a read of no bytes"},
      {head + "end 2 reads\n", "line 4: a malformed end line: 'end 2 reads'"},
  };
  for (const Case& c : cases) {
    std::vector<RecordedRead> reads{{9.0, "untouched"}};
    std::string error;
    EXPECT_FALSE(ParseRecording(c.text, &reads, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].bytes, "untouched");
  }
}

// A time decides when a replay sends, and a replay sleeps until it: only
// digits, never going back, at most a day after the port opened.
TEST(LineRecording, ATimeOutOfRangeIsRefusedWithItsLine) {
  const std::string manyDigits(400, '9');  // beyond what a double holds
  struct Case {
    std::string time;
    std::string error;
  };
  const Case cases[] = {
      {"-0.3", "a negative time: '-0.3'"},
      {"-0", "a negative time: '-0'"},
      {"nan", "a time that is not a number: 'nan'"},
      {"-NaN", "a time that is not a number: '-NaN'"},
      {"inf", "a time more than a day after the port opened: 'inf'"},
      {"Infinity", "a time more than a day after the port opened: 'Infinity'"},
      {"1e23", "a time more than a day after the port opened: '1e23'"},
      {"1000000000000000", "a time more than a day after the port opened: '1000000000000000'"},
      {"86400.000001", "a time more than a day after the port opened: '86400.000001'"},
      {manyDigits, "a time more than a day after the port opened: '" + manyDigits.substr(0, 40) + "...'"},
      {"1e2", "expected a time in seconds, a space and the bytes in double quotes"},
      {"0x10", "expected a time in seconds, a space and the bytes in double quotes"},
      {"+0.5", "expected a time in seconds, a space and the bytes in double quotes"},
      {"0.5.", "expected a time in seconds, a space and the bytes in double quotes"},
      {"0.19", "the time goes back"},
  };
  for (const Case& c : cases) {
    const std::string text = "serial-line-recording 1\n# a comment\n0.1 \"4001\"\n0.2 \"5\"\n" + c.time +
                             " \"6\"\nend 3 reads 6 bytes\n";
    std::vector<RecordedRead> reads;
    std::string error;
    EXPECT_FALSE(ParseRecording(text, &reads, &error)) << c.time;
    EXPECT_EQ(error, "line 5: " + c.error) << c.time;
  }

  // The same microsecond twice (two quick reads), and the last moment of the day.
  const std::string edges = "serial-line-recording 1\n0.2 \"4\"\n0.200000 \"5\"\n86400.000000 \"6\"\nend 3 reads 3 bytes\n";
  std::vector<RecordedRead> reads;
  std::string error;
  ASSERT_TRUE(ParseRecording(edges, &reads, &error)) << error;
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[1].seconds, 0.2);
  EXPECT_EQ(reads[2].seconds, 86400.0);
}

}  // namespace
