#pragma once
// The serial line unit: opens one port at load, for receiving; then tells
// how many received bytes wait in the driver's queue and hands them out one
// at a time. It never writes to the line, purges a queue or changes the line
// settings after an open.
//
// A port that goes away (the status query fails: a USB adapter pulled out, a
// laptop asleep) is taken out of use at once, and a port that is not open
// is opened again about once a second; the close and the open run where no
// caller waits on them. Only the
// thread that holds the line (frame_reception.h) queries, reads or closes
// the port.
#include <atomic>
#include <cstdint>

// Device name of the port ("Com2:"); set by start-up before OpenPort.
extern const char* PortName;
// Line settings as a device-control string; set by start-up before OpenPort.
extern const char* PortSettings;
// Milliseconds ReadByte waits for a byte; also the platform's total read
// and write time-out.
constexpr uint16_t ReadTimeout = 1000;
// INVALID_HANDLE_VALUE on Windows and the failed-open fd on POSIX are both -1.
constexpr intptr_t NoHandle = -1;
// The port's slot: the open port, NoHandle, or a port that went away and
// waits to be closed. Changes only by single atomic operations, so that a
// thread stopped anywhere never leaves a handle that two threads close.
extern std::atomic<intptr_t> PortHandle;
// What ReadByte returns when its wait ends without a byte. NUL can never end
// a frame, and it ends a number field wherever it lands.
constexpr unsigned char TimeoutChar = 0;
// Least time between the starts of two opens of a port that is not there:
// about one a second, also where the clock moves in 15.6 ms steps.
constexpr uint32_t ReopenIntervalMs = 900;

// Opens PortName exclusively and applies PortSettings and ReadTimeout, on
// the calling thread. Reports nothing; after a failed open the port is
// tried again by BytesWaiting.
void OpenPort();
// Received bytes waiting, modulo 65536; reads nothing. 0 when the port is
// open (then an open is started if none started in the last
// ReopenIntervalMs) or when the status query fails (then the port is taken
// out of use), and 0 until reception has taken the line break of a new port.
uint16_t BytesWaiting();
// The next received byte; polls for up to a little more than ReadTimeout and
// returns TimeoutChar if none arrives, at once if the port is gone.
unsigned char ReadByte();
// Whether the last ReadByte ended its wait without a byte.
extern bool ReadTimedOut;
// True once after the port was closed on a failure or opened after the
// load: what reception gathered before belongs to another stream, and the
// first bytes of the new one may be the end of a frame.
bool TakeLineBreak();
// Closes the port if it is open, so that a later load can open it again.
void ClosePort();
