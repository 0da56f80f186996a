#include "ucommw32.h"

#include <cstddef>

#include "serial_platform.h"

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

// Set by whoever takes the port out of use or opens it after the load,
// before the new handle is seen; taken by reception.
std::atomic<bool> LineBroken{false};
// One open at a time, started no more often than ReopenIntervalMs.
std::atomic<bool> OpenRunning{false};
bool OpenStarted = false;
uint32_t LastOpenStart = 0;

void CopyText(char (&destination)[TextCopySize], const char* source) {
  size_t i = 0;
  for (; source != nullptr && source[i] != '\0' && i + 1 < TextCopySize; ++i) destination[i] = source[i];
  destination[i] = '\0';
}

// Closes a port that went away, then opens the port again. Runs apart from
// the host's calls, possibly after the host has released the library:
// touches nothing but the slot, the flags and the copies of the texts.
void Reopen() {
  intptr_t slot = PortHandle.load();
  if (IsGone(slot) && PortHandle.compare_exchange_strong(slot, NoHandle)) PlatformClose(GoneMark(slot));
  const intptr_t handle = PlatformOpen(PortNameCopy, PortSettingsCopy, ReadTimeout);
  if (handle != NoHandle) {
    LineBroken.store(true);
    intptr_t empty = NoHandle;
    if (!PortHandle.compare_exchange_strong(empty, handle)) PlatformClose(handle);
  }
  OpenRunning.store(false);
}

void StartReopen() {
  if (OpenRunning.load()) return;
  const uint32_t now = PlatformTicks();
  if (OpenStarted && static_cast<uint32_t>(now - LastOpenStart) < ReopenIntervalMs) return;
  OpenStarted = true;
  LastOpenStart = now;
  OpenRunning.store(true);
  if (!PlatformRunApart(&Reopen)) OpenRunning.store(false);
}

bool PortReady() { return IsOpen(PortHandle.load()) && !LineBroken.load(); }

}  // namespace

void OpenPort() {
  CopyText(PortNameCopy, PortName);
  CopyText(PortSettingsCopy, PortSettings);
  const intptr_t handle = PlatformOpen(PortNameCopy, PortSettingsCopy, ReadTimeout);
  PortHandle.store(handle);
  LineBroken.store(false);
  OpenStarted = handle == NoHandle;
  // The next open comes an interval after this one.
  if (OpenStarted) LastOpenStart = PlatformTicks();
}

uint16_t BytesWaiting() {
  const intptr_t port = PortHandle.load();
  if (!IsOpen(port)) {
    StartReopen();
    return 0;
  }
  if (LineBroken.load()) return 0;
  uint32_t count = 0;
  const PortStatus status = PlatformInputQueue(port, &count);
  if (status == PortStatus::Answered) return static_cast<uint16_t>(count);
  LineBroken.store(true);
  intptr_t expected = port;
  PortHandle.compare_exchange_strong(expected, status == PortStatus::Gone ? GoneMark(port) : NoHandle);
  StartReopen();
  return 0;
}

unsigned char ReadByte() {
  const uint32_t start = PlatformTicks();
  for (;;) {
    unsigned char byte = 0;
    if (BytesWaiting() != 0 && PlatformReadOne(PortHandle.load(), &byte)) {
      ReadTimedOut = false;
      return byte;
    }
    // Unsigned difference: a wait across the wrap of the clock still ends
    // after ReadTimeout. A port that went away sends nothing more.
    if (!PortReady() || static_cast<uint32_t>(PlatformTicks() - start) > ReadTimeout) {
      ReadTimedOut = true;
      return TimeoutChar;
    }
  }
}

bool TakeLineBreak() { return LineBroken.exchange(false); }

void ClosePort() {
  const intptr_t slot = PortHandle.exchange(NoHandle);
  if (IsOpen(slot)) PlatformClose(slot);
  if (IsGone(slot)) PlatformClose(GoneMark(slot));
}
