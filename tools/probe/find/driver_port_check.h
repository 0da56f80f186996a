#pragma once
// Before info and watch load drivers (each then holds its port), the probe
// listens briefly on the port that each driver's file name says, and warns
// in words when the port carries the other instrument, nothing, bytes that
// fit neither, or cannot be had.
#include <string>
#include <vector>

#include "drivers/driver_name_check.h"
#include "find/port_listening.h"

// What was heard, one line each: nothing for a file that is not there, one
// whose name says no port (other than thermcomN or luxcomN), or one whose
// port carries its instrument.
//
// When a driver is a copy named as its original (thermcom1 - Copie.dll,
// which opens COM1 as thermcom1.dll does), the probe listens on every
// serial port as well, for the port its instrument is on.
// How long the probe listens on a driver's port: about two frames' time
// (the instruments send two a second), and no more once three frames have
// come (the first may be cut short), so that info stays quick.
constexpr double CheckSeconds = 1.5;
constexpr size_t CheckFrames = 3;

struct DriverPortWarnings {
  // To be said before the drivers load: a port whose open did not return
  // in time, which a driver's load then waits for as long.
  std::vector<std::string> beforeLoading;
  // For each driver, in the order given, what to say once they have loaded
  // (empty for nothing).
  std::vector<std::string> afterLoading;
  // The instruments heard on every port, when the probe listened there.
  std::vector<HeardInstrument> heard;
  // For each driver, in the order given, the decimals its instrument sends
  // each analog input with (line_frames.h); empty when not heard.
  std::vector<std::vector<int>> channelDecimals;
  // For each driver, whether its port, the one its name gives, brought
  // nothing (silent, not there, in use, late): its decimals can be heard
  // there later.
  std::vector<bool> unheard;
};
DriverPortWarnings CheckDriverPorts(const std::vector<std::string>& driverPaths);

// The decimals of the instrument's inputs in what a port carried: empty
// unless it opened and carried that instrument.
std::vector<int> DecimalsHeard(Instrument instrument, const PortListening& port);
