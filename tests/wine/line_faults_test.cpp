// Faults on the line, played on the pty under the real DLLs: the
// instrument's end closed in the middle of a frame and in the middle of a
// drain, a long burst of noise, and the port vanishing while the DLL holds
// it. Whatever happens, every call returns (within the one-byte read's
// time-out) and the values decoded last stay in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "expected_answers.h"
#include "instrument_thread.h"
#include "loaded_deliverable.h"
#include "wine_processes.h"
#include "wine_session.h"

namespace wine_tests {
namespace {

using Clock = std::chrono::steady_clock;

// ReadTimeout of the serial unit, and a bound well beyond it that only a
// hang exceeds, however slow the machine.
constexpr auto ReadTimeout = std::chrono::milliseconds(1000);
constexpr auto HangBound = ReadTimeout + std::chrono::milliseconds(4000);

const std::string& Frame = ThermometerExampleFrame;     // T1 45.6 °F, T2 -123 °C
const std::string OtherFrame = "x00000000200030\r";      // T1 30 °C, T2 20 °C

// Every byte value but the carriage return and the digits, in random
// order: no drain can end a frame on it, and the characters of it that the
// rules hand to the decoder name no unit, flag or sign and hold no digit.
std::string Noise(size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::string noise;
  while (noise.size() < length) {
    const char c = static_cast<char>(random() & 0xFF);
    if (c != '\r' && (c < '0' || c > '9')) noise += c;
  }
  return noise;
}

// Writes bytes as the DLL side makes room, a piece at a time: a piece goes
// when the slave's queue is under half full and the pty takes it. The queue
// count alone would let the writer run far ahead, since it leaves out what
// the pty holds before the queue; the pty itself refuses bytes once that
// is full. False when stopped first.
bool Stream(PtyLine& line, const std::string& bytes, const std::atomic<bool>& stop) {
  constexpr size_t Piece = 512;
  for (size_t done = 0; done < bytes.size();) {
    if (stop) return false;
    if (line.Queued() >= 2048) {
      std::this_thread::yield();
      continue;
    }
    const size_t taken = line.WriteSome(bytes.data() + done, std::min(Piece, bytes.size() - done));
    if (taken == 0) line.WaitRoom(50);
    done += taken;
  }
  return true;
}

std::string ModuleText(uint64_t handle) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
  return text;
}

// Every analog input of the thermometer against a decoded model, each call
// timed from here. The 16 calls together stay well under six read
// time-outs: a hang-up may cost one call a time-out, once, but a driver
// that waits one out at every call after it (a failed status query taken
// for bytes waiting) takes 16.
void ExpectThermometerAnswers(DriverModule& m, const DeviceModel& model, const std::string& when) {
  const auto first = Clock::now();
  for (int32_t n = 0; n < 4; ++n) {
    for (const char* name : {"ead", "ea", "nea", "nead"}) {
      const auto start = Clock::now();
      const Answer answer = m.Call(name, {Int(n)});
      const auto took = Clock::now() - start;
      EXPECT_EQ(answer, Expected(DeliverableNamed("thermcom2"), model, name, {Int(n)}))
          << when << ": " << name << "(" << n << ")";
      EXPECT_LT(took, HangBound) << when << ": " << name << "(" << n << ") hung";
    }
  }
  const auto all = std::chrono::duration_cast<Milliseconds>(Clock::now() - first);
  EXPECT_LT(all, 6 * ReadTimeout) << when << ": the 16 calls took " << all.count() << " ms";
}

TEST(LineFaults, InstrumentEndClosedInTheMiddleOfAFrame) {
  LoadedDeliverable t(DeliverableNamed("thermcom2"));
  DriverModule& m = *t.module;
  t.line.Send(Frame);
  ASSERT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(45.6));

