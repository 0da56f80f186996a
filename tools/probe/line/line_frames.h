#pragma once
// What `probe line` makes of the bytes that arrive: frames cut at each
// carriage return, the instrument each is a frame of, and what each
// instrument's decoder reads in it.
#include <string>
#include <vector>

#include "drivers/driver_files.h"
#include "frame_recognizer.h"

// A frame as it came: its bytes, the carriage return included when there
// was one, and the time of the read that completed it.
struct LineFrame {
  double seconds;
  std::string bytes;
};

// Cuts the byte stream into frames. Bytes that run on without a carriage
// return are given out as they are once they exceed what any frame holds,
// or when the line has gone quiet, so that noise shows as it arrives.
class FrameSplitter {
 public:
  std::vector<LineFrame> Add(double seconds, const std::string& bytes);
  // What is held without a carriage return, if anything, and forgets it.
  std::vector<LineFrame> Flush(double seconds);
  bool Holding() const { return !pending_.empty(); }

 private:
  std::string pending_;
};

// The instrument whose frame this is, by the one rule that the drivers and
// `find` apply too (core/frame_recognizer.h): exactly the thermometer's or
// the light meter's 15 characters and carriage return, else Neither. What
// the decoders would read is another matter: they read any bytes.
FrameKind KindOf(const std::string& frame);

// The decimals each reading of a frame is sent with: the thermometer says
// by a flag whether each temperature is in tenths or whole degrees; the
// light meter writes its reading as it is (0450, or 12.5).
struct FrameDecimals {
  int t1;
  int t2;
  int illuminance;
};
FrameDecimals DecimalsOf(const std::string& frame);

// The decimals of each analog input of a driver for the instrument (the
// thermometer's T1, T2, T1*10, T2*10; the light meter's one), the most that
// the instrument's frames among those heard were sent with; empty when no
// such frame was heard.
std::vector<int> ChannelDecimals(Instrument instrument, const std::vector<std::string>& frames);

// One line for the frame in the current language: its arrival time, its
// bytes escaped, and the reading of the instrument whose frame it is (and,
// when it is neither's, what either driver would read in it), UTF-8.
std::string DescribeFrame(const LineFrame& frame);
