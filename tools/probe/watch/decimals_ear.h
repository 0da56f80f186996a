#pragma once
// The decimals of an instrument that the check before loading did not hear
// (switched on, or its adapter plugged in, once watch had started): a
// thermometer in tenths sends 24.0, which the driver's double does not tell
// from 24. Once the instrument speaks, watch unloads its driver, which lets
// the port go, listens there as the check does, apart from the rows, and
// loads the driver again.
#include <memory>
#include <string>
#include <vector>

#include "drivers/driver_files.h"

class DecimalsEar {
 public:
  // Listens on the port for the instrument's frames, on a thread of its own.
  void Start(const std::string& port, Instrument instrument);
  bool Started() const { return heard_ != nullptr; }
  bool Done() const;
  // Once done: the decimals of each analog input of the instrument's
  // driver; empty when the port did not carry that instrument.
  std::vector<int> Decimals() const;

 private:
  struct Heard;
  std::shared_ptr<Heard> heard_;
  Instrument instrument_ = Instrument::Thermometer;
};