  // Half of the next frame arrives and is read into the buffer; then the
  // cable is pulled with the rest of it never sent.
  t.line.Send(OtherFrame.substr(0, 8));
  EXPECT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(45.6)) << "decoded half a frame";
  EXPECT_EQ(t.line.Queued(), 0u);
  t.line.Send(OtherFrame.substr(8, 3));
  t.line.Hangup();
  ExpectThermometerAnswers(m, ThermometerExampleModel(), "after the hang-up in the middle of a frame");
}

TEST(LineFaults, InstrumentEndClosedInTheMiddleOfADrain) {
  LoadedDeliverable t(DeliverableNamed("thermcom2"));
  DriverModule& m = *t.module;
  t.line.Send(Frame);
  ASSERT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(45.6));

  // 1,000 noise bytes wait; the host holds the DLL's 500th one-byte read
  // from here on, signals it on the line and lets it go once the line has
  // hung up. So the hang-up always catches a read in the middle of a drain,
  // which a race against a stream of bytes does only now and then.
  t.line.Send(Noise(1000, 7));
  t.host->Ok("hold-read " + ModuleText(m.Handle()) + " 500");
  std::atomic<bool> hungUp{false};
  Clock::time_point hangupAt;
  Instrument instrument([&](const std::atomic<bool>& stop) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!t.line.WaitWrittenByHost(100)) {
      if (stop) return;
      if (Clock::now() > deadline) throw std::runtime_error("the host did not signal the held read within 30 s");
    }
    hangupAt = Clock::now();
    hungUp = true;
    t.line.Hangup();
  });
  const Answer answer = m.Call("ead", {Int(0)});
  const auto answeredAt = Clock::now();
  instrument.Join();
  ASSERT_TRUE(hungUp);
  const Reply held = t.host->Ok("held");
  EXPECT_EQ(held.Field("reached"), "1") << held.line;
  EXPECT_EQ(held.Field("hungup"), "1") << "the held read went on before the line hung up: " << held.line;
  EXPECT_EQ(answer, DoubleAnswer(45.6)) << "the drain cut by the hang-up decoded";
  // The call returns at the latest when the caught read has waited out its
  // time-out.
  const auto took = std::chrono::duration_cast<Milliseconds>(answeredAt - hangupAt);
  RecordProperty("answered_after_hangup_ms", std::to_string(took.count()));
  EXPECT_LT(took, HangBound) << "the call under way answered " << took.count() << " ms after the hang-up";
  ExpectThermometerAnswers(m, ThermometerExampleModel(), "after the hang-up in the middle of a drain");
}

