// What `probe line` makes of the bytes that arrive: frames cut at carriage
// returns, the instrument each is a frame of, and both decoders' readings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line/line_frames.h"
#include "messages.h"

namespace {

// A frame shows the reading of the instrument whose frame it is; one that
// is neither's shows what either driver would read in it.
TEST(LineFrames, EachFrameShowsTheReadingOfTheInstrumentItFits) {
  const std::string neither = "FITS NEITHER INSTRUMENT (wrong speed, faulty cable, other instrument or noise)";
  struct Case {
    std::string bytes;
    FrameKind kind;
    std::string expected;  // after the time column
  };
  const Case cases[] = {
      {"412011009860012\r", FrameKind::Thermometer,
       "\"412011009860012\\r\"  thermometer: T1 -12 \xC2\xB0" "C, T2 +98.6 \xC2\xB0" "F"},
      {"431021000050250\r", FrameKind::Thermometer,
       "\"431021000050250\\r\"  thermometer: T1 -250 \xC2\xB0" "F, T2 -0.5 \xC2\xB0" "C"},
      // The light meter's frames: no thermometer reading beside them.
      {"400160000001234\r", FrameKind::LightMeter, "\"400160000001234\\r\"  light meter: 1234 Ft-cd"},
      {"400150000000521\r", FrameKind::LightMeter, "\"400150000000521\\r\"  light meter: 521 lux"},
      // A light meter whose reading has a point.
      {"4001600000012.5\r", FrameKind::LightMeter, "\"4001600000012.5\\r\"  light meter: 12.5 Ft-cd"},
      // A thermometer frame with T2 at 0 and no decimals has the light
      // meter's zeros between unit code and reading, but the thermometer's
      // unit code 01 where the light meter's is 15 or 16: the thermometer's.
      {"401010000001234\r", FrameKind::Thermometer,
       "\"401010000001234\\r\"  thermometer: T1 +1234 \xC2\xB0" "C, T2 +0 \xC2\xB0" "C"},
      // Another instrument's digits (a scale): what a driver would read.
      {"000000012345670\r", FrameKind::Neither,
       "\"000000012345670\\r\"  " + neither + "; a driver would read: thermometer T1 +5670 \xC2\xB0"
       "C, T2 +1234 \xC2\xB0" "C; light meter 5670 lux"},
      // Noise before a frame shifts its fields: what a driver would read.
      {"\x07\xFF" "400150000000450\r", FrameKind::Neither,
       "\"\\x07\\xFF400150000000450\\r\"  " + neither + "; a driver would read: thermometer T1 +4 \xC2\xB0"
       "C, T2 +0.0 \xC2\xB0" "C; light meter 4 lux"},
      // Bytes at the wrong baud rate.
      {"\xF0\x80\xF8\x1E\x80\xF0\r", FrameKind::Neither,
       "\"\\xF0\\x80\\xF8\\x1E\\x80\\xF0\\r\"  " + neither + "; a driver would read: thermometer T1 +0 \xC2\xB0"
       "C, T2 +0 \xC2\xB0" "C; light meter 0 lux"},
      {"12\r", FrameKind::Neither, "\"12\\r\"  " + neither + "; too short: nothing read"},
      {"4001600000", FrameKind::Neither, "\"4001600000\"  " + neither + "; no end of line: nothing read"},
      // One digit missing, and a thermometer sign code out of range.
      {"40016000001234\r", FrameKind::Neither,
       "\"40016000001234\\r\"  " + neither + "; a driver would read: thermometer T1 +234 \xC2\xB0" "C, T2 +1 "
       "\xC2\xB0" "C; light meter 234 Ft-cd"},
      {"\\\"" "00000000001111\r", FrameKind::Neither,
       "\"\\\\\\\"00000000001111\\r\"  " + neither + "; a driver would read: thermometer T1 +111 \xC2\xB0"
       "C, T2 +0 \xC2\xB0" "C; light meter 111 lux"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindOf(c.bytes), c.kind) << c.expected;
    EXPECT_EQ(DescribeFrame({2.5, c.bytes}), "   2.500  " + c.expected);
  }
  // The same in French, with the decimal comma.
  SetLanguage(Language::French);
  EXPECT_EQ(DescribeFrame({2.5, "412011009860012\r"}),
            "   2,500  \"412011009860012\\r\"  thermom\xC3\xA8tre : T1 -12 \xC2\xB0" "C, T2 +98,6 \xC2\xB0" "F");
  EXPECT_EQ(DescribeFrame({2.5, "400150000000521\r"}), "   2,500  \"400150000000521\\r\"  luxm\xC3\xA8tre : 521 lux");
  EXPECT_EQ(DescribeFrame({2.5, "12\r"}),
            "   2,500  \"12\\r\"  NE CORRESPOND \xC3\x80 AUCUN DES DEUX APPAREILS (vitesse de transmission incorrecte, c\xC3\xA2"
            "ble d\xC3\xA9" "fectueux, autre appareil ou parasites) ; message trop court : aucune mesure lue");
  SetLanguage(Language::English);
}

// A reading shows the decimals it was sent with: the thermometer's flag says
// tenths (19.0, not 19) or whole degrees; the light meter's field as it is
// written; and never fewer than a garbled field's value needs.
TEST(LineFrames, EachReadingShowsTheResolutionItWasSentWith) {
  const struct {
    std::string bytes;
    std::string reading;  // after the frame's bytes
  } cases[] = {
      {"401011101900190\r", "thermometer: T1 +19.0 \xC2\xB0" "C, T2 +19.0 \xC2\xB0" "C"},
      {"401011001900190\r", "thermometer: T1 +190 \xC2\xB0" "C, T2 +19.0 \xC2\xB0" "C"},
      {"411010101900000\r", "thermometer: T1 -0.0 \xC2\xB0" "C, T2 +190 \xC2\xB0" "C"},
      {"400150000000450\r", "light meter: 450 lux"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DescribeFrame({0, c.bytes}), "   0.000  \"" + c.bytes.substr(0, 15) + "\\r\"  " + c.reading);
  }
  // The light meter's field written with its point: as many decimals.
  EXPECT_NE(DescribeFrame({0, "4001500000012.0\r"}).find("light meter: 12.0 lux"), std::string::npos);
  // T1 in tenths from a field 01.5: 0.15 needs two decimals.
  EXPECT_NE(DescribeFrame({0, "4010111019001.5\r"}).find("T1 +0.15 \xC2\xB0"), std::string::npos);
}

// What watch knows of a driver's columns before their values come: the
// most decimals the instrument's whole frames heard on its port carried.
TEST(LineFrames, EachChannelsDecimalsComeFromTheWholeFramesOfItsInstrument) {
  const std::string tenths = "401011101900190\r", whole = "401010001900190\r", t1Tenths = "401010101900190\r";
  const std::string light = "400150000000450\r";
  struct Case {
    Instrument instrument;
    std::vector<std::string> frames;
    std::vector<int> decimals;  // T1, T2, T1*10, T2*10; or the light meter's one
  };
  const Instrument T = Instrument::Thermometer, L = Instrument::LightMeter;
  const Case cases[] = {
      {T, {tenths}, {1, 1, 0, 0}},
      {T, {whole}, {0, 0, 0, 0}},
      // A tail first (a port opened mid-frame) says nothing; the most of the rest.
      {T, {"11\r", whole, t1Tenths}, {1, 0, 0, 0}},
      {T, {}, {}},
      {T, {light}, {}},  // the other instrument's frames
      {L, {light}, {0}},
      {L, {light, "4001500000012.5\r", "400150000000.45\r"}, {2}},  // readings with a point
      {L, {"\x07" + tenths}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChannelDecimals(c.instrument, c.frames), c.decimals) << c.frames.size() << " frames";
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
