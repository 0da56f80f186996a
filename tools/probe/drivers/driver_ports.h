#pragma once
// The ports the drivers open: the one a driver for COMN opens, and the one a
// driver file was made for. One file per platform implements the first two
// (driver_ports_win32.cpp, driver_ports_posix.cpp).
#include <string>

// The name under which the probe opens the port that a driver for COMN
// opens: COMN on Windows, /dev/ttyS(N-1) natively.
std::string DriverPortName(unsigned com);

// The port a driver file opens when its name gives none: the one it was made
// for, as the file itself says (a copy keeps it), read without loading it.
// 0 when the file does not say.
unsigned DriverBuiltPort(const std::string& path);

// The COM number of a port as DriverPortName gives it; 0 for another name.
unsigned DriverPortNumber(const std::string& port);
