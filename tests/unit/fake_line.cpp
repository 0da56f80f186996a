/*
 * Defines the Platform* functions over in-memory state that tests set and inspect through
 * fake_line. There are two kinds of line. The default handle, FakeHandle, reads bytes a test
 * pushed with Arrive. Numbered ports, added with AddPort and opened by a name holding COMn or
 * ComN, replay their frame on a clock that advances by one on each tick read or pause. Switches
 * make queries, reads, opens and background runs fail on demand, and Reset clears them.
 */
#include "fake_line.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>

#include "frame_reception.h"
#include "serial_platform.h"
#include "ucommw32.h"

namespace fake_line {

std::string OpenedName;
std::string OpenedSettings;
int Opens = 0;
int Closes = 0;
int ClosedHandle = 0;
int Queries = 0;
int Reads = 0;
bool OpenFails = false;

namespace {
std::deque<unsigned char> Queue;
bool QueriesFail = false;
bool FailuresNotOurs = false;
int QueriesLeft = -1;  // successful queries before they fail; -1: no limit
bool ReadsFail = false;
ReadResult ReadFailure = ReadResult::Nothing;
// While this is set, PlatformRunApart stores the work in Deferred instead of running it.
// PlatformPause runs it once the clock reaches DeferredRunsAt, or a test can run it with
// RunDeferred.
bool ApartDeferred = false;
bool ApartRefused = false;
void (*Deferred)() = nullptr;
uint32_t DeferredRunsAt = UINT32_MAX;
// Time in milliseconds as the fake sees it: each PlatformTicks read and each PlatformPause adds
// one, and SetClock sets it directly.
uint32_t Clock = 0;
// A wait that never ends would read the clock for ever: stop the test instead.
constexpr uint64_t ClockReadingsLimit = 100000000;
// Set back to 0 by Reset, so the limit counts reads since the last reset.
uint64_t ClockReadings = 0;
// The handle for an open that names no added port. LineOf accepts only handles above
// PortHandleBase, so this handle never reaches a numbered port.
constexpr intptr_t FakeHandle = 7;

// The numbered ports, and what each has sent since its open.
constexpr intptr_t PortHandleBase = 100;
constexpr uint32_t FrameIntervalMs = 500;
struct PortLine {
  Port port;
  uint32_t openedAt = 0;
  // Bytes already read since the open; each open sets it back to 0.
  size_t taken = 0;
};
std::map<unsigned, PortLine> Ports;

PortLine* LineOf(intptr_t handle) {
  if (handle <= PortHandleBase) return nullptr;
  const auto found = Ports.find(static_cast<unsigned>(handle - PortHandleBase));
  return found == Ports.end() ? nullptr : &found->second;
}
// Bytes sent since the open, up to now: a whole frame at once every
// FrameIntervalMs, as at 9600 bits/s, the first one from its middle.
size_t Sent(const PortLine& line) {
  const size_t size = line.port.frame.size();
  if (size == 0) return 0;
  // For example, a 16-byte frame opened at time 0 has sent 8 bytes at time 0 (its second half), 24
  // at 500 and 40 at 1000, gaining one whole frame every 500 ms.
  return static_cast<size_t>((Clock - line.openedAt) / FrameIntervalMs + 1) * size - size / 2;
}
unsigned char SentByte(const PortLine& line, size_t i) {
  const std::string& frame = line.port.frame;
  // Byte i of the stream starts halfway into the frame, matching Sent. With 16 bytes, byte 0 is
  // frame[8] and byte 8 is frame[0].
  return static_cast<unsigned char>(frame[(i + frame.size() / 2) % frame.size()]);
}
// "\\.\COMn" or "ComN:": n, else 0.
unsigned PortNumberOf(const std::string& name) {
  // The last "COM" is used, or else the last "Com". The digits right after it form the number, so
  // "Com2:" gives 2 and a name without digits there gives 0.
  size_t at = name.rfind("COM");
  if (at == std::string::npos) at = name.rfind("Com");
  if (at == std::string::npos) return 0;
  unsigned n = 0;
  for (size_t i = at + 3; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) n = n * 10 + (name[i] - '0');
  return n;
}
}  // namespace

// Creates the port on first use; later calls return the same one.
Port& AddPort(unsigned n) { return Ports[n].port; }
Port* PortNumbered(unsigned n) {
  const auto found = Ports.find(n);
  return found == Ports.end() ? nullptr : &found->second.port;
}
intptr_t PortHandleOf(unsigned n) { return PortHandleBase + static_cast<intptr_t>(n); }

// Clears every switch, queue, port and counter, and the clock. DeferredRunsAt is left as it was.
void Reset() {
  Queue.clear();
  Ports.clear();
  QueriesFail = ReadsFail = OpenFails = FailuresNotOurs = ApartDeferred = ApartRefused = false;
  ReadFailure = ReadResult::Nothing;
  Deferred = nullptr;
  ClosedHandle = 0;
  QueriesLeft = -1;
  Clock = 0;
  ClockReadings = 0;
  Opens = Closes = Queries = Reads = 0;
  OpenedName.clear();
  OpenedSettings.clear();
}
void ResetReception() {
  FrameBuffer.length = 0;
  LastChar = 0;
  SkipToTerminator = false;
}
// The state after load: a fresh fake, PortName set to "Com2:", OpenPort called, and the reception
// state cleared after the open.
void StartAsLoaded() {
  Reset();
  PortName = "Com2:";
  OpenPort();
  ResetReception();
}
void Arrive(const std::string& bytes) { Queue.insert(Queue.end(), bytes.begin(), bytes.end()); }
size_t Queued() { return Queue.size(); }
// Also cancels any countdown set by FailQueriesAfter.
void FailQueries(bool fail) {
  QueriesFail = fail;
  QueriesLeft = -1;
}
void FailQueriesAsNotOurs(bool notOurs) { FailuresNotOurs = notOurs; }
// For example, after FailQueriesAfter(2), queries 1 and 2 succeed; the third finds the count at 0
// and switches QueriesFail on.
void FailQueriesAfter(int successes) { QueriesLeft = successes; }
void FailReads(bool fail) {
  ReadsFail = fail;
  ReadFailure = ReadResult::Nothing;
}
// Reads on FakeHandle then return this failure instead of a byte; FailReads(true) makes the
// failure Nothing.
void FailReadsWith(ReadResult failure) {
  ReadsFail = true;
  ReadFailure = failure;
}
void DeferApart(bool defer, uint32_t runsAt) {
  ApartDeferred = defer;
  DeferredRunsAt = runsAt;
}
void RefuseApart(bool refuse) { ApartRefused = refuse; }
// Deferred is cleared before the work runs, so work that defers again is kept for the next run.
// Returns true when something ran.
bool RunDeferred() {
  void (*work)() = Deferred;
  Deferred = nullptr;
  if (work != nullptr) work();
  return work != nullptr;
}
void SetClock(uint32_t ms) { Clock = ms; }
uint32_t Now() { return Clock; }

}  // namespace fake_line

