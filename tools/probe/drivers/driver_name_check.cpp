#include "drivers/driver_name_check.h"

#include <algorithm>
#include <set>

#include "drivers/driver_name_meant.h"
#include "drivers/driver_ports.h"
#include "messages.h"
#include "probe_platform.h"

namespace {

// Whether another file in the folder of path is named name (any case: the
// drivers read their names so, and Windows keeps one of the two).
bool NameTakenBeside(const std::string& path, const std::string& name) {
  const size_t slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  for (const std::string& file : FilesInFolder(folder)) {
    if (LowerCase(file) == LowerCase(name)) return true;
  }
  return false;
}

// The instruments of the copy's kind were heard on every port: the name for
// one whose driver is not beside it yet, else the copy is not needed.
std::string CopyWarning(const std::string& path, const std::string& shown, const DriverNameMeant& meant,
                        unsigned built, const std::vector<HeardInstrument>& heard) {
  const std::string opens = DriverPortName(built);
  std::vector<HeardInstrument> kind;
  for (const HeardInstrument& h : heard) {
    if (h.instrument == meant.instrument) kind.push_back(h);
  }
  // The port the copy opens comes last: the copy serves it as it is.
  std::stable_partition(kind.begin(), kind.end(), [&](const HeardInstrument& h) { return h.com != built; });
  std::vector<std::string> served;
  for (const HeardInstrument& h : kind) {
    const std::string name = DriverStem(h.instrument, h.com) + DriverExtension();
    if (NameTakenBeside(path, name)) {
      served.push_back(name);
      continue;
    }
    const MessageId instrument =
        h.instrument == Instrument::Thermometer ? MessageId::FindThermometer : MessageId::FindLightMeter;
    return Text(MessageId::NameCopyForHeardPort, {shown, opens, name, DriverPortName(h.com), Text(instrument)});
  }
  if (!served.empty()) return Text(MessageId::NameCopyNotNeeded, {shown, opens, ListText(served)});
  const unsigned example = built == 12 ? 9 : 12;
  return Text(MessageId::NameCopyOpensBuiltPort,
              {shown, opens, DriverStem(meant.instrument, example) + DriverExtension(), DriverPortName(example)});
}

}  // namespace

std::string DriverNameWarning(const std::string& path, const std::string& shown,
                              const std::vector<HeardInstrument>& heard) {
  DriverNameMeant meant{Instrument::Thermometer, 0, "", false};
  if (!NearMissOfDriverName(path, DriverExtension(), &meant)) return "";
  const std::string portMeant = DriverPortName(meant.port);
  const unsigned built = DriverBuiltPort(path);
  // Renamed to its original's name, it would open the same port.
  if (built != 0 && built == meant.port) return CopyWarning(path, shown, meant, built, heard);
  if (NameTakenBeside(path, meant.name)) return Text(MessageId::NameMissNameTaken, {shown, portMeant, meant.name});
  std::string warning = built != 0
                            ? Text(MessageId::NameMissOpensBuiltPort, {shown, DriverPortName(built), portMeant, meant.name})
                            : Text(MessageId::NameMissOpensOtherPort, {shown, portMeant, meant.name});
  if (meant.extensionTwice) warning += Text(MessageId::NameMissExtensionHidden, {DriverStem(meant.instrument, meant.port)});
  return warning;
}

std::vector<std::string> NearMissWarningsNearby(const std::vector<HeardInstrument>& heard) {
  std::vector<std::string> warnings;
  std::set<std::string> seen;
  for (const std::string& folder : {ProgramDirectory(), std::string()}) {
    std::vector<std::string> names = FilesInFolder(folder);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string path = FullPath(folder + name);
      if (!seen.insert(path).second) continue;
      const std::string warning = DriverNameWarning(path, path, heard);
      if (!warning.empty()) warnings.push_back(warning);
    }
  }
  return warnings;
}
