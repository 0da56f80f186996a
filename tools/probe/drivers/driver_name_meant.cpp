/*
 * Recognizes file names that point at a driver port without being read as one, and gives the
 * family, the port and the name that would give it.
 */
#include "drivers/driver_name_meant.h"

#include <cctype>

#include "port_from_file_name.h"

namespace {

}  // namespace

bool NearMissOfDriverName(const std::string& path, const std::string& extension, DriverNameMeant* meant) {
  const std::string name = LowerCase(FileName(path));
  for (const Instrument instrument : {Instrument::Thermometer, Instrument::LightMeter}) {
    // A name the drivers already read as a port is no near miss.
    if (PortFromFileName(name.c_str(), Family(instrument), extension.c_str()) != 0) return false;
  }
  for (const Instrument instrument : {Instrument::Thermometer, Instrument::LightMeter}) {
    const std::string family = Family(instrument);
    const size_t at = name.find(family);
    if (at == std::string::npos) continue;
    size_t digit = at + family.size();
    while (digit < name.size() && name[digit] == ' ') ++digit;
    unsigned number = 0;
    size_t count = 0;
    for (; digit + count < name.size() && std::isdigit(static_cast<unsigned char>(name[digit + count])); ++count) {
      number = number * 10 + static_cast<unsigned>(name[digit + count] - '0');
      if (number > ComPortsMax) return false;
    }
    // A family with no number, or with 0, ends the search with false even where the other family
    // appears later.
    if (count == 0 || number == 0) return false;
    // Lowered to match the lowered name: ".dll" becomes ".dll.dll".
    const std::string twice = LowerCase(extension + extension);
    const bool extensionTwice =
        name.size() > twice.size() && name.compare(name.size() - twice.size(), twice.size(), twice) == 0;
    *meant = {instrument, number, DriverStem(instrument, number) + extension, extensionTwice};
    return true;
  }
  return false;
}

std::string WithDriverExtension(const std::string& path, const std::string& extension) {
  const std::string name = FileName(path);
  return name.empty() || name.find('.') != std::string::npos ? path : path + extension;
}
