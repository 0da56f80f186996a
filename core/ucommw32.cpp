#include "ucommw32.h"

#include <cstddef>

#include "port_search.h"

const char* PortName = "Com2:";
const char* PortSettings = "baud=1200 parity=e data=7 stop=1";
std::atomic<intptr_t> PortHandle{NoHandle};
bool ReadTimedOut = false;

namespace {

// NUL-terminated copies handed to the platform; longer texts are cut.
constexpr size_t TextCopySize = 64;
char PortNameCopy[TextCopySize];
char PortSettingsCopy[TextCopySize];

// A port that went away stays in the slot as -2 - handle until the next
// open, apart from the host's calls, takes it out and closes it: the close
// of a vanished device can hang, and a thread stopped between taking the
// handle out and closing it would keep the port for good. Handles and file
// descriptors are never negative.
constexpr intptr_t GoneMark(intptr_t handle) { return -2 - handle; }
constexpr bool IsGone(intptr_t slot) { return slot <= -2; }
constexpr bool IsOpen(intptr_t slot) { return slot >= 0; }

// Set by whoever takes the port out of use or opens it again, before the
// new handle is seen; taken by reception.
std::atomic<bool> LineBroken{false};

// The open attempt: none, being started by the thread that holds the line,
// or running on a thread of its own.
enum class AttemptState { None, Starting, Apart };
std::atomic<AttemptState> Attempt{AttemptState::None};
// Whether an open has been started since the load.
bool OpenStarted = false;
// The driver finds its port (PortName empty) instead of opening a given one.
bool FindingPort = false;
// Opens start no more often than ReopenIntervalMs apart; a port opened at
// load may be opened again at once after its loss.
std::atomic<bool> OpensSpaced{false};
uint32_t LastOpenStart = 0;
// The first call that reads the line has yet to wait for the open at load.
bool FirstReadAwaited = false;
uint32_t LoadTicks = 0;
// Since when one-byte reads have failed without a break.
bool ReadsFailing = false;
uint32_t ReadsFailingSince = 0;

void CopyText(char (&destination)[TextCopySize], const char* source) {
  size_t i = 0;
  for (; source != nullptr && source[i] != '\0' && i + 1 < TextCopySize; ++i) destination[i] = source[i];
  destination[i] = '\0';
}

// A port that went away, closed by whoever runs apart next.
void CloseGonePort() {
  intptr_t slot = PortHandle.load();
  if (IsGone(slot) && PortHandle.compare_exchange_strong(slot, NoHandle)) PlatformClose(GoneMark(slot));
}

// Closes a port that went away, then opens the port. Runs apart from the
// host's calls, possibly after the host has released the library: touches
// nothing but the slots, the flags and the copies of the texts. The open at
// load keeps reception's start as it is (bytes are taken as they come), and
// its port may be opened again at once after a loss; every later open may
// begin inside a frame.
void Open(bool atLoad) {
  CloseGonePort();
  const intptr_t handle = PlatformOpen(PortNameCopy, PortSettingsCopy, ReadTimeout);
  if (handle != NoHandle) {
    if (!atLoad) LineBroken.store(true);
    intptr_t empty = NoHandle;
    if (!PortHandle.compare_exchange_strong(empty, handle)) {
      PlatformClose(handle);
    } else if (atLoad) {
      OpensSpaced.store(false);
    }
  }
  Attempt.store(AttemptState::None);
}
void OpenAtLoad() { Open(true); }
void Reopen() { Open(false); }

// A driver that finds its port: the search's pass, then the port it found
// and lost opened again, as any driver's own port is.
void Search() {
  CloseGonePort();
  SearchPorts();
  const unsigned own = FoundPort();
  if (own != 0 && !IsOpen(PortHandle.load())) {
    char name[16];
    PortDeviceName(own, name);
    OpenFailure failure = OpenFailure::None;
    const intptr_t handle = PlatformOpen(name, PortSettingsCopy, ReadTimeout, &failure);
    NoteOwnPortOpen(failure);
    if (handle != NoHandle && !TakePort(handle)) PlatformClose(handle);
  }
  Attempt.store(AttemptState::None);
}

// Only the thread that holds the line starts an attempt, and the line is
// taken from no thread but one that has ended. So an attempt found half
// started by the holder was left by a thread ended in the middle of its
// start: it never ran, and the holder starts it again. (A thread without a
// handle is never taken for ended and keeps the line, and with it the start
// it left, until the library is unloaded.)
void StartOpen() {
  if (Attempt.load() == AttemptState::Apart) return;
  const uint32_t now = PlatformTicks();
  if (OpensSpaced.load() && static_cast<uint32_t>(now - LastOpenStart) < ReopenIntervalMs) return;
  Attempt.store(AttemptState::Starting);
  OpensSpaced.store(true);
  // No open has run yet when the load could not start its own.
  void (*const work)() = FindingPort ? &Search : OpenStarted ? &Reopen : &OpenAtLoad;
  OpenStarted = true;
  LastOpenStart = now;
  // The attempt's thread may be done already, and have said so.
  AttemptState starting = AttemptState::Starting;
  Attempt.compare_exchange_strong(starting, PlatformRunApart(work) ? AttemptState::Apart : AttemptState::None);
}

// The first call that reads the line after the load may find the open at
// load still running: it waits for it, once, up to FirstOpenWaitMs from the
// load. A call made under the loader's lock waits that out, since the
// attempt's thread cannot start before the lock is let go.
void AwaitOpenAtLoad() {
  if (!FirstReadAwaited) return;
  FirstReadAwaited = false;
  while (Attempt.load() == AttemptState::Apart && static_cast<uint32_t>(PlatformTicks() - LoadTicks) < FirstOpenWaitMs) {
    PlatformPause();
  }
}

// The port is gone: reception learns of the break, the handle waits in the
// slot for the next open to close it, and that open is started.
void TakeOutOfUse(intptr_t port, PortStatus status) {
  LineBroken.store(true);
  ReadsFailing = false;
  intptr_t expected = port;
  PortHandle.compare_exchange_strong(expected, status == PortStatus::Gone ? GoneMark(port) : NoHandle);
  StartOpen();
}

// Reads one byte; a device that is not connected any more, or reads that
// have failed for ReadFailureLimitMs, take the port out of use.
ReadResult ReadOne(intptr_t port, unsigned char* byte) {
  const ReadResult result = PlatformReadOne(port, byte);
  if (result != ReadResult::Failed) ReadsFailing = false;
  if (result == ReadResult::Byte && FindingPort) NoteDelivery();
  if (result == ReadResult::Gone) TakeOutOfUse(port, PortStatus::Gone);
  if (result == ReadResult::Failed) {
    const uint32_t now = PlatformTicks();
    if (!ReadsFailing) {
      ReadsFailing = true;
      ReadsFailingSince = now;
    } else if (static_cast<uint32_t>(now - ReadsFailingSince) >= ReadFailureLimitMs) {
      TakeOutOfUse(port, PortStatus::Gone);
    }
  }
  return result;
}

bool PortReady() { return IsOpen(PortHandle.load()) && !LineBroken.load(); }

}  // namespace

