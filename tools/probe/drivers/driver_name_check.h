#pragma once
// A driver file whose name was meant to give a port but does not
// (thermcom12.dll.dll, thermcom1 - Copie.dll, thermcom012.dll) opens the
// port it was made for: info and watch say so before it loads, and find
// says so of such files beside the probe and in the current folder.
#include <string>
#include <vector>

#include "drivers/driver_files.h"

// An instrument heard on the port that a driver for COM `com` opens.
struct HeardInstrument {
  Instrument instrument;
  unsigned com;
};

// The warning for the driver file at path, naming it as shown; empty when
// its name is no near miss of a driver's name. A copy that opens the port
// its name's number gives (a copy Windows named, thermcom1 - Copie.dll) was
// made for another port: the rule, with a port where its instrument was
// heard. No name is advised that another file in its folder already has;
// when every instrument of its kind heard has its driver there, the copy is
// not needed.
std::string DriverNameWarning(const std::string& path, const std::string& shown,
                              const std::vector<HeardInstrument>& heard);

// The warnings for the near misses beside the probe's program and in the
// current folder, each named by its full path.
std::vector<std::string> NearMissWarningsNearby(const std::vector<HeardInstrument>& heard);
