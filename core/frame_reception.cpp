#include "frame_reception.h"

#include <cstdint>
#include <cstring>

#include "device.h"
#include "line_owner.h"
#include "ucommw32.h"

FrameText FrameBuffer = {{}, 0};
unsigned char LastChar = 0;

bool SkipToTerminator = false;

namespace {

// What was gathered belongs to a frame that lost bytes: it is dropped, and
// so is everything up to the next carriage return, where whole frames
// begin again.
void BreakFrame() {
  FrameBuffer.length = 0;
  LastChar = 0;
  SkipToTerminator = true;
}

}  // namespace

void PollDevice() {
  // One thread reads the line at a time. A caller that finds it held
  // answers from the readings as they stand instead of waiting: the holder
  // may be held for a read time-out by a failing line, or stopped.
  bool fromEndedHolder = false;
  if (!TryTakeLine(&fromEndedHolder)) return;
  // Only the port's own unit knows of a new stream; a holder that ended
  // left its frame half read.
  if (TakeLineBreak() || fromEndedHolder) BreakFrame();
  while (BytesWaiting() != 0) {
    const unsigned char c = ReadByte();
    // A read that failed or timed out lost a byte: the frame it cut would
    // decode with every later field shifted. The drain ends there too, or
    // a line that keeps reporting bytes it cannot deliver would hold the
    // host's thread for good.
    if (ReadTimedOut) {
      BreakFrame();
      break;
    }
    LastChar = c;
    if (SkipToTerminator) {
      SkipToTerminator = c != FrameTerminator;
    } else if (FrameBuffer.length < FrameCapacity) {
      FrameBuffer.chars[FrameBuffer.length++] = c;
    }
  }
  if (LastChar == FrameTerminator && FrameBuffer.length >= ShortestDecodedFrame) {
    unsigned char frame[FrameCapacity];
    const size_t length = FrameBuffer.length;
    std::memcpy(frame, FrameBuffer.chars, length);
    FrameBuffer.length = 0;
    DecodeFrame(frame, length);
  }
  ReleaseLine();
}
