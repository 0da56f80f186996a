// The thermometer bound to the core: its frames go to its decoder, and its
// channels are T1, T2 and both times ten.
#include "thermometer.h"

#include <cstdint>

#include "device.h"
#include "frame_reception.h"
#include "rounding.h"
#include "shared_readings.h"
#include "caller_cells.h"

const FrameKind DeviceFrames = FrameKind::Thermometer;

namespace {

// The readings as the host's threads see them, published after each decode.
Reading<double> ReadT1{0.0};
Reading<double> ReadT2{0.0};
Reading<const char*> ReadT1UnitLabel{""};
Reading<const char*> ReadT2UnitLabel{""};

struct Channel {
  const char* name;
  const Reading<double>* value;
  const Reading<const char*>* unitLabel;
  double factor;
};
const Channel Channels[ThermometerChannels] = {
    {"T1", &ReadT1, &ReadT1UnitLabel, 1.0},
    {"T2", &ReadT2, &ReadT2UnitLabel, 1.0},
    {"T1*10", &ReadT1, &ReadT1UnitLabel, 10.0},
    {"T2*10", &ReadT2, &ReadT2UnitLabel, 10.0},
};

constexpr size_t NameLengthMax = 15;

bool IsChannel(int32_t n) { return n >= 0 && n < ThermometerChannels; }

double Value(int32_t n) { return Channels[n].value->Get() * Channels[n].factor; }

// "<name> <unit label>", cut to NameLengthMax; empty for no channel. Written
// into the calling thread's own buffer.
const char* WriteName(char (&buffer)[ChannelNameSize], int32_t n) {
  size_t length = 0;
  auto append = [&](const char* text) {
    for (; *text != '\0' && length < NameLengthMax; ++text) buffer[length++] = *text;
  };
  if (IsChannel(n)) {
    append(Channels[n].name);
    append(" ");
    append(Channels[n].unitLabel->Get());
  }
  buffer[length] = '\0';
  return buffer;
}

}  // namespace

void PublishReadings() {
  ReadT1.Publish(T1);
  ReadT2.Publish(T2);
  ReadT1UnitLabel.Publish(T1UnitLabel);
  ReadT2UnitLabel.Publish(T2UnitLabel);
}

void DecodeFrame(const unsigned char* text, size_t length) {
  DecodeThermometerFrame(text, length);
  PublishReadings();
}

int32_t DeviceEa(int32_t n) {
  PollDevice();
  if (!IsChannel(n)) return NoChannel;
  return RoundHalfEven(Value(n));
}

double DeviceEad(int32_t n) {
  PollDevice();
  if (!IsChannel(n)) return NoChannelValue;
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
