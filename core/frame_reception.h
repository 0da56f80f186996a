#pragma once
// Frame reception: gathers what the line has received into FrameBuffer and,
// when a drain ends on a carriage return, hands the buffer to the device's
// DecodeFrame. The field rules decoders read a frame by come with it.
#include <cstddef>

#include "field_rules.h"

constexpr size_t FrameCapacity = 20;
constexpr unsigned char FrameTerminator = 13;  // carriage return
constexpr size_t ShortestDecodedFrame = 6;     // a drain ending on CR with fewer decodes nothing

// The characters read since the last decode, as far as they fit; any byte
// value, NUL included.
struct FrameText {
  unsigned char chars[FrameCapacity];
  size_t length;
};
extern FrameText FrameBuffer;
// The last character read from the line, stored or dropped.
extern unsigned char LastChar;
// After a line break, a take-over of the line, or a read that failed or
// timed out, bytes are dropped up to and including the next carriage
// return, so that no frame is put together from a piece of one.
extern bool SkipToTerminator;

// Drains the line into FrameBuffer and decodes it when the last character
// read is a carriage return and more than 5 characters are held. Returns at
// once, reading nothing, while another thread holds the line. After the
// port was lost or opened anew, the line taken from a thread that ended
// while holding it, or a read that failed or timed out, drops what was
// gathered and what arrives up to the next carriage return; a read that
// failed or timed out also ends the drain.
void PollDevice();
