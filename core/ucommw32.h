#pragma once
// The serial line unit: the one port of a library, opened for receiving.
// It tells how many received bytes wait in the driver's queue and hands
// them out one at a time. It never writes to the line, purges a queue or
// changes the line settings after an open.
//
// Every open runs apart from the host's calls, the one at load too (an open
// can hang for seconds, and a load must not: it runs under the loader's
// lock). A port that goes away (the status query fails, a read says the
// device is not connected, or reads keep failing for ReadFailureLimitMs) is
// taken out of use at once, and a port that is not open is opened again
// about once a second. Only the thread that holds the line
// (frame_reception.h) queries, reads or closes the port.
//
// An open attempt counts as running while its thread lives, or, before that
// thread exists, while the thread starting it lives: a host thread ended in
// the middle of a start leaves no attempt marked for good. The attempt's
// thread holds a reference on the library, so that the code stays mapped
// while an open hangs after the host's FreeLibrary; the reference waits in
// one slot until that thread takes it out, and a reference left there by a
// start that was cut short serves the next start. Only the thread that takes
// it out of the slot releases it, so it is never released twice.
#include <atomic>
#include <cstdint>

#include "serial_platform.h"

// Device name of the port ("Com2:"); set by start-up before OpenPort.
extern const char* PortName;
// Line settings as a device-control string; set by start-up before OpenPort.
extern const char* PortSettings;
// Milliseconds ReadByte waits for a byte; also the platform's total read
// and write time-out.
constexpr uint16_t ReadTimeout = 1000;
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
// How long the first call that reads the line may wait for the open at
// load, counted from the load: a host that reads at once gets the frames.
constexpr uint32_t FirstOpenWaitMs = 1000;
// How long one-byte reads may keep failing, without a byte read or a read
// that succeeds between them, before the port is taken for gone. A read cut
// by a line error never counts: a noisy cable gives long runs of them, and
// a reopen would toggle the modem lines some cables draw their power from.
constexpr uint32_t ReadFailureLimitMs = 2000;

// Starts the open at load of PortName with PortSettings and ReadTimeout,
// apart from the calling thread, and returns at once. Reports nothing;
// after a failed open the port is tried again by BytesWaiting. An empty
// PortName opens nothing: the driver finds its port (port_search.h), from
// the first BytesWaiting on.
void OpenPort();
// Received bytes waiting, modulo 65536; reads nothing. The first call after
// the load waits for the open at load, up to FirstOpenWaitMs from the load.
// 0 when the port is not open (then an open is started if none started in
// the last ReopenIntervalMs) or when the status query fails (then the port
// is taken out of use), and 0 until reception has taken the line break of a
// new port.
uint16_t BytesWaiting();
// The next received byte; polls for up to a little more than ReadTimeout and
// returns TimeoutChar if none arrives, at once if the port is gone or a read
// fails.
unsigned char ReadByte();
// Whether the last ReadByte ended its wait without a byte: the byte that
// should have come is lost, and with it the frame it belonged to.
extern bool ReadTimedOut;
// True once after the port was closed on a failure or opened again: what
// reception gathered before belongs to another stream, and the first bytes
// of the new one may be the end of a frame. The open at load breaks nothing.
bool TakeLineBreak();
// A port opened and found apart (a driver that finds its port) becomes
// the unit's port, unless one is open already: then false, and the caller
// closes it.
bool TakePort(intptr_t handle);
// Closes the port if it is open, so that a later load can open it again.
void ClosePort();
