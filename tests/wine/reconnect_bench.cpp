// The port pulled out and plugged back, several times: the time from the
// COM link leading to a live pty again to the first reading of a frame sent
// there, for a host that reads every 50 ms. Each new pty holds two frames
// when it appears (an instrument sends all the time, and the driver drops
// what comes before the first carriage return after an open).
#include "reconnect_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "driver_module.h"
#include "pty_line.h"
#include "wine_session.h"

namespace wine_tests {

void TimeReconnects(const Deliverable& d, int plugs) {
  using Clock = std::chrono::steady_clock;
  if (d.device != Device::Thermometer) throw std::invalid_argument("the reconnect benchmark plays a thermometer");
  auto host = StartHost();
  auto line = std::make_unique<PtyLine>();
  SharedPrefix().PointPort(d.com, line->Device());
  DriverModule m(*host, d.file);
  std::vector<double> back;
  for (int plug = 1; plug <= plugs; ++plug) {
    // Out: the instrument's end gone, and the link leading nowhere.
    line.reset();
    SharedPrefix().PointPort(d.com, SharedPrefix().StateDir() + "/unplugged");
    for (const auto out = Clock::now(); Clock::now() - out < std::chrono::milliseconds(1500);) m.Call("ead", {Int(0)});
    // Back, with T1 at a value of its own.
    char frame[32];
    std::snprintf(frame, sizeof frame, "x0000000020%04d\r", 100 + plug);
    line = std::make_unique<PtyLine>();
    line->Send(std::string(frame) + frame);
    const Answer fresh = DoubleAnswer(100.0 + plug);
    const auto start = Clock::now();
    SharedPrefix().PointPort(d.com, line->Device());
    while (m.Call("ead", {Int(0)}) != fresh) {
      if (Clock::now() - start > std::chrono::seconds(30)) throw std::runtime_error(d.name + ": no fresh reading 30 s after the plug");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    back.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::vector<double> sorted = back;
  std::sort(sorted.begin(), sorted.end());
  std::cout << "== wine: " << d.name << ", port back to the first fresh reading (" << plugs
            << " plugs, ead every 50 ms)\nmedian " << static_cast<int>(sorted[sorted.size() / 2]) << " ms; min "
            << static_cast<int>(sorted.front()) << " ms; max " << static_cast<int>(sorted.back()) << " ms\n";
}

}  // namespace wine_tests
