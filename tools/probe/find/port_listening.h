#pragma once
// Listening on several serial ports at once, receive only, as the drivers
// open them, and what arrived on each.
#include <string>
#include <vector>

#include "drivers/driver_name_check.h"
#include "line/line_port.h"

struct PortListening {
  std::string name;
  PortRefusal refusal = PortRefusal::None;  // why it did not open
  std::string systemMessage;                // the system's words for it
  bool late = false;                        // its open had not returned when the time was up
  bool failed = false;                      // the line failed while listening
  std::vector<std::string> frames;          // as the splitter cut them
  bool held = false;                        // bytes left over without a carriage return
};

// Opens every port and gathers what arrives, for `seconds` at most, or on a
// port until it has brought `enough` frames (0: the whole time), or until
// Ctrl-C. Each port is closed as soon as its listening ends. Returns on time
// whatever the opens do: a port whose open has not returned by then is
// reported late, and closed the moment its open returns.
std::vector<PortListening> ListenOnPorts(const std::vector<std::string>& names, double seconds, size_t enough);

// The instruments the ports carried, each on a port a driver can open.
std::vector<HeardInstrument> InstrumentsHeard(const std::vector<PortListening>& ports);
