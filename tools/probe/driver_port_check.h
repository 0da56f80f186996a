#pragma once
// Before info and watch load drivers (each then holds its port), the probe
// listens briefly on the port that each driver's file name says, and warns
// in words when the port carries the other instrument, nothing, bytes that
// fit neither, or cannot be had.
#include <string>
#include <vector>

// The warnings, one line each, to be said once the drivers have loaded;
// none for a file that is not there, one whose name says no port (other
// than thermcomN or luxcomN), or one whose port carries its instrument.
std::vector<std::string> DriverPortWarnings(const std::vector<std::string>& driverPaths);
