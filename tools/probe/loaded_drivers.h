#pragma once
// What info and watch share: the drivers given, heard on their ports and
// loaded, and their analog inputs read.
#include <cstdint>
#include <string>
#include <vector>

#include "drivers/driver_library.h"
#include "watch/column_decimals.h"

// One analog input of one loaded driver.
struct Channel {
  const DriverLibrary* driver;
  int32_t index;
  std::string name;  // UTF-8
  double value;
};

// Reads a channel's value, then its name: both drain the line, and the
// value first means a new frame decoded meanwhile shows in the name.
void ReadChannel(Channel& channel);

// The analog inputs: indexes from 0 up to the first that has neither a name
// nor a value. (A light meter's channel has no name before its first frame,
// but a value.)
std::vector<Channel> ScanChannels(const std::vector<DriverLibrary>& drivers);

// What the check before loading found of one driver.
struct DriverCheck {
  // What was said of what its port carried (the other instrument, bytes
  // that fit neither), which its readings can show: once the driver holds
  // its port the probe hears it no more, so info and watch say it again
  // beside its readings.
  std::vector<std::string> warnings;
  // Its port brought nothing then (silent, not there, in use, late).
  bool unheard = false;
};

// Loads the drivers given, in their order, into *drivers: a driver named
// alone that is beside probe.exe is that one; their ports are heard first,
// and what was heard and any near miss of a driver's name is said on
// standard error. *channelDecimals: for each driver, the decimals its
// instrument sends each analog input with, as heard; *checks (when given):
// for each driver, what its check found. False, once the reason is said,
// when one does not load.
bool LoadDrivers(const std::vector<std::string>& given, std::vector<DriverLibrary>* drivers,
                 std::vector<std::vector<int>>* channelDecimals, std::vector<DriverCheck>* checks = nullptr);

// A column for each channel, with at least the decimals its instrument was
// heard sending (LoadDrivers' channelDecimals), so that info and watch
// write a reading alike: 21.0 from a thermometer in tenths.
ColumnDecimals DecimalsAsSent(const std::vector<Channel>& channels, const std::vector<DriverLibrary>& drivers,
                              const std::vector<std::vector<int>>& channelDecimals);
