#pragma once
// What a port carried while the probe listened: one of the two instruments,
// nothing, or bytes that fit neither. A pure function of the frames that
// arrived, so that a table of frames can test it.
//
// How the instruments are told apart: every frame of either is 15 digits and
// a carriage return (line_frames.h), and the thermometer's also holds its
// codes at positions 2 to 7 (sign 0-3, unit codes 1-2 and 01-02, decimal
// flags 0-1). A light meter's position 4 is the first digit of its unit code
// (15 or 16), where a thermometer always has 0. So a port whose frames keep
// to the thermometer's codes carries a thermometer, and one whose frames
// mostly fall outside them a light meter; a thermometer's frame outside its
// codes is a damaged one (a flipped bit turns one digit into another).
#include <string>
#include <vector>

enum class LineContent { Silent, Thermometer, LightMeter, Unfit };

struct LineVerdict {
  LineContent content;
  int frames;   // whole frames weighed: the first, when cut short, is not
  int damaged;  // of those, the ones that fit neither instrument
};

// frames: the frames as the splitter gave them, in their order; held: bytes
// left over without their carriage return when the listening ended (a frame
// under way, not weighed).
//
// The first frame is left out when it fits neither layout: the port may
// have been opened in the middle of a frame. An instrument needs more whole
// frames that fit its layout than frames that fit neither; damaged frames
// among good ones are counted in `damaged`.
LineVerdict ClassifyLine(const std::vector<std::string>& frames, bool held);
