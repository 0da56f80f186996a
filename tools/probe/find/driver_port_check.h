#pragma once
// Before info and watch load drivers (each then holds its port), the probe
// listens briefly on the port that each driver's file name says, and warns
// in words when the port carries the other instrument, nothing, bytes that
// fit neither, or cannot be had.
#include <string>
#include <vector>

#include "drivers/driver_name_check.h"

// What was heard, one line each: nothing for a file that is not there, one
// whose name says no port (other than thermcomN or luxcomN), or one whose
// port carries its instrument.
//
// When a driver is a copy named as its original (thermcom1 - Copie.dll,
// which opens COM1 as thermcom1.dll does), the probe listens on every
// serial port as well, for the port its instrument is on.
struct DriverPortWarnings {
  // To be said before the drivers load: a port whose open did not return
  // in time, which a driver's load then waits for as long.
  std::vector<std::string> beforeLoading;
  // To be said once they have loaded.
  std::vector<std::string> afterLoading;
  // The instruments heard on every port, when the probe listened there.
  std::vector<HeardInstrument> heard;
  // For each driver, in the order given, the decimals its instrument sends
  // each analog input with (line_frames.h); empty when not heard.
  std::vector<std::vector<int>> channelDecimals;
};
DriverPortWarnings CheckDriverPorts(const std::vector<std::string>& driverPaths);
