/*
 * Reads ports from names. Driver file names go through the drivers' own rule, and COM port names
 * through a case-blind prefix match and a bounded number parser.
 */
#include "drivers/driver_files.h"

#include <cctype>

#include "port_from_file_name.h"

namespace {

// Only text is lowered, so prefix must be written in lower case.
bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix) {
  for (size_t i = 0; prefix[i] != '\0'; ++i) {
    if (at + i >= text.size() ||
        std::tolower(static_cast<unsigned char>(text[at + i])) != static_cast<unsigned char>(prefix[i])) {
      return false;
    }
  }
  return true;
}

// The number 1 to 255 written at text[at], without a leading zero; 0 when
// there is none. *end is where the digits stop.
unsigned PortNumberAt(const std::string& text, size_t at, size_t* end) {
  unsigned number = 0;
  size_t i = at;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // A fourth digit ends the read with 0, so "com1234" gives no port.
    if (i - at == 3) return 0;
    number = number * 10 + static_cast<unsigned>(text[i] - '0');
  }
  *end = i;
  // No digits, a leading zero or more than 255 give 0: com4 is 4, while com012 and com256 are 0.
  if (i == at || text[at] == '0' || number > ComPortsMax) return 0;
  return number;
}

}  // namespace

const char* Family(Instrument instrument) { return instrument == Instrument::Thermometer ? "thermcom" : "luxcom"; }

bool DriverOfFileName(const std::string& path, Instrument* instrument, unsigned* port) {
  // The drivers' own rule, for the Windows DLLs and the native twins alike.
  for (const Instrument which : {Instrument::Thermometer, Instrument::LightMeter}) {
    for (const char* extension : {".dll", ".so"}) {
      const unsigned number = PortFromFileName(path.c_str(), Family(which), extension);
      if (number == 0 && !FileNameFindsPort(path.c_str(), Family(which), extension)) continue;
      *instrument = which;
      *port = number;
      return true;
    }
  }
  return false;
}

std::string DriverStem(Instrument instrument, unsigned port) {
  return Family(instrument) + std::to_string(port);
}

unsigned ComNumber(const std::string& name) {
  const size_t at = StartsWithNoCase(name, 0, "\\\\.\\") ? 4 : 0;
  if (!StartsWithNoCase(name, at, "com")) return 0;
  size_t end = 0;
  const unsigned number = PortNumberAt(name, at + 3, &end);
  // The digits must end the name, or be followed by one colon in the bare form only: COM4: is 4,
  // while the prefixed form with a colon and COM4x are 0.
  const bool whole = end == name.size() || (at == 0 && name[end] == ':' && end + 1 == name.size());
  return whole ? number : 0;
}

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LowerCase(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}
