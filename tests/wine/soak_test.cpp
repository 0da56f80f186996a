// A class compressed: the thermometer (thermcom2, COM2) and the light meter
// (luxcom1, COM1) loaded in one test host, seven host threads calling them
// round and round, each adapter pulled out and plugged back again and again
// (its pty closed and its COM link removed; a few seconds later a new pty
// behind the link), and now and then a host thread ended with
// TerminateThread while it runs a driver's own code. At the end: every
// answer is one the frames sent justify, the readings came back fresh after
// every plug, and the process's threads, handles and memory are where they
// were after the first plug, the drivers holding no more memory of their
// own than then. Its figures are printed.
//
// SOAK_SECONDS sets the time (default 600). Each adapter stays plugged for
// 20 to 40 s at a time; a run shorter than 300 s shortens that in proportion
// (a 60 s run: 4 to 8 s), so that every run pulls each adapter several times.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver_module.h"
#include "expected_answers.h"
#include "frame_encoding.h"
#include "frame_sequence.h"
#include "pty_line.h"
#include "wine_session.h"

namespace wine_tests {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr auto FrameInterval = std::chrono::milliseconds(200);
constexpr auto FreshPollInterval = std::chrono::milliseconds(100);
constexpr auto ThreadEndInterval = std::chrono::seconds(4);
// A thread ended with TerminateThread leaves its stack and Wine's blocks for
// it behind (as Windows leaves a terminated thread's stack): a one-hour
// 32-bit run that ended one every 4 s had no address space left for a new
// thread after 589 of them (about 3 MiB each). A run ends at most this
// many, spaced out over longer runs.
constexpr unsigned MostEnds = 300;
constexpr double PluggedMinSeconds = 20.0, PluggedMaxSeconds = 40.0;
constexpr double OutMinSeconds = 2.0, OutMaxSeconds = 6.0;
// Fresh readings are due about two seconds after a plug; only a fault
// takes this long, however loaded the machine.
constexpr auto FreshDeadline = std::chrono::seconds(30);
// A call that waits on an open, or on a line held by an ended thread, takes
// far longer than a read time-out (1 s); this bound only a fault exceeds.
constexpr auto LongestCallBound = std::chrono::seconds(5);
constexpr unsigned EndTries = 1000;
constexpr auto FiguresInterval = std::chrono::seconds(60);
constexpr int StallReportMs = 10000;
// How far the figures at the end may be above those after the first plug,
// beyond what the ended threads themselves account for (see the test):
// threads none; handles and memory a little slack (the host's own tallies,
// the heap's), and per ended caller a little more memory than a control
// thread ended in the same kind of call costs.
constexpr long ThreadMargin = 0;
constexpr long HandleMargin = 4;
constexpr long MemoryMarginKiB = 1024;
constexpr long PerEndMarginKiB = 16;
constexpr long CellPool = 64;  // each driver's per-thread cells
// Control threads ended at the end, each blocked in a one-byte ReadFile with
// a time-out on a silent serial port, as the drivers read.
constexpr long ControlEnds = 20;
constexpr int ControlCom = 3;

int SoakSeconds() {
  const char* text = std::getenv("SOAK_SECONDS");
  const int seconds = text != nullptr ? std::atoi(text) : 600;
  return seconds > 0 ? seconds : 600;
}

// The frame each port sends: a generation per plug and a frame count
// within it. The thermometer's T1 names the generation (-(100 + g) degrees
// and some tenths), T2 the frame; the light meter's lux name both.
frame_encoding::Temperature Tenths(int digits, bool negative) {
  frame_encoding::Temperature t;
  t.digits = digits;
  t.negative = negative;
  return t;
}
std::string ThermometerFrame(unsigned g, unsigned j) {
  return frame_encoding::EncodeThermometerFrame(Tenths(1000 + 10 * g + 1 + j % 9, true), Tenths(200 + j % 50, false));
}
DeviceModel ThermometerModel(unsigned g, unsigned j) {
  const double t1 = frame_encoding::TemperatureValue(Tenths(1000 + 10 * g + 1 + j % 9, true));
  const double t2 = frame_encoding::TemperatureValue(Tenths(200 + j % 50, false));
  return {{t1, t2, t1 * 10.0, t2 * 10.0}, {"T1 \xB0" "C", "T2 \xB0" "C", "T1*10 \xB0" "C", "T2*10 \xB0" "C"}};
}
std::string LightFrame(unsigned g, unsigned j) {
  return frame_encoding::EncodeLightFrame(static_cast<int>(1000 + 10 * g + j % 10), frame_encoding::LightUnit::Lux);
}
DeviceModel LightModel(unsigned g, unsigned j) { return {{static_cast<double>(1000 + 10 * g + j % 10)}, {"(lux)"}}; }

// An answer as the host's callers write it (plan_calls.h).
std::string HostForm(const Answer& a) {
  char text[24];
  if (a.kind == Kind::Int) {
    std::snprintf(text, sizeof text, "%08X", static_cast<uint32_t>(a.integer));
    return text;
  }
  if (a.kind == Kind::Text) return a.text.empty() ? "-" : HexBytes(a.text);
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(a.bits));
  return text;
}