void OpenPort() {
  CopyText(PortNameCopy, PortName);
  CopyText(PortSettingsCopy, PortSettings);
  // The unit's values at load, also where one process starts it again.
  PortHandle.store(NoHandle);
  LineBroken.store(false);
  ReadsFailing = false;
  LoadTicks = PlatformTicks();
  // A driver that finds its port opens nothing at load: a host that loads
  // every driver of its folder for their titles leaves every port alone.
  // The first call that reads the line starts the search, and waits for
  // nothing.
  FindingPort = PortNameCopy[0] == '\0';
  if (FindingPort) {
    ResetPortSearch(&TakePort);
    FirstReadAwaited = false;
    Attempt.store(AttemptState::None);
    OpensSpaced.store(false);
    OpenStarted = true;
    return;
  }
  FirstReadAwaited = true;
  // At load no host thread can be ended in the middle: the attempt is the
  // library's from the start. Where no thread could be started, the first
  // call that reads the line starts the open.
  Attempt.store(AttemptState::Apart);
  OpensSpaced.store(true);
  LastOpenStart = LoadTicks;
  OpenStarted = PlatformRunApart(&OpenAtLoad);
  if (!OpenStarted) {
    Attempt.store(AttemptState::None);
    OpensSpaced.store(false);
  }
}

uint16_t BytesWaiting() {
  intptr_t port = PortHandle.load();
  if (!IsOpen(port)) {
    StartOpen();
    AwaitOpenAtLoad();
    port = PortHandle.load();
    if (!IsOpen(port)) return 0;
  }
  if (LineBroken.load()) return 0;
  uint32_t count = 0;
  const PortStatus status = PlatformInputQueue(port, &count);
  if (status == PortStatus::Answered) return static_cast<uint16_t>(count);
  TakeOutOfUse(port, status);
  return 0;
}

unsigned char ReadByte() {
  const uint32_t start = PlatformTicks();
  for (;;) {
    unsigned char byte = 0;
    // Only bytes counted but not yet delivered are waited for. A read that
    // fails ends the wait: retrying it at once would hold the caller at a
    // full core for the whole time-out, call after call, on a line that
    // cancels every read.
    const ReadResult result = BytesWaiting() != 0 ? ReadOne(PortHandle.load(), &byte) : ReadResult::Nothing;
    if (result == ReadResult::Byte) {
      ReadTimedOut = false;
      return byte;
    }
    // Unsigned difference: a wait across the wrap of the clock still ends
    // after ReadTimeout. A port that went away sends nothing more.
    if (result != ReadResult::Nothing || !PortReady() ||
        static_cast<uint32_t>(PlatformTicks() - start) > ReadTimeout) {
      ReadTimedOut = true;
      return TimeoutChar;
    }
  }
}

bool TakeLineBreak() { return LineBroken.exchange(false); }

bool TakePort(intptr_t handle) {
  CloseGonePort();
  LineBroken.store(true);
  intptr_t empty = NoHandle;
  return PortHandle.compare_exchange_strong(empty, handle);
}

void ClosePort() {
  const intptr_t slot = PortHandle.exchange(NoHandle);
  if (IsOpen(slot)) PlatformClose(slot);
  if (IsGone(slot)) PlatformClose(GoneMark(slot));
}
