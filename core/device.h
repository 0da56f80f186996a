#pragma once
// What a device folder supplies to the core. Exactly one device is linked
// into each deliverable; the core calls these names and nothing else of it.
#include <cstddef>
#include <cstdint>

#include "frame_recognizer.h"

// The answer where a channel or value does not exist.
constexpr int32_t NoChannel = -777;
constexpr double NoChannelValue = -777.0;

// The instrument whose frames the device decodes: a driver that finds its
// port looks for them.
extern const FrameKind DeviceFrames;

// Decodes a frame of 6 to 20 characters (any byte values), overwrites the
// whole device state and publishes its readings (shared_readings.h). Called
// only by PollDevice, on the thread that holds the line.
void DecodeFrame(const unsigned char* text, size_t length);

// Makes the device state as it stands the readings that answers are taken
// from; DecodeFrame does it after every decode.
void PublishReadings();

// The answers of the four analog-input operations for channel n, each
// polling the line as the device requires, then taking one published
// reading.
int32_t DeviceEa(int32_t n);
double DeviceEad(int32_t n);
const char* DeviceNea(int32_t n);
const char* DeviceNead(int32_t n);
