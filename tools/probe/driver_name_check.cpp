/*
 * Turns a near-miss driver file name into a warning that names the port the file opens instead of
 * the one its name meant. It also scans the probe's folder and the current folder for such files.
 */
#include "driver_name_check.h"

#include <algorithm>
#include <set>

#include "driver_name_meant.h"
#include "find_platform.h"
#include "messages.h"
#include "probe_platform.h"

std::string DriverNameWarning(const std::string& path, const std::string& shown) {
  DriverNameMeant meant{Instrument::Thermometer, 0, "", false};
  if (!NearMissOfDriverName(path, DriverExtension(), &meant)) return "";
  const std::string portMeant = DriverPortName(meant.port);
  const unsigned built = DriverBuiltPort(path);
  // Names the built port when the file says one, else only the port meant.
  std::string warning = built != 0
                            ? Text(MessageId::NameMissOpensBuiltPort, {shown, DriverPortName(built), portMeant, meant.name})
                            : Text(MessageId::NameMissOpensOtherPort, {shown, portMeant, meant.name});
  if (meant.extensionTwice) warning += Text(MessageId::NameMissExtensionHidden, {DriverStem(meant.instrument, meant.port)});
  return warning;
}

std::vector<std::string> NearMissWarningsNearby() {
  std::vector<std::string> warnings;
  std::set<std::string> seen;
  // The empty folder is the current one. Seen holds full paths, so when that is the probe's own
  // folder each file is warned of once, and sorting gives a stable order.
  for (const std::string& folder : {ProgramDirectory(), std::string()}) {
    std::vector<std::string> names = FilesInFolder(folder);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string path = FullPath(folder + name);
      if (!seen.insert(path).second) continue;
      const std::string warning = DriverNameWarning(path, path);
      if (!warning.empty()) warnings.push_back(warning);
    }
  }
  return warnings;
}