using namespace fake_line;

// Counts every open and records its arguments. A name whose number matches an added port opens
// that port, unless the port is gone (NotFound), set to fail, or already open (Refused); the
// port's opens count grows even when the open fails. Any other name gets FakeHandle, or NoHandle
// with NotFound while OpenFails is set.
intptr_t PlatformOpen(const char* name, const char* settings, uint16_t, OpenFailure* failure) {
  ++Opens;
  OpenedName = name;
  OpenedSettings = settings;
  const auto port = Ports.find(PortNumberOf(name));
  if (port != Ports.end()) {
    PortLine& line = port->second;
    ++line.port.opens;
    OpenFailure why = line.port.gone ? OpenFailure::NotFound : line.port.openFailure;
    if (why == OpenFailure::None && line.port.open) why = OpenFailure::Refused;
    if (failure != nullptr) *failure = why;
    if (why != OpenFailure::None) return NoHandle;
    line.port.open = true;
    // The port's stream restarts at the open: Sent counts from this time, and nothing has been
    // taken yet.
    line.openedAt = Clock;
    line.taken = 0;
    return PortHandleBase + static_cast<intptr_t>(port->first);
  }
  if (failure != nullptr) *failure = OpenFails ? OpenFailure::NotFound : OpenFailure::None;
  return OpenFails ? NoHandle : FakeHandle;
}

