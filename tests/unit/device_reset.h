#pragma once
// Each instrument's state as at load, before any frame: what a test of a
// device starts from, after fake_line::StartAsLoaded(). A test calls the
// one of the device it links; the other is never emitted.
#include "device.h"
#include "lightmeter.h"
#include "thermometer.h"

inline void ResetThermometer() {
  T1 = T2 = 0.0;
  T1UnitLabel = T2UnitLabel = "";
  PublishReadings();
}

inline void ResetLightMeter() {
  Illuminance = 0.0;
  UnitLabel = "";
  PublishReadings();
}
