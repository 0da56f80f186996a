#include "frame_reception.h"

#include <cstdint>
#include <cstring>

#include "device.h"
#include "ucommw32.h"

FrameText FrameBuffer = {{}, 0};
unsigned char LastChar = 0;

void PollDevice() {
  while (BytesWaiting() != 0) {
    const unsigned char c = ReadByte();
    LastChar = c;
    if (FrameBuffer.length < FrameCapacity) FrameBuffer.chars[FrameBuffer.length++] = c;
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
}
