// Copies of the build's thermcom1.dll and luxcom1.dll under other names, as
// a lab makes a driver for a port beyond the kit's: a name of the driver's
// family with a port number opens that port and names it in its texts; any
// other name opens the port the DLL was built for, with its built texts.
// Which pty a copy opened is seen from Linux, through the descriptors that
// Wine's processes hold.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "driver_module.h"
#include "expected_answers.h"
#include "host_process.h"
#include "pty_line.h"
#include "wine_session.h"

namespace wine_tests {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own for the copies, removed at the end.
struct CopiesFolder {
  std::string dir;
  CopiesFolder() {
    static std::atomic<int> made{0};
    dir = fs::temp_directory_path() / ("renamed-drivers-" + std::to_string(getpid()) + "-" + std::to_string(++made));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~CopiesFolder() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  void Copy(const std::string& builtFile, const std::string& name) const {
    fs::copy_file(DriversDir() + "/" + builtFile, dir + "/" + name, fs::copy_options::overwrite_existing);
  }
};

// The built driver a copy is made from: thermcom1 and luxcom1 (COM1).
Deliverable Built(Device device) {
  return device == Device::Thermometer ? OnPort(DeliverableNamed("thermcom2"), 1, "thermcom1.dll")
                                       : DeliverableNamed("luxcom1");
}

// Loads file from the host's folder as d, with d's port on line and the
// other port on other: the texts, a frame read from d's port only.
void ExpectOpensItsPort(HostProcess& host, const std::string& file, const Deliverable& d, PtyLine& line,
                        PtyLine& other) {
  SCOPED_TRACE(file + " as " + d.name + " on COM" + std::to_string(d.com));
  DriverModule m(host, file);
  EXPECT_TRUE(line.WaitConfigured(30000)) << "COM" << d.com << " was not opened";
  EXPECT_EQ(other.OpenElsewhere(), 0) << "another port was opened";
  EXPECT_EQ(m.Call("titre"), TextAnswer(d.titre));
  EXPECT_EQ(m.Call("detail"), TextAnswer(d.detail));
  EXPECT_EQ(m.Call("stdtitre"), TextAnswer(d.titre));

  const bool thermometer = d.device == Device::Thermometer;
  const DeviceModel model = thermometer ? ThermometerExampleModel() : LightMeterExampleModel();
  line.Send(thermometer ? ThermometerExampleFrame : LightMeterExampleFrame);
  EXPECT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(model.values[0])) << "after a frame on COM" << d.com;
  EXPECT_EQ(line.Queued(), 0u) << "the frame was not read from COM" << d.com;
  EXPECT_EQ(m.Call("nead", {Int(0)}), TextAnswer(model.names[0]));
  m.Free();
  EXPECT_EQ(line.OpenElsewhere(), 0) << "the port stayed open after FreeLibrary";
}

TEST(RenamedCopy, NamedForAPortOpensThatPortAndNamesIt) {
  const struct {
    Device device;
    std::string copy;
    int com;
  } cases[] = {{Device::Thermometer, "thermcom12.dll", 12}, {Device::LightMeter, "LUXCOM9.DLL", 9}};
  CopiesFolder folder;
  for (const auto& c : cases) folder.Copy(Built(c.device).file, c.copy);
  auto host = StartHost(folder.dir);
  PtyLine com1;
  SharedPrefix().PointPort(1, com1.Device());
  for (const auto& c : cases) {
    PtyLine line;
    SharedPrefix().PointPort(c.com, line.Device());
    ExpectOpensItsPort(*host, c.copy, OnPort(Built(c.device), c.com, c.copy), line, com1);
  }
}

TEST(RenamedCopy, UnderAnyOtherNameOpensItsBuiltPortWithItsBuiltTexts) {
  // A thermometer named luxcom5.dll is not a light meter's name: its own family decides.
  const struct {
    Device device;
    std::string copy;
  } cases[] = {{Device::Thermometer, "thermcom012.dll"}, {Device::Thermometer, "thermcom0.dll"},
               {Device::Thermometer, "thermcom256.dll"}, {Device::Thermometer, "thermo.dll"},
               {Device::Thermometer, "thermcom12(copy).dll"}, {Device::Thermometer, "luxcom5.dll"},
               {Device::LightMeter, "luxcom09.dll"}, {Device::LightMeter, "thermcom12.dll"}};
  CopiesFolder folder;
  for (const auto& c : cases) folder.Copy(Built(c.device).file, c.copy);
  auto host = StartHost(folder.dir);
  PtyLine com1, com12;
  SharedPrefix().PointPort(1, com1.Device());
  SharedPrefix().PointPort(12, com12.Device());
  for (const auto& c : cases) ExpectOpensItsPort(*host, c.copy, Built(c.device), com1, com12);
}

// A host may load a DLL by its 8.3 short name (THERMC~1.DLL); the port is
// still the one the long name gives.
TEST(RenamedCopy, LoadedByItsShortNameOpensTheLongNamesPort) {
  CopiesFolder folder;
  folder.Copy("thermcom1.dll", "thermcom12.dll");
  auto host = StartHost(folder.dir);
  const Reply shortName = host->Command("short-name thermcom12.dll");
  ASSERT_TRUE(shortName.ok) << shortName.line;
  const std::string name = shortName.Bytes("name");
  if (name.empty() || name.size() > 12 || name.find('~') == std::string::npos) {
    GTEST_SKIP() << "GetShortPathNameW gives no 8.3 name for thermcom12.dll here: \"" << name << "\"";
  }
  PtyLine com1, com12;
  SharedPrefix().PointPort(1, com1.Device());
  SharedPrefix().PointPort(12, com12.Device());
  ExpectOpensItsPort(*host, name, OnPort(Built(Device::Thermometer), 12, "thermcom12.dll"), com12, com1);
}

// A copy deeper in folders than 1,024 characters of path, loaded by its
// \\?\ path: the whole path is read, so its name still gives its port.
// (Wine 8 loads from up to a little beyond 1,024 characters: 1,030 here.)
TEST(RenamedCopy, InAFolderPathLongerThan1024CharactersNamesItsPort) {
  constexpr size_t PathLength = 1030;  // Z:\...\thermcom12.dll
  // The 32-bit Wine here (run through qemu) does not return from such a
  // load within 30 s; the x86-64 run covers the DLLs' code, which is the same.
  if (Target() == WindowsTarget::Win32) GTEST_SKIP() << "32-bit Wine does not load from a path this long here";
  const std::string file = "thermcom12.dll";
  CopiesFolder folder;
  std::string deep = folder.dir;
  const size_t folderLength = PathLength - 2 - 1 - file.size();
  while (deep.size() + 201 < folderLength) deep += "/" + std::string(200, 'd');
  deep += "/" + std::string(folderLength - deep.size() - 1, 'e');
  ASSERT_EQ(2 + deep.size() + 1 + file.size(), PathLength);
  fs::create_directories(deep);
  for (const std::string& name : {file, std::string("thermo.dll")}) {
    fs::copy_file(DriversDir() + "/thermcom1.dll", deep + "/" + name);
  }
  std::string windowsPath = "\\\\?\\Z:" + deep;
  for (char& c : windowsPath) c = c == '/' ? '\\' : c;
  auto host = StartHost(folder.dir);
  PtyLine com1, com12;
  SharedPrefix().PointPort(1, com1.Device());
  SharedPrefix().PointPort(12, com12.Device());
  ExpectOpensItsPort(*host, windowsPath + "\\thermcom12.dll", OnPort(Built(Device::Thermometer), 12, "thermcom12.dll"),
                     com12, com1);
  ExpectOpensItsPort(*host, windowsPath + "\\thermo.dll", Built(Device::Thermometer), com1, com12);
}

}  // namespace
}  // namespace wine_tests
