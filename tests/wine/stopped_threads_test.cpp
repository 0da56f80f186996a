// Host threads stopped inside a call of the real DLLs: several threads call
// stdead back to back while the thermometer sends frames whose values are
// not whole numbers and differ in both halves of a double (a reading copied
// in two halves, one from each of two frames, is none of them), and one of
// them is ended by TerminateThread or suspended by SuspendThread while it
// is held at the DLL's ReadFile or at its decode's first write to a reading
// (it holds the line then), or where its context shows it running the
// DLL's own code. Whatever the stop, no other
// call waits on it, every answer is one the frames justify, and after a
// thread has ended, or once a suspended one resumes, every round of frames
// is read. A holder suspended for 10 s is neither read over nor closed.
// Threads ended by TerminateThread, more of them than the DLL's pool of
// cells, do not drive pead, psad and the names into the heap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "loaded_deliverable.h"
#include "value_bits.h"

namespace wine_tests {
namespace {

using Clock = std::chrono::steady_clock;

// A call that waits on the stopped thread lasts as long as its stop; one
// that only drains a frame takes milliseconds (130 ms has been seen on two
// loaded cores with 32-bit Wine emulated).
constexpr int CallBoundMs = 3000;
constexpr int SeenWithinMs = 30000;
constexpr auto HolderSuspension = std::chrono::seconds(10);
constexpr auto CallerSuspension = std::chrono::seconds(8);
constexpr int Callers = 4;

uint64_t T1BitsOfDigits(unsigned digits) { return Bits(-(digits / 10.0)); }

// Frame k of the thermometer: T1 = -digits / 10 °C, never a whole number,
// and T2 = 20.3 °C. The digits are taken in turn so that the T1 of any two
// frames fewer than five apart differ in both halves of the double (tenths
// of one binary order have but a handful of low halves): a reading copied
// in two halves, from a frame and one of its neighbours (what one decode
// can follow another with), is then no frame's value.
constexpr unsigned Frames = 160;
unsigned T1Digits(unsigned k) {
  static const std::vector<unsigned> digits = [] {
    std::vector<unsigned> taken;
    const auto differs = [](unsigned d, unsigned e) {
      const uint64_t a = T1BitsOfDigits(d), b = T1BitsOfDigits(e);
      return (a >> 32) != (b >> 32) && (a & 0xFFFFFFFFu) != (b & 0xFFFFFFFFu);
    };
    for (unsigned d = 1001; taken.size() < Frames && d <= 9999; ++d) {
      bool apart = d % 10 != 0;
      for (size_t back = 1; apart && back <= 4 && back <= taken.size(); ++back) apart = differs(d, taken[taken.size() - back]);
      if (apart) taken.push_back(d);
    }
    return taken;
  }();
  if (k >= digits.size()) throw std::out_of_range("no frame " + std::to_string(k));
  return digits[k];
}
std::string Frame(unsigned k) {
  char frame[32];
  std::snprintf(frame, sizeof frame, "x1000110203%04u\r", T1Digits(k));
  return frame;
}
// stdead(0) once frame k is decoded.
uint64_t T1Bits(unsigned k) { return T1BitsOfDigits(T1Digits(k)); }
std::string HexBits(uint64_t bits) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(bits));
  return text;
}

struct CallerReport {
  std::string state;
  unsigned long calls, expected, other;
  long inCallMs, longestMs;
};
CallerReport ReportOf(const Reply& reply, int i) {
  CallerReport r;
  char state[16];
  const std::string field = reply.Field("c" + std::to_string(i));
  if (std::sscanf(field.c_str(), "%15[a-z],%lu,%lu,%lu,%ld,%ld", state, &r.calls, &r.expected, &r.other, &r.inCallMs,
                  &r.longestMs) != 6) {
    throw std::runtime_error("malformed caller report: " + reply.line);
  }
  r.state = state;
  return r;
}