struct PlanCall {
  std::string name;
  int32_t n;
};
std::vector<PlanCall> ParsePlan(const std::string& plan) {
  std::vector<PlanCall> calls;
  std::stringstream in(plan);
  for (std::string call; std::getline(in, call, ',');) {
    const size_t dot = call.find('.');
    calls.push_back({call.substr(0, dot), std::stoi(call.substr(dot + 1))});
  }
  return calls;
}

// What a driver holds of what it allocated through its imports since
// counting began.
struct Allocations {
  long long blocks, bytes, calls;
};
// One adapter: the instrument's pty behind a COM port, pulled and plugged.
struct Adapter {
  const Deliverable& deliverable;
  std::string (*frame)(unsigned g, unsigned j);
  DeviceModel (*model)(unsigned g, unsigned j);
  std::vector<std::string> plans;
  std::unique_ptr<DriverModule> module;
  std::string moduleText;  // as the host's commands name it
  std::unique_ptr<PtyLine> line;
  unsigned generation = 0;
  unsigned frames = 0;  // in this generation
  Clock::time_point nextFrame{}, nextChange{}, pluggedAt{}, nextFreshPoll{};
  bool awaitingFresh = false;
  unsigned plugs = 0;  // plugged back, after the load
  unsigned endedSinceBaseline = 0;  // callers of this DLL ended since the first plug
  std::vector<double> secondsToFresh{};
  Allocations allocationsAtBaseline{};
  // What each caller's entry may answer: every answer any frame sent so
  // far justifies, as the host writes it.
  std::vector<std::vector<std::set<std::string>>> justified{};

  void SendFrame() {
    const std::string bytes = frame(generation, frames);
    const DeviceModel m = model(generation, frames);
    for (size_t t = 0; t < plans.size(); ++t) {
      const std::vector<PlanCall> calls = ParsePlan(plans[t]);
      for (size_t e = 0; e < calls.size(); ++e) {
        justified[t][e].insert(HostForm(Expected(deliverable, m, calls[e].name, {Int(calls[e].n)})));
      }
    }
    line->WriteSome(bytes.data(), bytes.size());  // nothing is waited for: a full pty drops the frame
    ++frames;
  }
  // The value of ead(0) that shows the current generation's frames.
  bool Fresh(double value) const {
    for (unsigned j = 0; j < std::max(frames, 1u); ++j) {
      if (model(generation, j).values[0] == value) return true;
    }
    return false;
  }
};

