#pragma once
// What finding instruments needs from the system: the serial ports it
// knows, the driver file to name for a port, and starting a thread apart
// for each port's listening. One file per platform implements it
// (find_platform_win32.cpp, find_platform_posix.cpp).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "drivers/driver_files.h"

// Every serial port the system knows, in order (COM3 before COM12).
std::vector<std::string> SystemSerialPorts();

// The words that say which driver file serves the instrument on the port:
// the kit's files on Windows (above COM8, the copy to make and rename in
// each half of the kit beside the probe that lacks it), the native twin
// natively.
std::string DriverFileAdvice(Instrument instrument, const std::string& port);

// The words that name the driver file that finds its port (thermcom.dll) for
// the instrument heard on port: the kit's files on Windows, the native twin
// natively; empty where that file would not look at this port.
std::string FindingFileAdvice(Instrument instrument, const std::string& port);

// Runs task on a thread of its own, which nobody waits for: the process may
// end while it runs (an open that hangs). In the calling thread when no
// thread can be had.
void RunApart(std::function<void()> task);