enum class Where { AtRead, AtDecode, InDllCode };
enum class How { Terminate, Suspend };
struct StopCase {
  const char* name;
  Where where;
  How how;
  int stops;  // one after the other, each with rounds of frames after it
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopFixture : public testing::Test {
 protected:
  void SetUp() override {
    t = std::make_unique<LoadedDeliverable>(DeliverableNamed("thermcom2"));
    char handle[24];
    std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(t->module->Handle()));
    module = handle;
  }
  void TearDown() override {
    // Whatever the test's end, no caller may still be in a call.
    if (t != nullptr && running) {
      const Reply stop = t->host->Command("callers-stop", Milliseconds(Callers * 25000));
      EXPECT_TRUE(stop.ok) << stop.line;
    }
  }

  HostProcess& Host() { return *t->host; }
  void Expect(const std::vector<unsigned>& frames) {
    std::string list;
    for (unsigned k : frames) list += (list.empty() ? "" : ",") + HexBits(T1Bits(k));
    Host().Ok("callers-expect " + list);
  }
  // Frame k sent: every caller that runs answers its value. Sent twice in a
  // row, and again while not every caller has answered it: after a
  // take-over from a holder that ended, reception drops what comes up to
  // the first carriage return, and frames that come during a drain of
  // several are read in one with them (the oldest is decoded).
  void Round(unsigned k) {
    sent.push_back(k);
    Expect({k});
    const auto until = Clock::now() + std::chrono::milliseconds(SeenWithinMs);
    Reply seen;
    do {
      t->line.Write(Frame(k) + Frame(k));
      seen = Host().Command("callers-seen 2000", Milliseconds(SeenWithinMs + 30000));
    } while (!seen.ok && Clock::now() < until);
    ASSERT_TRUE(seen.ok) << "frame " << k << " was not read for every caller: " << seen.line;
  }
  // No caller that runs is, or was, in a call longer than the bound, but
  // the ones that were stopped in theirs.
  void CheckNoCallWaits(const Reply& report, int count) {
    for (int i = 0; i < count; ++i) {
      const CallerReport r = ReportOf(report, i);
      if (r.state != "running" || stopped.count(i) != 0) continue;
      EXPECT_LT(r.inCallMs, CallBoundMs) << "caller " << i << " waits in a call: " << report.line;
      EXPECT_LT(r.longestMs, CallBoundMs) << "caller " << i << " waited in a call: " << report.line;
    }
  }
  // Stops every caller; each answer of each is one the frames justify.
  void StopCallers(int count) {
    running = false;
    const Reply stop = Host().Command("callers-stop", Milliseconds(count * 25000));
    ASSERT_TRUE(stop.ok) << stop.line;
    CheckNoCallWaits(stop, count);
    std::set<std::string> justified = {HexBits(Bits(0.0))};
    for (unsigned k : sent) justified.insert(HexBits(T1Bits(k)));
    for (int i = 0; i < count; ++i) {
      std::string wrong;
      const std::string answers = stop.Field("c" + std::to_string(i) + ".answers");
      for (size_t at = 0; at < answers.size();) {
        size_t end = answers.find(',', at);
        if (end == std::string::npos) end = answers.size();
        const std::string answer = answers.substr(at, answers.find('*', at) - at);
        if (justified.count(answer) == 0) wrong += " " + answers.substr(at, end - at);
        at = end + 1;
      }
      EXPECT_EQ(wrong, "") << "caller " << i << " had answers that no frame justifies (bits*count)";
    }
  }

  std::unique_ptr<LoadedDeliverable> t;
  std::string module;
  std::vector<unsigned> sent;
  std::set<int> stopped;
  bool running = false;
};

class StoppedInsideACall : public StopFixture, public testing::WithParamInterface<StopCase> {};

// Whether the host's x86 code runs under qemu's user-mode emulator (32-bit
// Wine on a 64-bit-only kernel, whose launcher then runs under it too),
// which fails to go on after a write fault that the host has let through: a
// held decode cannot be had there.
bool HostEmulated(const HostProcess& host) {
  if (host.Architecture() != HostArchitecture::I386) return false;
  char target[256];
  const std::string exe = "/proc/" + std::to_string(host.Pid()) + "/exe";
  const ssize_t n = readlink(exe.c_str(), target, sizeof target - 1);
  return n > 0 && std::string(target, static_cast<size_t>(n)).find("qemu") != std::string::npos;
}

