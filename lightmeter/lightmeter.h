#pragma once
// The light meter's frame decoder and its device state: the last decoded
// frame.
#include <cstddef>

extern double Illuminance;       // the reading field's number, unscaled
extern const char* UnitLabel;    // "(lux)", "(Ft-cd)", or empty before the first frame

// Decodes a frame of any length and byte values into the state above.
void DecodeLightMeterFrame(const unsigned char* text, size_t length);
