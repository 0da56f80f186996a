// Several host threads calling the exports of a native twin at once, while
// the instrument sends frame after frame on a pseudo-terminal: every answer
// is one that the frames sent justify, each thread's pead cell is its own
// and holds what that thread's ead would answer, and no call waits behind
// another's read. Run under ThreadSanitizer too (preset tsan), where any
// unserialised access to what the threads share is a report.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frame_sequence.h"
#include "port_under_test.h"
#include "test_text.h"

namespace {

using Clock = std::chrono::steady_clock;
// A call that waits behind another thread's read, or races it for a byte,
// can take the one-second read time-out and more. One that only drains what
// waits takes microseconds; on a loaded two-core machine, with the threads
// taking turns on the cores, one has been seen to take 130 ms.
constexpr auto LongestCallBound = std::chrono::milliseconds(750);
constexpr unsigned FramesSent = 200;

enum class Op { Ea, Stdea, Ead, Stdead, Pead, Nea, Nead };
struct Call {
  Op op;
  int32_t n;
};
const char* OpName(Op op) {
  static const char* const names[] = {"ea", "stdea", "ead", "stdead", "pead", "nea", "nead"};
  return names[static_cast<int>(op)];
}

struct Device {
  const char* name;
  const char* library;
  std::string (*frame)(unsigned k);
  std::set<double> (*values)(int n);
  std::string (*channelName)(int n);
  std::vector<std::vector<Call>> plans;  // one per thread
};
void PrintTo(const Device& d, std::ostream* out) { *out << d.name; }

// The threads' plans of the Wine test, "export.n" separated by commas.
std::vector<std::vector<Call>> ParsePlans(const std::vector<std::string>& plans) {
  std::vector<std::vector<Call>> parsed;
  for (const std::string& plan : plans) {
    std::vector<Call> calls;
    for (size_t at = 0; at < plan.size();) {
      size_t comma = plan.find(',', at);
      if (comma == std::string::npos) comma = plan.size();
      const std::string call = plan.substr(at, comma - at);
      const size_t dot = call.find('.');
      for (int op = 0; op <= static_cast<int>(Op::Nead); ++op) {
        if (call.compare(0, dot, OpName(static_cast<Op>(op))) == 0) {
          calls.push_back({static_cast<Op>(op), std::atoi(call.c_str() + dot + 1)});
        }
      }
      at = comma + 1;
    }
    parsed.push_back(calls);
  }
  return parsed;
}

const Device Devices[] = {
    {"thermometer", THREADS_THERMOMETER, frame_sequence::ThermometerFrame, frame_sequence::ThermometerValues,
     frame_sequence::ThermometerName, ParsePlans(frame_sequence::ThermometerPlans())},
    {"lightmeter", THREADS_LIGHTMETER, frame_sequence::LightMeterFrame, frame_sequence::LightMeterValues,
     frame_sequence::LightMeterName, ParsePlans(frame_sequence::LightMeterPlans())},
};

// The exports a plan calls, from a dlopen'ed twin with its own state.
struct Library {
  void* handle = nullptr;
  int32_t (*ea)(int32_t) = nullptr;
  int32_t (*stdea)(int32_t) = nullptr;
  double (*ead)(int32_t) = nullptr;
  double (*stdead)(int32_t) = nullptr;
  const double* (*pead)(int32_t) = nullptr;
  const char* (*nea)(int32_t) = nullptr;
  const char* (*nead)(int32_t) = nullptr;

  explicit Library(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (handle == nullptr) return;
    Find(&ea, "ea");
    Find(&stdea, "stdea");
    Find(&ead, "ead");
    Find(&stdead, "stdead");
    Find(&pead, "pead");
    Find(&nea, "nea");
    Find(&nead, "nead");
  }
  ~Library() {
    if (handle != nullptr) dlclose(handle);
  }
  template <typename F>
  void Find(F* f, const char* name) {
    *f = reinterpret_cast<F>(dlsym(handle, name));
  }
  bool Complete() const { return ea && stdea && ead && stdead && pead && nea && nead; }
};

struct Record {
  long calls = 0;
  long wrong = 0;
  std::string firstWrong;
  const double* cell = nullptr;
  bool cellMoved = false;
  Clock::duration longest{};
  std::set<double> channel0;  // what channel 0 answered, to see frames decoded during the run
};

// Calls the thread's plan round and round until stop, checking each answer
// as it comes.
void RunPlan(const Library& lib, const Device& device, const std::vector<Call>& plan, const std::atomic<bool>& stop,
             Record& record) {
  for (size_t i = 0; !stop; ++i) {
    const Call& c = plan[i % plan.size()];
    std::string answer;
    bool justified;
    const auto start = Clock::now();
    if (c.op == Op::Nea || c.op == Op::Nead) {
      answer = (c.op == Op::Nea ? lib.nea : lib.nead)(c.n);
      justified = answer == device.channelName(c.n);
      answer = Show(answer);
    } else {
      double value;
      switch (c.op) {
        case Op::Ea: value = lib.ea(c.n); break;
        case Op::Stdea: value = lib.stdea(c.n); break;
        case Op::Ead: value = lib.ead(c.n); break;
        case Op::Stdead: value = lib.stdead(c.n); break;
        default: {
          const double* cell = lib.pead(c.n);
          if (record.cell == nullptr) record.cell = cell;
          record.cellMoved = record.cellMoved || cell != record.cell;
          value = *cell;
        }
      }
      justified = device.values(c.n).count(value) != 0;
      if (c.n == 0) record.channel0.insert(value);
      answer = std::to_string(value);
    }
    const auto took = Clock::now() - start;
    if (took > record.longest) record.longest = took;
    ++record.calls;
    if (!justified && record.wrong++ == 0) {
      record.firstWrong = std::string(OpName(c.op)) + "(" + std::to_string(c.n) + ") answered " + answer;
    }
  }
}

class SeveralThreads : public ::testing::TestWithParam<Device> {
 protected:
  PortUnderTest port;

