#include "frame_reception.h"

#include <cstdint>
#include <cstring>

#include "device.h"
#include "shared_readings.h"
#include "ucommw32.h"

FrameText FrameBuffer = {{}, 0};
unsigned char LastChar = 0;

void PollDevice() {
  // One thread reads the line at a time. A caller that finds it being read
  // answers from the readings as they stand instead of waiting: the reader
  // may be held for a read time-out by a failing line.
  if (!TryLockLine()) return;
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
    ReadingsHeld held;
    DecodeFrame(frame, length);
  }
  UnlockLine();
}
