#include "frame_reception.h"

#include <cstdint>
#include <cstring>

#include "device.h"
#include "line_owner.h"
#include "ucommw32.h"

FrameText FrameBuffer = {{}, 0};
unsigned char LastChar = 0;

bool SkipToTerminator = false;

void PollDevice() {
  // One thread reads the line at a time. A caller that finds it held
  // answers from the readings as they stand instead of waiting: the holder
  // may be held for a read time-out by a failing line, or stopped.
  bool fromEndedHolder = false;
  if (!TryTakeLine(&fromEndedHolder)) return;
  // Only the port's own unit knows of a new stream; a holder that ended
  // left its frame half read.
  if (TakeLineBreak() || fromEndedHolder) {
    FrameBuffer.length = 0;
    LastChar = 0;
    SkipToTerminator = true;
  }
  while (BytesWaiting() != 0) {
    const unsigned char c = ReadByte();
    LastChar = c;
    if (SkipToTerminator) {
      SkipToTerminator = c != FrameTerminator;
    } else if (FrameBuffer.length < FrameCapacity) {
      FrameBuffer.chars[FrameBuffer.length++] = c;
    }
    // A line that keeps reporting bytes it cannot deliver would otherwise
    // hold the host's thread for good, one time-out after another.
    if (ReadTimedOut) break;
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
