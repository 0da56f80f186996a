#pragma once
// The drivers' file names and the ports they say: thermcomN serves a
// thermometer on COMN, luxcomN a light meter, N from 1 to 255.
#include <string>

enum class Instrument { Thermometer, LightMeter };

// The kit carries a file for each instrument on COM1 to COM8; for a higher
// port, the file for COM1 is copied and renamed.
constexpr unsigned KitPortsMax = 8;
constexpr unsigned ComPortsMax = 255;

// The instrument and port that a driver's file name says: thermcomN or
// luxcomN (any case, N 1 to 255 without a leading zero) and .dll or .so,
// after any folder; port 0 for thermcom or luxcom alone, a driver that finds
// its port. False for any other name, which tells no port.
bool DriverOfFileName(const std::string& path, Instrument* instrument, unsigned* port);

// "thermcom" or "luxcom": how the instrument's drivers' names begin.
const char* Family(Instrument instrument);

// "thermcom4", "luxcom12": the file name without its extension.
std::string DriverStem(Instrument instrument, unsigned port);

// The file's name: the last part of a path, after any / or \\.
std::string FileName(const std::string& path);

// The text in lower case (ASCII): file and port names are compared in any
// case, as Windows and the drivers read them.
std::string LowerCase(const std::string& text);

// The number of a COM port name: COM4, com4:, \\.\COM12 (any case, 1 to
// 255); 0 for any other name.
unsigned ComNumber(const std::string& name);