// 64 KiB of noise in one burst, written as the DLL drains it, so that many
// drains end with more of it on the way. Then a good frame, which by the
// rules is not the one decoded: the buffer keeps the first 20 characters
// read since the last decode, here noise, and the carriage return that ends
// the burst decodes those. The next frame on its own decodes normally.
TEST(LineFaults, NoiseBurstThenFramesDecodeByTheRules) {
  LoadedDeliverable t(DeliverableNamed("thermcom2"));
  DriverModule& m = *t.module;
  t.line.Send(OtherFrame);
  ASSERT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(30.0));
  // The open's thread ends apart from the calls: its end is no part of the
  // burst's figure.
  ASSERT_TRUE(t.WaitOpenThreadGone()) << "the host kept " << Threads(t.host->Pid()) << " threads, "
                                      << t.threadsBeforeLoad << " before the load";
  const long residentBefore = ResidentKiB(t.host->Pid());
  ASSERT_GT(residentBefore, 0);
  // A little noise first, read in a call of its own: a full buffer whose
  // drain ends without a carriage return decodes nothing.
  t.line.Send(Noise(100, 3));
  EXPECT_EQ(m.Call("ead", {Int(1)}), DoubleAnswer(20.0)) << "decoded a full buffer without a carriage return";
  EXPECT_EQ(t.line.Queued(), 0u);

  const std::string burst = Noise(64 * 1024, 11) + Frame;
  std::atomic<bool> written{false};
  Instrument instrument([&](const std::atomic<bool>& stop) { written = Stream(t.line, burst, stop); });
  // T2 stays as decoded before until the drain that reads the burst's
  // carriage return, and from that drain on it is the noise's. Only the
  // decode proves the burst has been read: the queue count can be 0 while
  // part of it is still on its way.
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  int calls = 0;
  Answer t2 = DoubleAnswer(20.0);
  while (t2 == DoubleAnswer(20.0)) {
    ASSERT_LT(Clock::now(), deadline) << "no decode within 60 s of the burst, after " << calls << " calls";
    t2 = m.Call("ead", {Int(1)});
    ++calls;
  }
  EXPECT_EQ(t2, DoubleAnswer(0.0)) << "call " << calls << " decoded something else than the noise";
  // The carriage return that decoded is the last byte written: the writer
  // is done, or about to be, and nothing is left unread.
  const auto writerDeadline = Clock::now() + std::chrono::seconds(10);
  while (!written && Clock::now() < writerDeadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(written) << "decoded before the burst's carriage return was written, after " << calls << " calls";
  instrument.Join();
  EXPECT_EQ(t.line.LeftUnread().size(), 0u) << "decoded before the burst's carriage return, after " << calls << " calls";
  const DeviceModel noiseDecoded = {{0.0, 0.0, 0.0, 0.0}, {"T1 \xB0" "C", "T2 \xB0" "C", "T1*10 \xB0" "C", "T2*10 \xB0" "C"}};
  ExpectThermometerAnswers(m, noiseDecoded, "after the burst and one frame");

  const long residentAfter = ResidentKiB(t.host->Pid());
  RecordProperty("calls", std::to_string(calls));
  RecordProperty("vmrss_kib", std::to_string(residentBefore) + "," + std::to_string(residentAfter));
  // A copy of the burst kept anywhere in the host process would add 64 KiB.
  EXPECT_LT(residentAfter - residentBefore, 64) << "VmRSS of the host went from " << residentBefore << " to "
                                                << residentAfter << " KiB over the burst";

  t.line.Send(Frame);
  ExpectThermometerAnswers(m, ThermometerExampleModel(), "the frame after");
}

// The port goes away entirely while the DLL holds it, as a USB adapter that
// is unplugged: the instrument's end is closed, the device node with it,
// and the COM link removed. Calls return at once with the last values, and
// unloading releases what the DLL held.
TEST(LineFaults, PortVanishesWhileLoaded) {
  auto host = StartHost();
  auto line = std::make_unique<PtyLine>();
  SharedPrefix().PointPort(1, line->Device());
  DriverModule lux(*host, "luxcom1.dll");
  line->Send(LightMeterExampleFrame);
  ASSERT_EQ(lux.Call("ead", {Int(0)}), DoubleAnswer(12.3));
  line->Send("LX 06 00");
  ASSERT_EQ(lux.Call("ead", {Int(0)}), DoubleAnswer(12.3));
  const std::string device = line->Device();
  ASSERT_GT(line->OpenElsewhere(), 0);

  line.reset();
  SharedPrefix().RemovePort(1);
  for (const char* name : {"ead", "ea", "nea", "nead", "stdead", "stdeas", "pead"}) {
    const auto start = Clock::now();
    const Answer answer = lux.Call(name, {Int(0)});
    EXPECT_LT(Clock::now() - start, HangBound) << name << " hung after the port vanished";
    EXPECT_EQ(answer, Expected(DeliverableNamed("luxcom1"), LightMeterExampleModel(), name, {Int(0)}))
        << name << " after the port vanished";
  }
  // The DLL lets the vanished port go once its status query fails, without
  // waiting for the unload, so that the adapter plugged back can be opened.
  auto held = [&] {
    int count = 0;
    for (pid_t pid : PrefixProcesses(SharedPrefix().Path())) count += DescriptorsTo(pid, device);
    return count;
  };
  // The close runs apart from the host's calls: wait for it, generously.
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (held() > 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(held(), 0) << device << " is still held by the DLL 30 s after its status query failed";
  lux.Free();
  EXPECT_EQ(held(), 0) << device << " is still open in a Wine process after the unload";
}

}  // namespace
}  // namespace wine_tests
