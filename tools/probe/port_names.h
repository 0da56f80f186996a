#pragma once
// What a name given on the command line most likely means: a COM port
// written loosely ("COM 4", "4", "com04"), a device path without its /dev/,
// or a driver file. Pure text rules, for the "did you mean" hints.
#include <string>

// "COM4" for "COM4", "com4", "COM 4", "4", "com04", "COM4:", "\\.\COM4";
// empty when the name is no COM port (or its number is not 1 to 255).
std::string ComPortMeant(const std::string& given);

// "/dev/ttyUSB0" for "ttyUSB0" or "dev/ttyUSB0"; empty for anything that is
// not a terminal device's name, or that already is a path.
std::string DevicePathMeant(const std::string& given);

// A driver library's file: a name ending in .dll or .so (any case).
bool LooksLikeDriverFile(const std::string& name);

// A serial port's name: COMn in any of the forms above but a bare number,
// \\.\COMn, or a path under /dev/.
bool LooksLikePort(const std::string& name);