struct Figures {
  long threads, handles, workingSetKiB, privateKiB;
};
Allocations TakeAllocations(HostProcess& host, const std::string& module) {
  const Reply r = host.Ok("allocations " + module);
  return {std::stoll(r.Field("blocks")), std::stoll(r.Field("bytes")),
          std::stoll(r.Field("allocs")) + std::stoll(r.Field("frees"))};
}
Figures TakeFigures(HostProcess& host, Clock::duration* longest) {
  const auto start = Clock::now();
  const Reply r = host.Ok("soak-figures");
  *longest = std::max(*longest, Clock::now() - start);
  return {std::stol(r.Field("threads")), std::stol(r.Field("handles")), std::stol(r.Field("workingset")),
          std::stol(r.Field("private"))};
}
std::string Show(const Figures& f) {
  return std::to_string(f.threads) + " threads, " + std::to_string(f.handles) + " handles, working set " +
         std::to_string(f.workingSetKiB) + " KiB, private " + std::to_string(f.privateKiB) + " KiB";
}
bool WithinAllowance(const Figures& f, const Figures& allowed) {
  return f.threads <= allowed.threads && f.handles <= allowed.handles && f.workingSetKiB <= allowed.workingSetKiB &&
         f.privateKiB <= allowed.privateKiB;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// What the run has gathered, printed at its end, and also when it ends early
// (a failed assertion, a host that does not answer), so that a failure shows
// the figures it has.
struct SoakReport {
  Adapter* adapters = nullptr;
  size_t adapterCount = 0;
  std::string stage = "starting";
  double ranSeconds = 0;
  unsigned ended = 0, notFound = 0;
  std::vector<double> tries;
  bool haveBaseline = false, haveEnd = false;
  Figures baseline{}, last{}, allowed{}, controlBefore{}, controlAfter{};
  std::string series;  // the figures once a minute
  Clock::duration longestFigures{};
  long endedSince = 0, cellHandles = 0;
  std::vector<Allocations> allocationsAtEnd;
  bool haveCalls = false;
  unsigned long long calls = 0, wrong = 0;
  long long longestNs = 0;
  bool printed = false;

  double PerEnd(long before, long after) const { return std::max(0L, after - before) / double(ControlEnds); }

  std::string Text() const {
    std::ostringstream report;
    report.setf(std::ios::fixed);
    report.precision(2);
    report << "soak (" << (Target() == WindowsTarget::Win64 ? "win64" : "win32") << "): " << ranSeconds << " s";
    if (stage != "done") report << " (ended early, " << stage << ")";
    report << "\n";
    for (size_t i = 0; i < adapterCount; ++i) {
      const Adapter& a = adapters[i];
      const auto longest = std::max_element(a.secondsToFresh.begin(), a.secondsToFresh.end());
      report << "  " << a.deliverable.file << ": plugged back " << a.plugs << " times, fresh readings after "
             << a.secondsToFresh.size() << ", seconds to fresh median " << Median(a.secondsToFresh) << " longest "
             << (longest == a.secondsToFresh.end() ? 0.0 : *longest) << "\n";
    }
    if (haveCalls) {
      report << "  callers: " << calls << " calls, " << wrong << " answers no frame justifies, longest call "
             << longestNs / 1000000 << " ms\n";
    }
    report << "  threads ended inside a driver: " << ended << " (median " << Median(tries)
           << " looks each; none found inside in " << notFound << " rounds of " << EndTries << ")\n";
    report << "  the figures took at most "
           << std::chrono::duration_cast<std::chrono::milliseconds>(longestFigures).count() << " ms to come\n";
    if (haveBaseline) report << "  after the first plug:                  " << Show(baseline) << "\n";
    report << series;
    if (haveEnd) {
      report << "  at the end (and " << ControlEnds << " control threads ended): " << Show(last) << "\n";
      report << "  allowed at the end:                    " << Show(allowed) << "\n    (" << endedSince
             << " callers ended since the first plug, " << cellHandles
             << " of them still holding cells; a control thread ended in a ReadFile costs "
             << PerEnd(controlBefore.workingSetKiB, controlAfter.workingSetKiB) << " KiB of working set, "
             << PerEnd(controlBefore.privateKiB, controlAfter.privateKiB) << " KiB private, "
             << PerEnd(controlBefore.handles, controlAfter.handles) << " handles; slack: handles +" << HandleMargin
             << ", memory +" << PerEndMarginKiB << " KiB per ended caller +" << MemoryMarginKiB << " KiB)\n";
    }
    for (size_t i = 0; i < allocationsAtEnd.size() && i < adapterCount; ++i) {
      const Adapter& a = adapters[i];
      report << "  " << a.deliverable.file << "'s own allocations held, after the first plug / at the end: "
             << a.allocationsAtBaseline.blocks << " blocks, " << a.allocationsAtBaseline.bytes << " bytes / "
             << allocationsAtEnd[i].blocks << " blocks, " << allocationsAtEnd[i].bytes << " bytes ("
             << allocationsAtEnd[i].calls << " allocating and freeing calls since the load)\n";
    }
    return report.str();
  }
  void Print() {
    if (printed) return;
    printed = true;
    std::cout << Text() << std::flush;
  }
  ~SoakReport() { Print(); }
};

TEST(Soak, AClassCompressed) {
  const int seconds = SoakSeconds();
  const double scale = std::min(1.0, seconds / 300.0);
  std::mt19937 random(20240501);
  auto between = [&](double low, double high) {
    return std::chrono::duration_cast<Clock::duration>(
        Seconds(std::uniform_real_distribution<double>(low, high)(random)));
  };

  auto host = StartHost();
  // A command that runs this long is stalled: the host then says where each
  // of its threads is, again each time this passes, until the answer comes.
  host->Ok("stall-after " + std::to_string(StallReportMs));
  Adapter adapters[] = {
      {DeliverableNamed("thermcom2"), ThermometerFrame, ThermometerModel, frame_sequence::ThermometerPlans(), {}, {}, {}},
      {DeliverableNamed("luxcom1"), LightFrame, LightModel, frame_sequence::LightMeterPlans(), {}, {}, {}},
  };
  SoakReport r;
  r.adapters = adapters;
  r.adapterCount = std::size(adapters);
  std::string callers;
  r.stage = "loading the drivers";
  for (Adapter& a : adapters) {
    a.line = std::make_unique<PtyLine>();
    SharedPrefix().PointPort(a.deliverable.com, a.line->Device());
    a.module = std::make_unique<DriverModule>(*host, a.deliverable.file);
    char module[24];
    std::snprintf(module, sizeof module, "%llX", static_cast<unsigned long long>(a.module->Handle()));
    a.moduleText = module;
    const Reply counted = host->Ok("allocations-count " + a.moduleText);
    ASSERT_NE(counted.Field("counted").find("HeapAlloc"), std::string::npos)
        << a.deliverable.file << "'s allocations are not counted: " << counted.line;
    a.justified.resize(a.plans.size());
    for (size_t t = 0; t < a.plans.size(); ++t) a.justified[t].resize(ParsePlan(a.plans[t]).size());
    // The first frame decoded before the callers start: from then on no
    // reading may go back to the values before any frame.
    a.SendFrame();
    const auto deadline = Clock::now() + FreshDeadline;
    while (!a.Fresh(a.module->Call("ead", {Int(0)}).AsDouble())) {
      ASSERT_LT(Clock::now(), deadline) << a.deliverable.file << " decoded no frame within 30 s of the load";
      std::this_thread::sleep_for(FreshPollInterval);
    }
    for (const std::string& plan : a.plans) callers += " " + a.moduleText + ":" + plan;
  }
  // The control threads' port: a pty behind it that never sends.
  PtyLine controlLine;
  SharedPrefix().PointPort(ControlCom, controlLine.Device());
  host->Ok("soak-start" + callers);

  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  for (Adapter& a : adapters) {
    a.nextFrame = start;
    a.nextChange = start + between(PluggedMinSeconds * scale, PluggedMaxSeconds * scale);
  }
  const auto endInterval = std::max<Clock::duration>(ThreadEndInterval, std::chrono::seconds(seconds) / MostEnds);
  auto nextEnd = start + endInterval;
  auto nextFigures = start + FiguresInterval;

  auto freshEverywhere = [&] {
    for (const Adapter& a : adapters) {
      if (a.line == nullptr || a.awaitingFresh) return false;
    }
    return true;
  };
  // Until the time is up, and then until every adapter is plugged and read
  // fresh again.
  r.stage = "in the class";
  for (;;) {
    const auto now = Clock::now();
    r.ranSeconds = Seconds(now - start).count();
    if (now >= end && freshEverywhere()) break;
    for (Adapter& a : adapters) {
      if (a.line != nullptr && now >= a.nextFrame) {
        a.SendFrame();
        a.nextFrame = now + FrameInterval;
      }
      if (a.line != nullptr && !a.awaitingFresh && now >= a.nextChange && now < end) {
        a.line.reset();  // the instrument's end closed: a hang-up for the driver
        SharedPrefix().RemovePort(a.deliverable.com);
        a.nextChange = now + between(OutMinSeconds, OutMaxSeconds);
      } else if (a.line == nullptr && (now >= a.nextChange || now >= end)) {
        a.line = std::make_unique<PtyLine>();
        ++a.generation;
        a.frames = 0;
        SharedPrefix().PointPort(a.deliverable.com, a.line->Device());
        a.pluggedAt = a.nextFreshPoll = a.nextFrame = now;
        a.awaitingFresh = true;
        ++a.plugs;
        a.nextChange = now + between(PluggedMinSeconds * scale, PluggedMaxSeconds * scale);
      }
      if (a.awaitingFresh && now >= a.nextFreshPoll) {
        const double value = a.module->Call("ead", {Int(0)}).AsDouble();
        if (a.Fresh(value)) {
          a.secondsToFresh.push_back(Seconds(Clock::now() - a.pluggedAt).count());
          a.awaitingFresh = false;
        } else if (Clock::now() - a.pluggedAt > FreshDeadline) {
          ADD_FAILURE() << a.deliverable.file << ": no fresh reading 30 s after plug " << a.plugs << " (ead(0) = "
                        << value << ")";
          a.awaitingFresh = false;
        }
        a.nextFreshPoll = Clock::now() + FreshPollInterval;
      }
    }
    if (!r.haveBaseline && adapters[0].plugs > 0 && adapters[1].plugs > 0 && freshEverywhere()) {
      r.baseline = TakeFigures(*host, &r.longestFigures);
      for (Adapter& a : adapters) a.allocationsAtBaseline = TakeAllocations(*host, a.moduleText);
      r.haveBaseline = true;
    }
    if (now >= nextFigures && now < end) {
      r.series += "  at " + std::to_string(static_cast<int>(Seconds(now - start).count())) + " s: " +
                  Show(TakeFigures(*host, &r.longestFigures)) + " (" + std::to_string(r.ended) +
                  " threads ended so far)\n";
      nextFigures = now + FiguresInterval;
    }
    if (now >= nextEnd && now < end) {
      // Each look suspends a thread and reads its context: many milliseconds
      // on a loaded machine.
      const Reply e = host->Command("soak-end " + std::to_string(EndTries), Milliseconds(120000));
      ASSERT_TRUE(e.ok) << e.line;
      if (e.Field("ended") == "-1") {
        ++r.notFound;
      } else {
        ++r.ended;
        r.tries.push_back(e.Decimal("tries"));
        const size_t thermometerCallers = adapters[0].plans.size();
        if (r.haveBaseline) ++adapters[std::stoul(e.Field("ended")) < thermometerCallers ? 0 : 1].endedSinceBaseline;
      }
      nextEnd = Clock::now() + endInterval;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the instrument's pace, not a wait on the driver
  }
  r.ranSeconds = Seconds(Clock::now() - start).count();

  ASSERT_TRUE(r.haveBaseline) << "the run ended before both adapters had been plugged back";
  // What ending a thread with TerminateThread costs the process apart from
  // the drivers' code (under Wine its stack and TEB stay behind, about
  // 1 MiB): control threads of the host's, each ended while blocked in a
  // ReadFile on a serial port as a driver's thread mostly is.
  r.stage = "ending the control threads";
  r.controlBefore = TakeFigures(*host, &r.longestFigures);
  const Reply controls =
      host->Command("soak-end-idle " + std::to_string(ControlEnds) + " read:COM" + std::to_string(ControlCom),
                    Milliseconds(300000));
  ASSERT_TRUE(controls.ok) << controls.line;
  r.controlAfter = TakeFigures(*host, &r.longestFigures);
  // The allowance over the figures after the first plug: the control's cost
  // for each caller ended since and a little more; a handle for each caller
  // whose cells a driver still holds (it takes them back when its pool of
  // 64 is used up); the control threads' own cost, handles included (Wine
  // keeps a handle of some reads cut short).
  for (const Adapter& a : adapters) {
    r.endedSince += a.endedSinceBaseline;
    r.cellHandles += std::min<long>(a.endedSinceBaseline, CellPool);
  }
  auto allowedMemory = [&](long atBaseline, long before, long after) {
    return atBaseline + std::max(0L, after - before) +
           std::lround(r.endedSince * (r.PerEnd(before, after) + PerEndMarginKiB)) + MemoryMarginKiB;
  };
  r.allowed = {
      r.baseline.threads + ThreadMargin,
      r.baseline.handles + r.cellHandles + std::max(0L, r.controlAfter.handles - r.controlBefore.handles) + HandleMargin,
      allowedMemory(r.baseline.workingSetKiB, r.controlBefore.workingSetKiB, r.controlAfter.workingSetKiB),
      allowedMemory(r.baseline.privateKiB, r.controlBefore.privateKiB, r.controlAfter.privateKiB)};
  // The figures settle once the last open attempts have returned.
  r.stage = "taking the figures at the end";
  r.last = TakeFigures(*host, &r.longestFigures);
  r.haveEnd = true;
  const auto settleDeadline = Clock::now() + std::chrono::seconds(30);
  while (!WithinAllowance(r.last, r.allowed) && Clock::now() < settleDeadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    r.last = TakeFigures(*host, &r.longestFigures);
  }
  for (const Adapter& a : adapters) r.allocationsAtEnd.push_back(TakeAllocations(*host, a.moduleText));
  r.stage = "stopping the callers";
  const Reply stopped = host->Command("soak-stop", Milliseconds(60000));
  ASSERT_TRUE(stopped.ok) << stopped.line;
  size_t caller = 0;
  for (Adapter& a : adapters) {
    for (size_t t = 0; t < a.plans.size(); ++t, ++caller) {
      const std::string name = "t" + std::to_string(caller);
      const std::vector<std::string> summary = Split(stopped.Field(name), ',');
      ASSERT_EQ(summary.size(), 2u) << stopped.line;
      r.calls += std::stoull(summary[0]);
      r.longestNs = std::max(r.longestNs, std::stoll(summary[1]));
      const std::vector<PlanCall> plan = ParsePlan(a.plans[t]);
      for (size_t e = 0; e < plan.size(); ++e) {
        for (const std::string& counted : Split(stopped.Field(name + "." + std::to_string(e)), ',')) {
          const size_t star = counted.find('*');
          ASSERT_NE(star, std::string::npos) << counted;
          if (a.justified[t][e].count(counted.substr(0, star)) != 0) continue;
          r.wrong += std::stoull(counted.substr(star + 1));
          ADD_FAILURE() << a.deliverable.file << " " << plan[e].name << "(" << plan[e].n << ") answered "
                        << counted.substr(0, star) << " (" << counted.substr(star + 1)
                        << " times), which no frame sent justifies";
        }
      }
    }
  }
  r.haveCalls = true;
  r.stage = "done";
  r.Print();
  RecordProperty("seconds", std::to_string(r.ranSeconds));
  RecordProperty("threads_ended", std::to_string(r.ended));

  for (size_t i = 0; i < r.allocationsAtEnd.size(); ++i) {
    const Adapter& a = adapters[i];
    EXPECT_EQ(r.allocationsAtEnd[i].blocks, a.allocationsAtBaseline.blocks)
        << a.deliverable.file << " holds more or fewer blocks of its own than after the first plug";
    EXPECT_EQ(r.allocationsAtEnd[i].bytes, a.allocationsAtBaseline.bytes)
        << a.deliverable.file << " holds more or fewer bytes of its own than after the first plug";
  }
  for (const Adapter& a : adapters) {
    EXPECT_EQ(a.secondsToFresh.size(), a.plugs) << a.deliverable.file << ": plugs without fresh readings";
    EXPECT_GE(a.plugs, 1u) << a.deliverable.file << " was never pulled out";
  }
  EXPECT_GT(r.ended, 0u) << "no host thread was ended inside a driver";
  EXPECT_LT(std::chrono::nanoseconds(r.longestNs), LongestCallBound) << "a call took " << r.longestNs / 1000000 << " ms";
  EXPECT_LE(r.last.threads, r.allowed.threads) << "threads: " << Show(r.baseline) << " -> " << Show(r.last);
  EXPECT_LE(r.last.handles, r.allowed.handles) << "handles: " << Show(r.baseline) << " -> " << Show(r.last);
  EXPECT_LE(r.last.workingSetKiB, r.allowed.workingSetKiB)
      << "working set: " << Show(r.baseline) << " -> " << Show(r.last);
  EXPECT_LE(r.last.privateKiB, r.allowed.privateKiB) << "private bytes: " << Show(r.baseline) << " -> " << Show(r.last);
  for (Adapter& a : adapters) a.module->Free();
}

}  // namespace
}  // namespace wine_tests
