#pragma once
// What `probe line` makes of the bytes that arrive: frames cut at each
// carriage return, the layout each fits, and what each instrument's decoder
// reads in it.
#include <string>
#include <vector>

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

enum class FrameLayout { Thermometer, LightMeter, Neither };

// The thermometer's layout: 15 characters and a carriage return, position 1
// a digit, 2 a sign code 0-3, 3 a unit code 1-2, 4-5 01 or 02, 6-7 decimal
// flags 0-1, 8-15 digits. The light meter's: 15 digits and a carriage
// return. A frame that fits both is reported as the thermometer's, whose
// layout is the stricter.
FrameLayout LayoutOf(const std::string& frame);

// One line for the frame: its arrival time, its bytes escaped, its layout,
// and both decoders' readings (UTF-8), as a driver would decode it.
std::string DescribeFrame(const LineFrame& frame);
