// The thermometer bound to the core: its frames go to its decoder, and its
// channels are T1, T2 and both times ten.
#include "thermometer.h"

#include <cstdint>

#include "device.h"
#include "frame_reception.h"
#include "rounding.h"
#include "shared_readings.h"

namespace {

struct Channel {
  const char* name;
  const double* value;
  const char* const* unitLabel;
  double factor;
};
const Channel Channels[ThermometerChannels] = {
    {"T1", &T1, &T1UnitLabel, 1.0},
    {"T2", &T2, &T2UnitLabel, 1.0},
    {"T1*10", &T1, &T1UnitLabel, 10.0},
    {"T2*10", &T2, &T2UnitLabel, 10.0},
};

constexpr size_t NameLengthMax = 15;

bool IsChannel(int32_t n) { return n >= 0 && n < ThermometerChannels; }

double Value(int32_t n) { return *Channels[n].value * Channels[n].factor; }

// "<name> <unit label>", cut to NameLengthMax; empty for no channel. Written
// into the calling thread's own buffer.
const char* WriteName(char (&buffer)[ChannelNameSize], int32_t n) {
  size_t length = 0;
  auto append = [&](const char* text) {
    for (; *text != '\0' && length < NameLengthMax; ++text) buffer[length++] = *text;
  };
  ReadingsHeld held;
  if (IsChannel(n)) {
    append(Channels[n].name);
    append(" ");
    append(*Channels[n].unitLabel);
  }
  buffer[length] = '\0';
  return buffer;
}

}  // namespace

void DecodeFrame(const unsigned char* text, size_t length) { DecodeThermometerFrame(text, length); }

int32_t DeviceEa(int32_t n) {
  PollDevice();
  if (!IsChannel(n)) return NoChannel;
  ReadingsHeld held;
  return RoundHalfEven(Value(n));
}

double DeviceEad(int32_t n) {
  PollDevice();
  if (!IsChannel(n)) return NoChannelValue;
  ReadingsHeld held;
  return Value(n);
}

const char* DeviceNea(int32_t n) {
  PollDevice();
  return WriteName(CallerCells()->nea, n);
}

const char* DeviceNead(int32_t n) {
  PollDevice();
  return WriteName(CallerCells()->nead, n);
}
