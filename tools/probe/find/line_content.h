#pragma once
// What a port carried while the probe listened: one of the two instruments,
// nothing, or bytes that fit neither. A pure function of the frames that
// arrived, so that a table of frames can test it.
//
// How the instruments are told apart: by the one rule that the drivers
// apply too, core/frame_recognizer.h (through line_frames.h's KindOf).
// A frame is exactly one instrument's 15 characters and carriage return, or
// neither's: the two layouts differ at position 4 (the thermometer's 0 of
// T1's unit code 01-02, the light meter's 1 of its unit code 15 or 16), and
// other lines of digits (a scale, a counter, another meter) are neither's.
// A port whose frames are mostly one instrument's carries that instrument.
#include <string>
#include <vector>

enum class LineContent { Silent, Thermometer, LightMeter, Unfit };

struct LineVerdict {
  LineContent content;
  int frames;   // whole frames weighed: the first, when cut short, is not
  int damaged;  // of those, the ones that are not the instrument's frames
};

// frames: the frames as the splitter gave them, in their order; held: bytes
// left over without their carriage return when the listening ended (a frame
// under way, not weighed).
//
// The first frame is left out when it is neither instrument's: the port may
// have been opened in the middle of a frame. An instrument needs more whole
// frames that are either instrument's than frames that are neither's; the
// one with more frames wins, the thermometer on a tie. The frames among
// them that are not its own (neither's, or the other instrument's) are
// counted in `damaged`.
LineVerdict ClassifyLine(const std::vector<std::string>& frames, bool held);
