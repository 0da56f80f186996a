#pragma once
// One frame of each instrument whose every answer is worked out, for the
// tests that need a frame and know what the drivers make of it.
#include <string>

// T1 45.6 °F, T2 -123 °C: 15 characters and the carriage return.
inline const std::string ThermometerExampleFrame = "x21020101230456\r";
// Unit code 16 (foot-candles), reading 12.3.
inline const std::string LightMeterExampleFrame = "LX 16 0000 12.3\r";
