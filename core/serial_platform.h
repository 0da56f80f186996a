#pragma once
// The handful of platform calls behind the serial line unit. One file per
// platform implements them (kernel32, termios, and the scripted fake line of
// the unit tests); everything above them is written once.
#include <cstdint>

// INVALID_HANDLE_VALUE on Windows and the failed-open fd on POSIX are both -1.
constexpr intptr_t NoHandle = -1;

// Why an open gave no handle.
enum class OpenFailure {
  None,
  NotFound,  // the name leads to no device: the port is not there
  Refused,   // another program holds the port
  Other,
};
// Opens the device exclusively and synchronously, applies the settings
// string and the time-out; returns the handle or NoHandle, and says why in
// *failure when it is given. A failed open makes no further call; after an
// open every configuration step runs whatever the earlier ones gave.
intptr_t PlatformOpen(const char* name, const char* settings, uint16_t timeoutMs, OpenFailure* failure = nullptr);
// The COM port numbers (1 to 255) that the system lists now, as a set:
// listed[n] for COMn. False when the list cannot be had.
constexpr unsigned HighestPort = 255;
bool PlatformListPorts(bool (&listed)[HighestPort + 1]);
// Runs work where no caller waits on it: an open can hang for seconds, and
// a close of a vanished device too. False when it could not be started;
// then work does not run. Safe to call at load, inside the loader's
// notification: it starts the work and waits for nothing.
bool PlatformRunApart(void (*work)());
// The same for work on port n (1 to HighestPort); at most one such work runs
// per port at a time, which the caller sees to.
bool PlatformRunApartFor(void (*work)(unsigned), unsigned n);
// What the status query says of the port.
enum class PortStatus {
  Answered,  // *count holds the bytes waiting; line errors were cleared
  Gone,      // the device went away: close the handle
  NotOurs,   // the value is no open handle any more: it must not be closed
};
// Clears the line's error flags and gives the input-queue count.
PortStatus PlatformInputQueue(intptr_t handle, uint32_t* count);
// What a one-byte read gave.
enum class ReadResult {
  Byte,       // *byte holds the byte read
  Nothing,    // the read succeeded with no byte
  LineError,  // the read was cut by a line error (noise, a wrong speed): the device is there
  Gone,       // the device is not connected any more
  Failed,     // any other failure
};
ReadResult PlatformReadOne(intptr_t handle, unsigned char* byte);
// Milliseconds from a monotonic clock, cut to 32 bits.
uint32_t PlatformTicks();
// Gives the processor up for about a millisecond.
void PlatformPause();
void PlatformClose(intptr_t handle);
