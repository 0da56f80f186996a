#include "port_search.h"

#include <atomic>

#include "device.h"
#include "frame_reception.h"

namespace {

// What the last look at a port said.
enum class Verdict : uint8_t {
  Unknown,  // never listened to, or back since it went
  Absent,   // not listed, or its name leads to no device
  Silent,   // opened and listened to: nothing of the instrument
  Held,     // another program holds it
  Other,    // it carried another device's bytes
};

// Each port's state. The pass reads all of them and starts listeners; a
// listener writes only its own port's; the holder of the line notes which
// are absent while the driver's port delivers.
struct PortState {
  std::atomic<bool> listening{false};
  std::atomic<Verdict> verdict{Verdict::Unknown};
  std::atomic<uint32_t> retryAt{0};
  std::atomic<uint32_t> pause{SilentPauseFirstMs};
  std::atomic<bool> absentWhileDelivering{false};
  // A line of neither instrument has been heard on it once.
  std::atomic<bool> strangeOnce{false};
};
PortState Ports[HighestPort + 1];
std::atomic<unsigned> Found{0};
bool (*TakeFoundPort)(intptr_t handle) = nullptr;
// Whether the ports' presence has been noted while the driver's port
// delivered, and when.
bool PresenceNoted = false;
uint32_t PresenceNotedAt = 0;

const char ListenSettings[] = "baud=9600 parity=n data=8 stop=1";

bool Due(const PortState& p, uint32_t now) { return static_cast<int32_t>(now - p.retryAt.load()) >= 0; }

void PauseAfterSilence(PortState& p, uint32_t now) {
  const uint32_t pause = p.pause.load();
  p.retryAt.store(now + pause);
  p.pause.store(pause >= SilentPauseLastMs / 2 ? SilentPauseLastMs : pause * 2);
}

// What listening on a port ended with: the instrument; nothing; a line of
// neither instrument (another device's, or a frame of the instrument that
// lost bytes to a second reader where the system lets two open a port); or
// another device for sure (the other instrument, or bytes that never end a
// line).
enum class Heard { Instrument, Nothing, Strange, Other };

// Reads the open port until the instrument's frames make it the driver's,
// anything else is heard, or ListenMs have gone by.
Heard Listen(intptr_t handle) {
  FrameRun run;
  bool wholeFrames = false;  // the first carriage return ends no whole frame
  bool bytes = false;
  const uint32_t start = PlatformTicks();
  while (static_cast<uint32_t>(PlatformTicks() - start) < ListenMs) {
    unsigned char byte = 0;
    const ReadResult result = PlatformReadOne(handle, &byte);
    if (result == ReadResult::Nothing) {
      PlatformPause();
      continue;
    }
    if (result != ReadResult::Byte) return Heard::Nothing;
    bytes = true;
    const FrameKind kind = run.Add(byte);
    if (byte != FrameTerminator) continue;
    if (!wholeFrames) {
      wholeFrames = true;
      continue;
    }
    if (kind == FrameKind::Neither) return Heard::Strange;
    if (kind != DeviceFrames) return Heard::Other;
    if (run.Count(DeviceFrames) >= FramesToTakeAPort) return Heard::Instrument;
  }
  // Bytes that never made a whole frame are another device's too.
  return bytes && !wholeFrames ? Heard::Other : Heard::Nothing;
}

void ListenOnPort(unsigned n) {
  PortState& p = Ports[n];
  char name[16];
  PortDeviceName(n, name);
  OpenFailure failure = OpenFailure::None;
  const intptr_t handle = PlatformOpen(name, ListenSettings, ListenReadTimeoutMs, &failure);
  if (handle == NoHandle) {
    const uint32_t now = PlatformTicks();
    if (failure == OpenFailure::NotFound) {
      p.verdict.store(Verdict::Absent);
    } else if (failure == OpenFailure::Refused) {
      p.verdict.store(Verdict::Held);
      p.retryAt.store(now + HeldPauseMs);
    } else {
      p.verdict.store(Verdict::Silent);
      PauseAfterSilence(p, now);
    }
    p.listening.store(false);
    return;
  }
  const Heard heard = Listen(handle);
  if (heard == Heard::Instrument && TakeFoundPort(handle)) {
    Found.store(n);
    p.verdict.store(Verdict::Unknown);
    p.pause.store(SilentPauseFirstMs);
    p.listening.store(false);
    return;
  }
  PlatformClose(handle);
  // A strange line is given one more chance, a little later.
  if (heard == Heard::Strange && !p.strangeOnce.exchange(true)) {
    p.verdict.store(Verdict::Held);
    p.retryAt.store(PlatformTicks() + HeldPauseMs);
  } else if (heard == Heard::Other || heard == Heard::Strange) {
    p.verdict.store(Verdict::Other);
  } else {
    p.verdict.store(Verdict::Silent);
    PauseAfterSilence(p, PlatformTicks());
  }
  p.listening.store(false);
}

}  // namespace

