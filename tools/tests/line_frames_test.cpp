// What `probe line` makes of the bytes that arrive: frames cut at carriage
// returns, the layout each fits, and both decoders' readings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_frames.h"

namespace {

TEST(LineFrames, EachFrameShowsItsLayoutAndBothDecodersReadings) {
  struct Case {
    std::string bytes;
    std::string expected;  // after the time column
  };
  const Case cases[] = {
      {"412011009860012\r",
       "\"412011009860012\\r\"  thermometer frame; thermometer: T1 -12 \xC2\xB0" "C, T2 +98.6 \xC2\xB0"
       "F; light meter: 12 lux"},
      {"431021000050250\r",
       "\"431021000050250\\r\"  thermometer frame; thermometer: T1 -250 \xC2\xB0" "F, T2 -0.5 \xC2\xB0"
       "C; light meter: 250 lux"},
      {"400160000001234\r",
       "\"400160000001234\\r\"  light-meter frame; thermometer: T1 +1234 \xC2\xB0" "C, T2 +0 \xC2\xB0"
       "C; light meter: 1234 Ft-cd"},
      // Noise before a frame shifts its fields: what a driver would read.
      {"\x07\xFF" "400150000000450\r",
       "\"\\x07\\xFF400150000000450\\r\"  FITS NEITHER FRAME (wrong baud rate, wrong instrument or noise); "
       "thermometer: T1 +4 \xC2\xB0" "C, T2 +0 \xC2\xB0" "C; light meter: 4 lux"},
      // Bytes at the wrong baud rate.
      {"\xF0\x80\xF8\x1E\x80\xF0\r",
       "\"\\xF0\\x80\\xF8\\x1E\\x80\\xF0\\r\"  FITS NEITHER FRAME (wrong baud rate, wrong instrument or noise); "
       "thermometer: T1 +0 \xC2\xB0" "C, T2 +0 \xC2\xB0" "C; light meter: 0 lux"},
      {"12\r", "\"12\\r\"  FITS NEITHER FRAME (wrong baud rate, wrong instrument or noise); too short: nothing decoded"},
      {"4001600000", "\"4001600000\"  FITS NEITHER FRAME (wrong baud rate, wrong instrument or noise); "
                     "no carriage return: nothing decoded"},
      // One digit missing, and a thermometer sign code out of range.
      {"40016000001234\r", "\"40016000001234\\r\"  FITS NEITHER FRAME (wrong baud rate, wrong instrument or noise); "
                           "thermometer: T1 +234 \xC2\xB0" "C, T2 +1 \xC2\xB0" "C; light meter: 234 Ft-cd"},
      {"\\\"" "00000000001111\r", "\"\\\\\\\"00000000001111\\r\"  FITS NEITHER FRAME (wrong baud rate, wrong "
                                  "instrument or noise); thermometer: T1 +111 \xC2\xB0" "C, T2 +0 \xC2\xB0"
                                  "C; light meter: 111 lux"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescribeFrame({2.5, c.bytes}), "   2.500  " + c.expected);
  }
}

TEST(LineFrames, TheSplitterCutsAtCarriageReturnsAcrossReads) {
  FrameSplitter splitter;
  EXPECT_TRUE(splitter.Add(1.0, "4120").empty());
  EXPECT_TRUE(splitter.Holding());
  const std::vector<LineFrame> frames = splitter.Add(1.25, "11009860012\r400150000000450\r40");
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].bytes, "412011009860012\r");
  EXPECT_EQ(frames[0].seconds, 1.25);
  EXPECT_EQ(frames[1].bytes, "400150000000450\r");
  const std::vector<LineFrame> rest = splitter.Flush(1.5);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].bytes, "40");
  EXPECT_FALSE(splitter.Holding());

  // Noise without a carriage return comes out in pieces as it arrives.
  const std::vector<LineFrame> noise = splitter.Add(2.0, std::string(200, '\xAA'));
  ASSERT_EQ(noise.size(), 2u);
  EXPECT_EQ(noise[0].bytes.size(), 80u);
  EXPECT_EQ(noise[1].bytes.size(), 80u);
  EXPECT_EQ(splitter.Flush(2.0).at(0).bytes.size(), 40u);
}

}  // namespace
