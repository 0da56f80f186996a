#pragma once
// What the tests and the benchmark of the drivers that find their port
// share: every COM port the prefix names on a pty of the test's or leading
// nowhere, instruments that send as the real ones do, and the frames.
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "instrument_thread.h"
#include "plugged_port.h"
#include "pty_line.h"
#include "wine_prefix.h"
#include "wine_session.h"

namespace wine_tests {

constexpr auto InstrumentFrameInterval = Milliseconds(500);  // two frames a second

// A thermometer's frame as it sends them: T1 = t1 / 10 and T2 = t2 / 10 °C.
inline std::string StrictThermometerFrame(unsigned t1, unsigned t2) {
  char frame[32];
  std::snprintf(frame, sizeof frame, "4010111%04u%04u\r", t2 % 10000, t1 % 10000);
  return frame;
}
inline const std::string StrictLightMeterFrame = "400150000000450\r";

// Every COM port the prefix names, each on a pty of the test's or leading
// nowhere, so that no stale link leads to another process's terminal.
class PrefixPorts {
 public:
  PrefixPorts() {
    for (int com = 1; com <= WinePrefix::Ports; ++com) Unplug(com);
    for (int com : WinePrefix::RenamedPorts) Unplug(com);
  }
  PtyLine& Plug(int com) {
    lines_[com] = std::make_unique<PtyLine>();
    SharedPrefix().PointPort(com, lines_[com]->Device());
    return *lines_[com];
  }
  PtyLine& operator[](int com) { return *lines_.at(com); }
  // The ports the prefix names, in order.
  static std::vector<int> Named() {
    std::vector<int> named;
    for (int com = 1; com <= WinePrefix::Ports; ++com) named.push_back(com);
    for (int com : WinePrefix::RenamedPorts) named.push_back(com);
    return named;
  }

 private:
  std::map<int, std::unique_ptr<PtyLine>> lines_;
};

// Sends frame(k) every InstrumentFrameInterval, k from 0, until stopped.
template <typename MakeFrame>
std::unique_ptr<Instrument> Play(PtyLine& line, MakeFrame frame) {
  return std::make_unique<Instrument>([&line, frame](const std::atomic<bool>& stop) {
    for (unsigned k = 0; !stop; ++k) {
      line.Write(frame(k));
      std::this_thread::sleep_for(InstrumentFrameInterval);
    }
  });
}

}  // namespace wine_tests
