// The light meter bound to the core: its frames go to its decoder. One
// channel, 0, named after the unit; other indexes answer at once and leave
// the line alone.
#include "lightmeter.h"

#include <cstdint>

#include "device.h"
#include "frame_reception.h"
#include "rounding.h"
#include "shared_readings.h"
#include "caller_cells.h"

const FrameKind DeviceFrames = FrameKind::LightMeter;

namespace {

// The readings as the host's threads see them, published after each decode.
Reading<double> ReadIlluminance{0.0};
Reading<const char*> ReadUnitLabel{""};

}  // namespace

void PublishReadings() {
  ReadIlluminance.Publish(Illuminance);
  ReadUnitLabel.Publish(UnitLabel);
}

void DecodeFrame(const unsigned char* text, size_t length) {
  DecodeLightMeterFrame(text, length);
  PublishReadings();
}

int32_t DeviceEa(int32_t n) {
  if (n != 0) return NoChannel;
  PollDevice();
  return RoundHalfEven(ReadIlluminance.Get());
}

double DeviceEad(int32_t n) {
  if (n != 0) return NoChannelValue;
  PollDevice();
  return ReadIlluminance.Get();
}

// The unit's label, in the calling thread's own buffer; nead answers
// through it.
const char* DeviceNea(int32_t n) {
  if (n == 0) PollDevice();
  char* name = CallerCells()->nea;
  size_t length = 0;
  if (n == 0) {
    const char* label = ReadUnitLabel.Get();
    for (; label[length] != '\0' && length + 1 < ChannelNameSize; ++length) name[length] = label[length];
  }
  name[length] = '\0';
  return name;
}

const char* DeviceNead(int32_t n) { return DeviceNea(n); }