  void SetUp() override { ASSERT_NO_FATAL_FAILURE(port.Open("threads")); }
  void TearDown() override { port.Close(); }
  int Queued() const { return port.pty.Queued(); }
  // Writes a frame and, with wait, returns once all of it is queued.
  bool Write(const std::string& frame, bool wait) {
    return port.pty.Write(frame) && (!wait || port.pty.WaitQueued(frame.size()));
  }
};

TEST_P(SeveralThreads, EveryAnswerIsOneTheFramesJustifyAndNoCallWaitsOutARead) {
  const Device& device = GetParam();
  Library lib(device.library);
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  ASSERT_TRUE(lib.Complete()) << device.library << " lacks an export";

  // The first frame and the names built from it, before the threads: the
  // names then stay as they are (every frame has the same units).
  ASSERT_TRUE(Write(device.frame(0), true));
  const double first = lib.ead(0);
  ASSERT_TRUE(first != 0.0 && device.values(0).count(first) != 0) << "the first frame gave " << first;
  for (int32_t n = 0; n < 2; ++n) {
    ASSERT_EQ(lib.nea(n), device.channelName(n));
    ASSERT_EQ(lib.nead(n), device.channelName(n));
  }

  std::atomic<bool> stop{false};
  std::vector<Record> records(device.plans.size());
  std::vector<std::thread> callers;
  for (size_t t = 0; t < device.plans.size(); ++t) {
    callers.emplace_back(RunPlan, std::cref(lib), std::cref(device), std::cref(device.plans[t]), std::cref(stop),
                         std::ref(records[t]));
  }
  // The instrument: a frame every 2 ms, whenever the callers keep up (a
  // few frames waiting at most, so that most frames are decoded).
  std::string writeFailure;
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  for (unsigned k = 1; k <= FramesSent && writeFailure.empty(); ++k) {
    while (Queued() > 64 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (Clock::now() > deadline) writeFailure = "the callers stopped draining the line at frame " + std::to_string(k);
    else if (!Write(device.frame(k), false)) writeFailure = "could not write frame " + std::to_string(k);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  stop = true;
  for (std::thread& caller : callers) caller.join();
  ASSERT_EQ(writeFailure, "");

  std::set<double> decoded;  // channel 0's values from the frames sent while the threads ran
  std::set<const double*> cells;
  for (size_t t = 0; t < records.size(); ++t) {
    const Record& r = records[t];
    EXPECT_GT(r.calls, 0) << "thread " << t;
    EXPECT_EQ(r.wrong, 0) << "thread " << t << ": " << r.wrong << " of " << r.calls
                          << " answers that no frame justifies, the first: " << r.firstWrong;
    EXPECT_FALSE(r.cellMoved) << "thread " << t << ": pead's cell moved";
    cells.insert(r.cell);
    EXPECT_LT(r.longest, LongestCallBound)
        << "thread " << t << ": a call took "
        << std::chrono::duration_cast<std::chrono::milliseconds>(r.longest).count() << " ms";
    decoded.insert(r.channel0.begin(), r.channel0.end());
  }
  EXPECT_EQ(cells.size(), records.size()) << "threads share a pead cell";
  // Frames were decoded while the threads called.
  decoded.erase(0.0);
  decoded.erase(first);
  EXPECT_GE(decoded.size(), 2u) << "the threads saw no frame decoded after the first";
}

INSTANTIATE_TEST_SUITE_P(Devices, SeveralThreads, testing::ValuesIn(Devices),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
