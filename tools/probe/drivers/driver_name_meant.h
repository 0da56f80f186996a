#pragma once
// Driver files whose names the drivers do not read as a port, though they
// were meant to name one: a copy renamed where Windows hides extensions
// (thermcom12.dll.dll), a copy Windows named itself (thermcom1 - Copie.dll,
// Copie de thermcom1.dll, thermcom1 (2).dll), a number written with a zero
// (thermcom012.dll). Such a file opens the port it was built for.
#include <string>

#include "drivers/driver_files.h"

struct DriverNameMeant {
  Instrument instrument;
  unsigned port;     // the COM port its name was meant to give
  std::string name;  // the name that gives it: thermcom12 and the extension
  // The extension twice (thermcom12.dll.dll): renamed where Windows hid it.
  bool extensionTwice;
};

// Whether the file at path (only its last part counts) is such a near miss
// of a driver's name; extension is the platform's (".dll", ".so"). False for
// a name the drivers read (thermcom12.dll, LUXCOM4.DLL) and for one that
// names no family with a port number 1 to 255.
bool NearMissOfDriverName(const std::string& path, const std::string& extension, DriverNameMeant* meant);

// The file a driver named without its extension means: thermcom4 is
// thermcom4.dll, as the system's loader takes it. A name with an extension
// (or a trailing dot, which asks for none) stays as it is.
std::string WithDriverExtension(const std::string& path, const std::string& extension);
