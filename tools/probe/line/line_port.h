#pragma once
// The serial port as `probe line` holds it: opened as the drivers open
// theirs (exclusively, 9600 bits/s 8N1), read and never written. One file
// per platform implements it (line_port_win32.cpp, line_port_posix.cpp).
#include <cstdint>
#include <string>

struct LinePort {
  intptr_t handle = -1;
  std::string name;  // as the user gave it
};

// Opens the port named (COM4, \\.\COM12 on Windows; a device path natively).
// Why a port did not open.
enum class PortRefusal { None, NoSuchPort, InUse, AccessDenied, NotSerial, Other };

// On failure returns false with one line in *error that says which of no
// such port, in use by another program, access denied or not a serial
// device it is, with the system's own message, and the reason in *refusal
// and the system's message alone in *systemMessage when given; nothing is
// left open. A COM port whose settings cannot be had is taken for one that
// is not there: its name is kept for a device that has gone.
bool OpenLinePort(const std::string& name, LinePort* port, std::string* error, PortRefusal* refusal = nullptr,
                  std::string* systemMessage = nullptr);

// Waits about a tenth of a second at most for bytes, and gives what has
// arrived (possibly nothing). False when the line failed or hung up, with
// the reason in *error.
bool ReadLinePort(LinePort* port, std::string* bytes, std::string* error);

// ReadLinePort, and when it came back at once with nothing, a wait for the
// rest of its tenth of a second: a port that answers every read at once
// (Wine on a terminal whose other side has gone, some drivers of a vanished
// adapter) is not read in a busy loop.
bool ReadLinePortPaced(LinePort* port, std::string* bytes, std::string* error);

void CloseLinePort(LinePort* port);