void PortDeviceName(unsigned n, char (&name)[16]) {
  const char prefix[] = "\\\\.\\COM";
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i) name[i] = prefix[i];
  if (n >= 100) name[i++] = static_cast<char>('0' + n / 100);
  if (n >= 10) name[i++] = static_cast<char>('0' + n / 10 % 10);
  name[i++] = static_cast<char>('0' + n % 10);
  name[i] = '\0';
}

void ResetPortSearch(bool (*takePort)(intptr_t handle)) {
  TakeFoundPort = takePort;
  for (PortState& p : Ports) {
    p.listening.store(false);
    p.verdict.store(Verdict::Unknown);
    p.retryAt.store(0);
    p.pause.store(SilentPauseFirstMs);
    p.absentWhileDelivering.store(false);
    p.strangeOnce.store(false);
  }
  Found.store(0);
  PresenceNoted = false;
}

unsigned FoundPort() { return Found.load(); }

void SearchPorts() {
  bool listed[HighestPort + 1];
  if (!PlatformListPorts(listed)) return;
  const uint32_t now = PlatformTicks();
  const unsigned own = Found.load();
  for (unsigned n = 1; n <= HighestPort; ++n) {
    PortState& p = Ports[n];
    if (p.listening.load()) continue;
    const Verdict verdict = p.verdict.load();
    if (!listed[n]) {
      p.verdict.store(Verdict::Absent);
      continue;
    }
    // Listed again after it went: whatever it carried before may be gone.
    if (verdict == Verdict::Absent) {
      p.verdict.store(Verdict::Unknown);
      p.pause.store(SilentPauseFirstMs);
      p.strangeOnce.store(false);
    }
    if (n == own) continue;  // opened again as the driver's own port
    // Once the driver has a port, only one that has appeared since it last
    // delivered frames may be where its instrument went.
    if (own != 0 && !p.absentWhileDelivering.load()) continue;
    if (verdict == Verdict::Other) continue;
    if ((verdict == Verdict::Silent || verdict == Verdict::Held) && !Due(p, now)) continue;
    p.listening.store(true);
    if (!PlatformRunApartFor(&ListenOnPort, n)) p.listening.store(false);
  }
}

void NoteOwnPortOpen(OpenFailure failure) {
  const unsigned own = Found.load();
  if (own == 0) return;
  if (failure == OpenFailure::NotFound) Ports[own].verdict.store(Verdict::Absent);
}

void NoteDelivery() {
  const uint32_t now = PlatformTicks();
  if (PresenceNoted && static_cast<uint32_t>(now - PresenceNotedAt) < PresenceNoteMs) return;
  PresenceNoted = true;
  PresenceNotedAt = now;
  bool listed[HighestPort + 1];
  if (!PlatformListPorts(listed)) return;
  for (unsigned n = 1; n <= HighestPort; ++n) {
    Ports[n].absentWhileDelivering.store(!listed[n] || Ports[n].verdict.load() == Verdict::Absent);
  }
}
