/*
 * Before the drivers load, listens briefly on the ports that driver file names give and turns what
 * each port carried into warnings and input decimals per driver. CheckDriverPorts collects each
 * existing driver whose name gives a port number, listens on each port once, and adds every system
 * serial port when some driver is a renamed copy that still opens the port its name meant. Results
 * are matched to drivers by port name and stored at each driver's given index. Warning and
 * DecimalsHeard both judge a port through ClassifyLine.
 */
#include "find/driver_port_check.h"

#include <algorithm>

#include "drivers/driver_files.h"
#include "drivers/driver_name_meant.h"
#include "drivers/driver_ports.h"
#include "find/find_platform.h"
#include "find/line_content.h"
#include "find/port_listening.h"
#include "line/line_frames.h"
#include "messages.h"
#include "probe_platform.h"

namespace {

// ".dll" of "LUXCOM4.DLL": the file to use is named as the kit names it.
std::string Extension(const std::string& name) {
  // With no dot the extension is empty; it is lowercased, so "LUXCOM4.DLL" gives ".dll".
  const size_t dot = name.rfind('.');
  return LowerCase(dot == std::string::npos ? "" : name.substr(dot));
}

struct Driver {
  // Indexes the per-driver vectors of DriverPortWarnings, which keep a slot for drivers skipped
  // here too.
  size_t given;  // its place among the drivers given
  std::string file;
  Instrument instrument;
  unsigned number;   // of the COM port its name says
  std::string port;  // as the probe opens it: COM4, natively /dev/ttyS3
};

// Empty when the port opened and carried the driver's own instrument or was silent. Otherwise it
// names the file to use: a thermometer driver on COM4 hearing a light meter gets
// DriverStem(LightMeter, 4) plus the driver's own extension.
std::string Warning(const Driver& driver, const PortListening& port) {
  const std::string& at = driver.port;
  switch (port.refusal) {
    case PortRefusal::InUse: return Text(MessageId::CheckInUse, {at, driver.file});
    case PortRefusal::AccessDenied: return Text(MessageId::CheckAccessDenied, {at, driver.file});
    case PortRefusal::NoSuchPort: return Text(MessageId::CheckNoSuchPort, {at, driver.file});
    case PortRefusal::NotSerial:
    // Only these two refusals pass on the system's own message.
    case PortRefusal::Other: return Text(MessageId::CheckCannotOpen, {at, driver.file, port.systemMessage});
    case PortRefusal::None: break;
  }
  const LineVerdict verdict = ClassifyLine(port.frames, port.held);
  // Silence is said once the drivers have loaded, by info and watch themselves.
  if (verdict.content == LineContent::Silent) return "";
  if (verdict.content == LineContent::Unfit) return Text(MessageId::CheckUnfit, {at, driver.file});
  const bool thermometer = verdict.content == LineContent::Thermometer;
  // Silent and Unfit have returned already, so only the two instruments remain here.
  const Instrument carried = thermometer ? Instrument::Thermometer : Instrument::LightMeter;
  if (carried == driver.instrument) return "";
  const std::string use = DriverStem(carried, driver.number) + Extension(driver.file);
  return Text(MessageId::CheckOtherInstrument,
              {at, driver.file, Text(thermometer ? MessageId::FindThermometer : MessageId::FindLightMeter),
               Text(driver.instrument == Instrument::Thermometer ? MessageId::FindThermometerDriver
                                                                  : MessageId::FindLightMeterDriver),
               use});
}

}  // namespace

DriverPortWarnings CheckDriverPorts(const std::vector<std::string>& driverPaths) {
  std::vector<Driver> drivers;
  std::vector<std::string> ports;
  DriverPortWarnings warnings;
  // Sized to every path, so a missing file or a name without a port keeps an empty warning, no
  // decimals and false.
  warnings.afterLoading.resize(driverPaths.size());
  warnings.channelDecimals.resize(driverPaths.size());
  warnings.unheard.resize(driverPaths.size());
  // Two drivers that name the same port share one listening.
  auto listen = [&](const std::string& port) {
    if (std::find(ports.begin(), ports.end(), port) == ports.end()) ports.push_back(port);
  };
  bool everywhere = false;
  for (size_t i = 0; i < driverPaths.size(); ++i) {
    const std::string& path = driverPaths[i];
    Driver driver{i, FileName(path), Instrument::Thermometer, 0, ""};
    if (!FileExists(path)) continue;
    DriverNameMeant meant{Instrument::Thermometer, 0, "", false};
    // A copy named as its original: the port of its instrument is wanted.
    everywhere = everywhere || (NearMissOfDriverName(path, DriverExtension(), &meant) &&
                                DriverBuiltPort(path) == meant.port);
    // One that finds its port (thermcom.dll) has none to hear before it loads.
    if (!DriverOfFileName(driver.file, &driver.instrument, &driver.number) || driver.number == 0) continue;
    driver.port = DriverPortName(driver.number);
    drivers.push_back(driver);
    listen(driver.port);
  }
  if (everywhere) {
    for (const std::string& port : SystemSerialPorts()) listen(port);
  }
  // With nothing to hear, every per-driver entry stays empty.
  if (ports.empty()) return warnings;
  const std::vector<PortListening> heard = ListenOnPorts(ports, CheckSeconds, CheckFrames);
  // Only filled when every serial port was listened on.
  if (everywhere) warnings.heard = InstrumentsHeard(heard);
  for (const Driver& driver : drivers) {
    for (const PortListening& port : heard) {
      if (port.name != driver.port) continue;
      // A port that opened but sent no whole frame counts as unheard, even when bytes were held.
      warnings.unheard[driver.given] = port.late || port.refusal != PortRefusal::None || port.frames.empty();
      // A late port gets a warning before loading only; its decimals stay empty.
      if (port.late) {
        warnings.beforeLoading.push_back(Text(MessageId::CheckLate, {driver.port, driver.file, SecondsText(CheckSeconds)}));
        continue;
      }
      warnings.afterLoading[driver.given] = Warning(driver, port);
      warnings.channelDecimals[driver.given] = DecimalsHeard(driver.instrument, port);
    }
  }
  return warnings;
}

std::vector<int> DecimalsHeard(Instrument instrument, const PortListening& port) {
  // Classifies the frames again instead of taking a verdict, so it can also be called on its own.
  if (port.late || port.refusal != PortRefusal::None) return {};
  const LineContent content = ClassifyLine(port.frames, port.held).content;
  const Instrument carried = content == LineContent::Thermometer ? Instrument::Thermometer : Instrument::LightMeter;
  // Silent and Unfit map to LightMeter on the line above, so they are rejected here by content.
  if ((content != LineContent::Thermometer && content != LineContent::LightMeter) || carried != instrument) return {};
  return ChannelDecimals(instrument, port.frames);
}
