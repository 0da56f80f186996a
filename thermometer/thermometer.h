#pragma once
// The dual thermometer's frame decoder and its device state: the last
// decoded frame.
#include <cstddef>

extern double T1;  // input 1, in T1UnitLabel
extern double T2;  // input 2, in T2UnitLabel
extern const char* T1UnitLabel;  // "°C", "°F", or empty before the first frame
extern const char* T2UnitLabel;

constexpr int ThermometerChannels = 4;

// Decodes a frame of any length and byte values into the state above.
void DecodeThermometerFrame(const unsigned char* text, size_t length);
