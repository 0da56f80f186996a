// Several threads of one host calling a real DLL at once, while the
// instrument sends a frame every 20 ms on the pty, each frame's values from
// a known sequence: every answer is one that the frames sent justify, each
// thread's pead cell is its own and holds what its own ead would answer,
// and no call waits behind another thread's read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "expected_answers.h"
#include "frame_sequence.h"
#include "loaded_deliverable.h"

namespace wine_tests {
namespace {

// A call that waits behind another thread's read, or races it for a byte,
// can take the one-second read time-out and more. One that only drains what
// waits takes microseconds; on a loaded two-core machine, with the threads
// taking turns on the cores, one has been seen to take 130 ms.
constexpr auto LongestCallBound = std::chrono::milliseconds(750);
constexpr unsigned FramesSent = 150;
constexpr auto FrameInterval = std::chrono::milliseconds(20);

struct Case {
  const char* deliverable;
  std::string (*frame)(unsigned k);
  std::set<double> (*values)(int n);
  std::string (*channelName)(int n);
  std::vector<std::string> (*plans)();
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.deliverable; }

const Case Cases[] = {
    {"thermcom2", frame_sequence::ThermometerFrame, frame_sequence::ThermometerValues, frame_sequence::ThermometerName,
     frame_sequence::ThermometerPlans},
    {"luxcom1", frame_sequence::LightMeterFrame, frame_sequence::LightMeterValues, frame_sequence::LightMeterName,
     frame_sequence::LightMeterPlans},
};

struct PlanCall {
  std::string name;
  int32_t n;
};
std::vector<PlanCall> ParsePlan(const std::string& plan) {
  std::vector<PlanCall> calls;
  for (size_t at = 0; at <= plan.size();) {
    size_t comma = plan.find(',', at);
    if (comma == std::string::npos) comma = plan.size();
    const std::string call = plan.substr(at, comma - at);
    const size_t dot = call.find('.');
    calls.push_back({call.substr(0, dot), std::stoi(call.substr(dot + 1))});
    at = comma + 1;
  }
  return calls;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find(separator, at);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

bool IsName(const PlanCall& call) { return call.name == "nea" || call.name == "nead"; }

// The value of a numeric answer as the host reports it (host_threads.cpp).
double AnswerValue(const PlanCall& call, const std::string& answer) {
  if (call.name == "ea" || call.name == "stdea") return static_cast<int32_t>(std::stoul(answer, nullptr, 16));
  const uint64_t bits = std::stoull(answer, nullptr, 16);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Whether an answer as the host reports it is one the frames justify for
// call; shown is the answer for a failure message.
bool Justified(const Case& c, const PlanCall& call, const std::string& answer, std::string* shown) {
  if (IsName(call)) {
    const std::string expected = c.channelName(call.n);
    *shown = answer == "-" ? "\"\"" : answer;
    return answer == (expected.empty() ? "-" : HexBytes(expected));
  }
  const double value = AnswerValue(call, answer);
  *shown = std::to_string(value);
  return c.values(call.n).count(value) != 0;
}

class SeveralHostThreads : public testing::TestWithParam<Case> {};

TEST_P(SeveralHostThreads, EveryAnswerIsOneTheFramesJustifyAndNoCallWaitsOutARead) {
  const Case& c = GetParam();
  LoadedDeliverable t(DeliverableNamed(c.deliverable));
  DriverModule& m = *t.module;

  // The first frame and the names built from it, before the threads: the
  // names then stay as they are (every frame has the same units).
  t.line.Send(c.frame(0));
  const Answer first = m.Call("ead", {Int(0)});
  ASSERT_TRUE(first.AsDouble() != 0.0 && c.values(0).count(first.AsDouble()) != 0) << Describe(first);
  for (int32_t n = 0; n < 2; ++n) {
    ASSERT_EQ(m.Call("nea", {Int(n)}), TextAnswer(c.channelName(n))) << "nea(" << n << ")";
    ASSERT_EQ(m.Call("nead", {Int(n)}), TextAnswer(c.channelName(n))) << "nead(" << n << ")";
  }

  char module[24];
  std::snprintf(module, sizeof module, "%llX", static_cast<unsigned long long>(m.Handle()));
  const std::vector<std::string> plans = c.plans();
  std::string command = std::string("threads ") + module;
  for (const std::string& plan : plans) command += " " + plan;
  t.host->Ok(command);
  for (unsigned k = 1; k <= FramesSent; ++k) {
    t.line.Write(c.frame(k));
    std::this_thread::sleep_for(FrameInterval);
  }
  const Reply reply = t.host->Command("threads-stop", Milliseconds(60000));
  ASSERT_TRUE(reply.ok) << reply.line;

  std::set<uint64_t> cells;
  std::set<double> decoded;  // channel 0's values from the frames sent while the threads ran
  unsigned long long allCalls = 0, allWrong = 0;
  std::chrono::nanoseconds allLongest{0};
  for (size_t th = 0; th < plans.size(); ++th) {
    const std::string thread = "t" + std::to_string(th);
    const std::vector<std::string> summary = Split(reply.Field(thread), ',');
    ASSERT_EQ(summary.size(), 4u) << reply.line;
    const unsigned long long calls = std::stoull(summary[0]);
    const auto longest = std::chrono::nanoseconds(std::stoull(summary[1]));
    allLongest = std::max(allLongest, longest);
    cells.insert(std::stoull(summary[2], nullptr, 16));
    EXPECT_EQ(summary[3], "0") << "thread " << th << ": pead's cell moved";
    EXPECT_GT(calls, 0u) << "thread " << th;
    EXPECT_LT(longest, LongestCallBound)
        << "thread " << th << ": a call took " << std::chrono::duration_cast<Milliseconds>(longest).count() << " ms";

    const std::vector<PlanCall> plan = ParsePlan(plans[th]);
    unsigned long long wrong = 0;
    std::string examples;
    for (size_t e = 0; e < plan.size(); ++e) {
      for (const std::string& counted : Split(reply.Field(thread + "." + std::to_string(e)), ',')) {
        const size_t star = counted.find('*');
        ASSERT_NE(star, std::string::npos) << reply.Field(thread + "." + std::to_string(e));
        const std::string answer = counted.substr(0, star);
        std::string shown;
        if (Justified(c, plan[e], answer, &shown)) {
          if (plan[e].n == 0 && !IsName(plan[e])) decoded.insert(AnswerValue(plan[e], answer));
          continue;
        }
        wrong += std::stoull(counted.substr(star + 1));
        if (examples.size() < 200) examples += " " + plan[e].name + "(" + std::to_string(plan[e].n) + ")=" + shown;
      }
    }
    EXPECT_EQ(wrong, 0u) << "thread " << th << " (" << plans[th] << "): " << wrong << " of " << calls
                         << " answers that no frame justifies:" << examples;
    allCalls += calls;
    allWrong += wrong;
  }
  RecordProperty("calls", std::to_string(allCalls));
  RecordProperty("wrong", std::to_string(allWrong));
  RecordProperty("longest_call_us", std::to_string(allLongest.count() / 1000));
  EXPECT_EQ(cells.size(), plans.size()) << "threads share a pead cell: " << reply.line;
  // Frames were decoded while the threads called.
  decoded.erase(0.0);
  decoded.erase(first.AsDouble());
  EXPECT_GE(decoded.size(), 2u) << "the threads saw no frame decoded after the first: " << reply.line;
}

INSTANTIATE_TEST_SUITE_P(Deliverables, SeveralHostThreads, testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.deliverable); });

}  // namespace
}  // namespace wine_tests
