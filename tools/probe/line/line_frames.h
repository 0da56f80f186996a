#pragma once
// What `probe line` makes of the bytes that arrive: frames cut at each
// carriage return, the layout each fits, and what each instrument's decoder
// reads in it.
#include <string>
#include <vector>

#include "drivers/driver_files.h"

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

enum class FrameLayout { Thermometer, LightMeter, Both, Neither };

// The thermometer's layout: 15 characters and a carriage return, position 1
// a digit, 2 a sign code 0-3, 3 a unit code 1-2, 4-5 01 or 02, 6-7 decimal
// flags 0-1, 8-15 digits. The light meter's: 15 digits and a carriage
// return, its unit code at 4-5 and its reading at 12-15, zeros between them
// as it sends them. A thermometer frame with zeros at 6-11 (T2 reading 0
// without decimals) therefore fits both; any other thermometer frame is the
// thermometer's only, its layout being the stricter.
FrameLayout LayoutOf(const std::string& frame);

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
// the whole frames of its layout among those heard were sent with; empty
// when no such frame was heard.
std::vector<int> ChannelDecimals(Instrument instrument, const std::vector<std::string>& frames);

// One line for the frame in the current language: its arrival time, its
// bytes escaped, and the reading of the instrument whose layout it fits (of
// both when it fits both; and, when it fits neither, what either driver
// would read in it), UTF-8.
std::string DescribeFrame(const LineFrame& frame);