bool PlatformListPorts(bool (&listed)[HighestPort + 1]) {
  for (bool& l : listed) l = false;
  for (const auto& port : Ports) {
    // Ports numbered above HighestPort are left out, so listed is never indexed past its end.
    if (port.first <= HighestPort) listed[port.first] = port.second.port.listed;
  }
  return true;
}

bool PlatformRunApartFor(void (*work)(unsigned), unsigned n) {
  // Only ApartRefused makes this fail; otherwise the work runs at once, before the call returns.
  if (ApartRefused) return false;
  work(n);
  return true;
}

bool PlatformRunApart(void (*work)()) {
  if (ApartRefused) return false;
  if (ApartDeferred) {
    Deferred = work;
  } else {
    work();
  }
  return true;
}

PortStatus PlatformInputQueue(intptr_t handle, uint32_t* count) {
  ++Queries;
  // The countdown runs on every query, whether for a numbered port or not. Once it reaches 0,
  // QueriesFail stays on until FailQueries or Reset.
  if (QueriesLeft == 0) QueriesFail = true;
  if (QueriesLeft > 0) --QueriesLeft;
  if (PortLine* line = LineOf(handle)) {
    if (line->port.gone) return PortStatus::Gone;
    *count = static_cast<uint32_t>(Sent(*line) - line->taken);
    return PortStatus::Answered;
  }
  // A handle that is neither a port's nor FakeHandle is answered NotOurs, whatever the switches
  // say.
  if (handle != FakeHandle) return PortStatus::NotOurs;
  // FailQueriesAsNotOurs chooses which failure a test sees on FakeHandle.
  if (QueriesFail) return FailuresNotOurs ? PortStatus::NotOurs : PortStatus::Gone;
  *count = static_cast<uint32_t>(Queue.size());
  return PortStatus::Answered;
}

ReadResult PlatformReadOne(intptr_t handle, unsigned char* byte) {
  ++Reads;
  if (PortLine* line = LineOf(handle)) {
    if (line->port.gone) return ReadResult::Gone;
    // Returns Nothing once the reader has caught up with what the clock allows; bytes come one per
    // read.
    if (line->taken == Sent(*line)) return ReadResult::Nothing;
    *byte = SentByte(*line, line->taken++);
    return ReadResult::Byte;
  }
  if (handle != FakeHandle) return ReadResult::Failed;
  if (ReadsFail) return ReadFailure;
  if (Queue.empty()) return ReadResult::Nothing;
  *byte = Queue.front();
  Queue.pop_front();
  return ReadResult::Byte;
}

uint32_t PlatformTicks() {
  // Since every read advances the clock, a loop waiting on time always moves forward. Past
  // 100000000 reads since Reset, the test aborts instead of hanging.
  if (++ClockReadings > ClockReadingsLimit) {
    std::fprintf(stderr, "fake line: the clock was read %llu times since the reset; a wait does not end\n",
                 static_cast<unsigned long long>(ClockReadings));
    std::abort();
  }
  // Returns the time before the increment, so two reads in a row give 0 and then 1.
  return Clock++;
}

void PlatformPause() {
  ++Clock;
  // Deferred work runs on the first pause that brings the clock to DeferredRunsAt or beyond.
  if (Clock >= DeferredRunsAt) RunDeferred();
}

void PlatformClose(intptr_t handle) {
  if (PortLine* line = LineOf(handle)) {
    // Closing a port only marks it closed and counts the close. Closes and ClosedHandle record
    // only handles that are not ports.
    ++line->port.closes;
    line->port.open = false;
    return;
  }
  ++Closes;
  ClosedHandle = static_cast<int>(handle);
}
