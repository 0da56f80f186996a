#pragma once
// Finding the port of a driver that is not given one: every COM port the
// system lists is listened to, apart from the host's calls, until one
// brings three whole frames of the driver's own instrument in a row.
// Ports belong to others too (a board that resets when its modem lines
// change, a program that opens its port a moment later), so a search
// writes nothing, closes at once a port that carries anything else, does
// not open again a port that carried another device until that port has
// gone and come back (a line of neither instrument counts so the second
// time: the first may be the instrument's, cut by a second reader where
// the system lets two open a port), opens a silent port again only after a
// pause that grows, and tries a port another program holds again a little
// later. One
// thread listens on a port at a time, so an open that hangs holds up only
// its own thread.
//
// Once found, the port is the driver's: lost, it is opened again as any
// driver's port is, and the search moves to another port only if that
// port was absent while the driver's own last delivered frames, has
// appeared since, and carries the driver's instrument: an adapter moved to
// another USB socket is followed, another instrument already on the PC is
// never taken in its place.
#include <cstdint>

#include "frame_recognizer.h"
#include "serial_platform.h"

// Whole frames of the instrument, in a row, that make a port the driver's.
constexpr unsigned FramesToTakeAPort = 3;
// How long a port is listened to after its open returns: the instruments
// send two frames a second.
constexpr uint32_t ListenMs = 3000;
// Pauses before a port is opened again: a silent one's grows from the
// first to the last; one that another program holds is tried again soon.
constexpr uint32_t SilentPauseFirstMs = 2000;
constexpr uint32_t SilentPauseLastMs = 60000;
constexpr uint32_t HeldPauseMs = 2000;
// How often, at most, the ports listed are noted while the driver's port
// delivers frames.
constexpr uint32_t PresenceNoteMs = 2000;
// A listening read's time-out: a silent port's read returns after it, so
// that the listening ends on time.
constexpr uint16_t ListenReadTimeoutMs = 1000;

// What the search knows of each port, at load: nothing. takePort makes a
// port found apart the driver's (false when one is open already; then it is
// closed).
void ResetPortSearch(bool (*takePort)(intptr_t handle));
// One pass: lists the ports and starts listening, each apart, on those that
// may carry the instrument now. Runs apart from the host's calls.
void SearchPorts();
// The port the driver found (1 to HighestPort), 0 until one is found.
unsigned FoundPort();
// The open of the driver's own port failed so: a name that leads to no
// device counts as absent.
void NoteOwnPortOpen(OpenFailure failure);
// The driver's own port delivered bytes: which ports are absent now is
// noted, at most every PresenceNoteMs.
void NoteDelivery();

// The device name of COMn: "\\.\COMn", which opens every COM port.
void PortDeviceName(unsigned n, char (&name)[16]);