// Frame after frame floods in while the instrument plays, each of the same
// value.
class Flood {
 public:
  Flood(PtyLine& line, const std::string& frame)
      : thread_([this, &line, frame] {
          while (!stop_) {
            line.Write(frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~Flood() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_P(StoppedInsideACall, NoCallWaitsAndEveryLaterRoundIsRead) {
  const StopCase& c = GetParam();
  if (c.where == Where::AtDecode && HostEmulated(Host())) GTEST_SKIP() << "the host runs under qemu-i386";
  const int count = Callers + (c.how == How::Terminate ? c.stops : 0);
  Host().Ok("callers " + module + " " + std::to_string(count) + " stdead.0");
  running = true;
  unsigned k = 0;
  for (; k < 2; ++k) ASSERT_NO_FATAL_FAILURE(Round(k));

  for (int stop = 0; stop < c.stops; ++stop) {
    int caller = stop;
    bool holdsLine = false;
    unsigned held = 0;  // the frame whose first read is held
    if (c.where != Where::InDllCode) {
      // The next read comes with the next frame, from the caller that takes
      // the line, and so does the next decode, which first writes over the
      // reading that the last frame left; the caller stays there, holding
      // the line.
      if (c.where == Where::AtRead) {
        Host().Ok("stop-at-read " + module);
      } else {
        Host().Ok("stop-at-write " + module + " " + HexBits(T1Bits(k - 1)));
      }
      held = k;
      t->line.Write(Frame(k));
      sent.push_back(k++);
      const Reply reached = Host().Command("stop-reached " + std::to_string(SeenWithinMs), Milliseconds(SeenWithinMs + 30000));
      ASSERT_TRUE(reached.ok) << reached.line;
      caller = reached.Decimal("caller");
      holdsLine = true;
      if (c.how == How::Suspend) Host().Ok("stop-suspend " + std::to_string(caller));
    } else {
      // Frames flood in meanwhile, so that the look finds it decoding one
      // as often as draining the line.
      const unsigned flood = k++;
      sent.push_back(flood);
      Reply found;
      {
        Flood instrument(t->line, Frame(flood));
        found = Host().Command("stop-in-dll " + module + " " + std::to_string(caller) + " 120000", Milliseconds(180000));
      }
      ASSERT_TRUE(found.ok) << found.line;
      RecordProperty("tries_" + std::to_string(stop), found.Field("tries"));
    }

    stopped.insert(caller);
    if (c.how == How::Terminate) {
      Host().Ok("stop-terminate " + std::to_string(caller));
    } else {
      // While it is suspended the others answer without waiting on it: from
      // the readings as they stand when it holds the line, which then is
      // neither read nor closed (the frames sent meanwhile stay queued).
      if (holdsLine) Expect({held - 1});
      // A read held comes before the held frame's first byte; a decode
      // held, after its last.
      size_t queued = holdsLine && c.where == Where::AtRead ? Frame(held).size() : 0;
      const auto until = Clock::now() + (holdsLine ? HolderSuspension : CallerSuspension);
      while (Clock::now() < until) {
        t->line.Write(Frame(k));
        queued += Frame(k).size();
        sent.push_back(k++);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
      }
      const Reply during = Host().Ok("callers-report");
      CheckNoCallWaits(during, count);
      for (int i = 0; i < count; ++i) {
        const CallerReport r = ReportOf(during, i);
        if (i == caller) continue;
        EXPECT_GT(r.calls, 0u) << "caller " << i << " made no call while caller " << caller << " was suspended: " << during.line;
        if (holdsLine) {
          EXPECT_EQ(r.other, 0u) << "caller " << i << " read over the suspended holder: " << during.line;
        }
      }
      if (holdsLine) {
        // Everything sent since the hold waits in the port's queue.
        ASSERT_NO_THROW(t->line.WaitQueued(queued)) << "the line was read while its holder was suspended";
        const Reply resumed = Host().Command("stop-resume " + std::to_string(caller), Milliseconds(60000));
        ASSERT_TRUE(resumed.ok) << resumed.line;
        if (c.where == Where::AtRead) {
          EXPECT_EQ(resumed.Field("read"), "1") << "the held read failed: the port was closed under its holder";
        }
        // The holder drains what came meanwhile: the line is read again.
        std::vector<unsigned> meanwhile;
        for (unsigned q = held; q < k; ++q) meanwhile.push_back(q);
        Expect(meanwhile);
        const Reply seen = Host().Command("callers-seen " + std::to_string(SeenWithinMs), Milliseconds(SeenWithinMs + 30000));
        ASSERT_TRUE(seen.ok) << "the line was not read again once its holder resumed: " << seen.line;
      } else {
        Host().Ok("stop-resume " + std::to_string(caller));
      }
    }
    for (int round = 0; round < 3; ++round) ASSERT_NO_FATAL_FAILURE(Round(k++));
  }
  StopCallers(count);
}

const StopCase StopCases[] = {
    {"TerminatedAtTheRead", Where::AtRead, How::Terminate, 2},
    {"SuspendedAtTheRead", Where::AtRead, How::Suspend, 1},
    {"TerminatedInTheDecode", Where::AtDecode, How::Terminate, 2},
    {"SuspendedInTheDecode", Where::AtDecode, How::Suspend, 1},
    {"TerminatedInTheDllsCode", Where::InDllCode, How::Terminate, 3},
    {"SuspendedInTheDllsCode", Where::InDllCode, How::Suspend, 1},
};
INSTANTIATE_TEST_SUITE_P(Stops, StoppedInsideACall, testing::ValuesIn(StopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Many short suspensions where the context shows a caller in the DLL's
// code while frames flood in, so that some find it decoding a frame: the
// others finish calls all the same (a reading behind a lock or a sequence
// that the decode holds would keep them in theirs).
TEST_F(StopFixture, CallersSuspendedInTheDllsCodeOneAfterAnotherNeverHoldTheOthers) {
  Host().Ok("callers " + module + " " + std::to_string(Callers) + " stdead.0");
  running = true;
  ASSERT_NO_FATAL_FAILURE(Round(0));
  {
    sent.push_back(1);
    Flood instrument(t->line, Frame(1));
    for (int stop = 0; stop < 20; ++stop) {
      const std::string caller = std::to_string(stop % Callers);
      const Reply stopped = Host().Command("stop-in-dll " + module + " " + caller + " 120000", Milliseconds(180000));
      ASSERT_TRUE(stopped.ok) << stopped.line;
      const Reply progress = Host().Command("callers-progress 20000", Milliseconds(60000));
      EXPECT_TRUE(progress.ok) << "stop " << stop << ", caller " << caller << " suspended: " << progress.line;
      Host().Ok("stop-resume " + caller);
      if (!progress.ok) break;
    }
  }
  ASSERT_NO_FATAL_FAILURE(Round(2));
  StopCallers(Callers);
}

TEST(EndedThreads, MoreThanThePoolKeepTheirCellsOutOfTheHeapAndAnswerRight) {
  LoadedDeliverable t(DeliverableNamed("thermcom2"));
  DriverModule& m = *t.module;
  t.line.Send(Frame(7));
  ASSERT_EQ(m.Call("ead", {Int(0)}).bits, T1Bits(7));
  const uint64_t p = m.StoreDouble(Bits(1.0));
  const Answer psad = m.Call("psad", {Int(1), Ptr(p)});
  const Answer nea = m.Call("nea", {Int(0)});
  const Answer nead = m.Call("nead", {Int(1)});
  char handle[24];
  std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(m.Handle()));

  // 26 at a time, 130 in all: past the pool of 64 twice over.
  const Reply ended = t.host->Command(std::string("ended-threads ") + handle + " 130 26", Milliseconds(600000));
  ASSERT_TRUE(ended.ok) << ended.line;
  EXPECT_EQ(ended.Field("outside"), "0") << "cells or names outside the DLL's pool: " << ended.line;
  EXPECT_EQ(ended.Field("heap"), "0") << "the DLL went to the heap: " << ended.line;
  EXPECT_EQ(ended.Field("wrong"), "0") << ended.line;
  EXPECT_EQ(ended.Field("shared"), "0") << "threads alive at once shared a cell: " << ended.line;
  EXPECT_EQ(ended.Field("pead"), HexBits(T1Bits(7)));
  EXPECT_EQ(ended.Field("psad"), HexBits(psad.bits));
  EXPECT_EQ(ended.Field("nea"), HexBytes(nea.text));
  EXPECT_EQ(ended.Field("nead"), HexBytes(nead.text));
}

}  // namespace
}  // namespace wine_tests
