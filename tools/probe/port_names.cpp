/*
 * Turns names written loosely on the command line into the COM port, device path or driver file
 * they most likely mean, by text rules alone, with no look at the system. ComPortMeant cleans a
 * name and parses its number, and LooksLikePort reuses it but first asks for a "com" prefix, so
 * that a bare number is never taken for a port.
 */
#include "port_names.h"

#include <cctype>

#include "drivers/driver_files.h"

namespace {

// The text must be strictly longer than its ending, so ".dll" alone is no driver file.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string ComPortMeant(const std::string& given) {
  std::string text;
  for (char c : given) {
    if (c != ' ' && c != '\t') text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // Each rfind(x, 0) == 0 is a prefix test. Worked example: " COM 04: " becomes "com04:", then
  // "04:", then "04", which gives 4 and "COM4".
  if (text.rfind("\\\\.\\", 0) == 0) text = text.substr(4);
  if (text.rfind("com", 0) == 0) text = text.substr(3);
  if (!text.empty() && text.back() == ':') text.pop_back();
  // At most six digits are read, so the number cannot overflow unsigned before the range check;
  // leading zeros are allowed.
  if (text.empty() || text.size() > 6) return "";
  unsigned number = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return "";
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number >= 1 && number <= 255 ? "COM" + std::to_string(number) : "";
}

std::string DevicePathMeant(const std::string& given) {
  std::string name = given;
  if (name.rfind("dev/", 0) == 0) name = name.substr(4);
  // "/dev/ttyUSB0" keeps its leading slash, so it fails the "tty" test and gives empty, as a path
  // already written right should.
  if (name.rfind("tty", 0) != 0 || name.find('/') != std::string::npos) return "";
  return "/dev/" + name;
}

bool LooksLikeDriverFile(const std::string& name) {
  const std::string lower = LowerCase(name);
  return EndsWith(lower, ".dll") || EndsWith(lower, ".so");
}

bool LooksLikePort(const std::string& name) {
  const std::string lower = LowerCase(name);
  if (lower.rfind("/dev/", 0) == 0 || lower.rfind("\\\\.\\", 0) == 0) return true;
  return lower.rfind("com", 0) == 0 && !ComPortMeant(name).empty();
}
