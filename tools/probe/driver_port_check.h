#pragma once
// Before info and watch load drivers (each then holds its port), the probe
// listens briefly on the port that each driver's file name says, and warns
// in words when the port carries the other instrument, nothing, bytes that
// fit neither, or cannot be had.
#include <string>
#include <vector>

// Warnings on standard error, one line each; nothing for a driver whose
// file name says no port (thermcomN or luxcomN) or whose port carries its
// instrument.
void CheckDriverPorts(const std::vector<std::string>& driverPaths);
