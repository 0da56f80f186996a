#include "drivers/driver_library.h"

#include <cstddef>
#include <vector>

#include "drivers/driver_files.h"
#include "drivers/driver_name_meant.h"
#include "messages.h"
#include "probe_platform.h"

namespace {

// The interface, in the order of its ordinals (58 down to 1).
const char* const InterfaceNames[] = {
    "ea",          "nea",          "ead",          "nead",         "sa",           "nsa",
    "sad",         "nsad",         "rsa",          "rsad",         "eb",           "neb",
    "sb",          "nsb",          "rsb",          "titre",        "detail",       "pead",
    "psad",        "eadouble",     "neadouble",    "sadouble",     "nsadouble",    "rsadouble",
    "ebdouble",    "nebdouble",    "sbdouble",     "nsbdouble",    "rsbdouble",    "stdea",
    "stdnea",      "stdead",       "stdnead",      "stdsa",        "stdnsa",       "stdsad",
    "stdnsad",     "stdeb",        "stdneb",       "stdsb",        "stdnsb",       "stdrsad",
    "stdrsb",      "stdtitre",     "stddetail",    "stdeas",       "stdsas",       "stdrsas",
    "stdeadouble", "stdneadouble", "stdsadouble",  "stdnsadouble", "stdrsadouble", "stdebdouble",
    "stdnebdouble", "stdsbdouble", "stdnsbdouble", "stdrsbdouble",
};
static_assert(sizeof InterfaceNames / sizeof InterfaceNames[0] == 58, "the interface has 58 exports");

template <typename Function>
void Bind(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(FindSymbol(library, name));
}

// The path as typed from the current folder when it lies under it.
std::string ShortPath(const std::string& path) {
  const std::string full = FullPath(path);
  std::string here = FullPath("x");
  here.pop_back();  // the current folder with its separator
  if (here.size() > 1 && full.size() > here.size() && LowerCase(full.substr(0, here.size())) == LowerCase(here)) {
    return full.substr(here.size());
  }
  return full;
}

// Where a teacher who runs the probe from elsewhere keeps the file named:
// beside probe.exe, or in the kit's folder for this probe's word size under
// the current one. Empty when none has it.
std::string FoundElsewhere(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = sizeof(void*) == 4 ? "x86" : "x64";
  for (const std::string& place : {ProgramDirectory() + name, folder + PathSeparator() + name}) {
    if (place != path && FileExists(place)) return ShortPath(place);
  }
  return "";
}

// The file a name near a driver's was meant to be (thermcom12.dll for
// thermcom12.dll.dll) in the same folder; empty when there is none.
std::string NearNameThere(const std::string& path) {
  DriverNameMeant meant{Instrument::Thermometer, 0, "", false};
  if (!NearMissOfDriverName(path, DriverExtension(), &meant)) return "";
  const std::string near = path.substr(0, path.size() - FileName(path).size()) + meant.name;
  return FileExists(near) ? near : "";
}

}  // namespace

std::string DriverBesideProbe(const std::string& given) {
  if (given.find_first_of("/\\") != std::string::npos || FileExists(given)) return "";
  const std::string beside = ProgramDirectory() + given;
  return FileExists(beside) ? ShortPath(beside) : "";
}

LoadOutcome LoadDriverLibrary(const std::string& path, DriverLibrary* driver, std::string* error) {
  if (!FileExists(path)) {
    const std::string near = NearNameThere(path), there = FoundElsewhere(path);
    *error = !near.empty()  ? Text(MessageId::LoadNoSuchFileNearName, {path, near})
             : there.empty() ? Text(MessageId::LoadNoSuchFile, {path})
                             : Text(MessageId::LoadNoSuchFileButThere, {path, there});
    return LoadOutcome::NotFound;
  }
  void* library = OpenLibrary(path, error);
  if (library == nullptr) return LoadOutcome::NotLoadable;

  std::vector<std::string> missing;
  for (const char* name : InterfaceNames) {
    if (FindSymbol(library, name) == nullptr) missing.push_back(name);
  }
  if (!missing.empty()) {
    // The library stays loaded: unloading a foreign library could run code
    // that expects more of its host, and the probe exits next anyway.
    *error = Text(MessageId::LoadNotADriver, {path, std::to_string(missing.size()), ListText(missing)});
    return LoadOutcome::NotADriver;
  }

  driver->path = path;
  driver->library = library;
  Bind(library, "stdtitre", &driver->stdtitre);
  Bind(library, "stddetail", &driver->stddetail);
  Bind(library, "stdnea", &driver->stdnea);
  Bind(library, "stdead", &driver->stdead);
  return LoadOutcome::Loaded;
}

void UnloadDriverLibrary(DriverLibrary* driver) {
  if (driver->library != nullptr) CloseLibrary(driver->library);
  const std::string path = driver->path;
  *driver = DriverLibrary{};
  driver->path = path;
}
