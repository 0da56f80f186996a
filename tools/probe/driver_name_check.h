#pragma once
// A driver file whose name was meant to give a port but does not
// (thermcom12.dll.dll, thermcom1 - Copie.dll, thermcom012.dll) opens the
// port it was made for: info and watch say so before it loads, and find
// says so of such files beside the probe and in the current folder.
#include <string>
#include <vector>

// The warning for the driver file at path, naming it as shown; empty when
// its name is no near miss of a driver's name.
std::string DriverNameWarning(const std::string& path, const std::string& shown);

// The warnings for the near misses beside the probe's program and in the
// current folder, each named by its full path.
std::vector<std::string> NearMissWarningsNearby();
