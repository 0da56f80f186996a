// thermcom.dll timed under Wine: how soon the first reading comes with more
// ports to search, how soon it follows its adapter to a new port, and what
// an idle request costs once it holds its port. A host reads every 50 ms.
#include "finding_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "driver_module.h"
#include "finding_ports.h"
#include "host_process.h"

namespace wine_tests {
namespace {

const char File[] = "thermcom.dll";
constexpr int IdlePairs = 4000;
constexpr int IdleBatch = 16;

// Milliseconds until ead(0) answers value, reading every 50 ms.
double MsUntil(DriverModule& m, double value) {
  const auto start = Clock::now();
  while (m.Call("ead", {Int(0)}).AsDouble() != value) {
    if (Clock::now() - start > std::chrono::seconds(60)) throw std::runtime_error("thermcom.dll: no reading in 60 s");
    std::this_thread::sleep_for(Milliseconds(50));
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string Spread(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  char text[96];
  std::snprintf(text, sizeof text, "median %d ms; min %d ms; max %d ms (%zu runs)", static_cast<int>(ms[ms.size() / 2]),
                static_cast<int>(ms.front()), static_cast<int>(ms.back()), ms.size());
  return text;
}

// The first reading with present ports on ptys, the thermometer on the last.
double FirstReading(size_t present) {
  auto host = StartHost();
  PrefixPorts ports;
  const std::vector<int> named = PrefixPorts::Named();
  for (size_t i = 0; i + 1 < present; ++i) ports.Plug(named[i]);
  auto thermometer = Play(ports.Plug(named[present - 1]), [](unsigned) { return StrictThermometerFrame(234, 456); });
  DriverModule m(*host, File);
  const double ms = MsUntil(m, 23.4);
  m.Free();
  return ms;
}

}  // namespace

void TimeFinding(int runs) {
  const size_t named = PrefixPorts::Named().size();
  std::cout << "== wine: " << File << ", first reading to the first fresh one (ead every 50 ms; the others "
            << "of the prefix's " << named << " named COM ports lead nowhere)\n";
  for (const size_t present : {size_t{1}, size_t{4}, named}) {
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) ms.push_back(FirstReading(present));
    std::cout << present << " port" << (present == 1 ? "" : "s") << " present: " << Spread(ms) << "\n";
  }

  auto host = StartHost();
  PrefixPorts ports;
  auto own = Play(ports.Plug(3), [](unsigned) { return StrictThermometerFrame(234, 456); });
  DriverModule m(*host, File);
  MsUntil(m, 23.4);
  std::vector<double> moves;
  int from = 3;
  for (int run = 0; run < runs; ++run) {
    // The adapter out of one socket and into another: its port hangs up and
    // leads nowhere; the next one appears with the thermometer.
    own.reset();
    ports[from].Hangup();
    Unplug(from);
    const int to = from == 3 ? 6 : 3;
    const unsigned t1 = 300 + static_cast<unsigned>(run);
    own = Play(ports.Plug(to), [t1](unsigned) { return StrictThermometerFrame(t1, 456); });
    moves.push_back(MsUntil(m, t1 / 10.0));
    from = to;
  }
  std::cout << "adapter moved to another port, its port appearing to the first fresh reading: " << Spread(moves)
            << "\n";

  // Idle: the thermometer stopped and what it sent read; then ead against
  // one bare status query on the same port, as the numbered drivers are
  // timed.
  own.reset();
  std::this_thread::sleep_for(InstrumentFrameInterval * 2);
  m.Call("ead", {Int(0)});
  char module[24];
  std::snprintf(module, sizeof module, "%llX", static_cast<unsigned long long>(m.Handle()));
  host->Ok("port " + std::to_string(from));
  const Reply idle = host->Command("time-idle " + std::string(module) + " " + std::to_string(IdlePairs) + " " +
                                       std::to_string(IdleBatch),
                                   Milliseconds(300000));
  if (!idle.ok) throw std::runtime_error(idle.line);
  std::cout << "ead(0) once found, nothing waiting: median paired ratio " << idle.Field("ratio") << " (p10 "
            << idle.Field("p10") << ", p90 " << idle.Field("p90") << "; " << IdlePairs << " pairs of " << IdleBatch
            << "-call batches; the numbered drivers' target 1.2)\n";
  m.Free();
}

}  // namespace wine_tests
