/*
 * Finds a port's COM number by naming each of 1 to 255 and comparing.
 */
#include "drivers/driver_ports.h"

#include "drivers/driver_files.h"

unsigned DriverPortNumber(const std::string& port) {
  for (unsigned n = 1; n <= ComPortsMax; ++n) {
    if (DriverPortName(n) == port) return n;
  }
  return 0;
}
