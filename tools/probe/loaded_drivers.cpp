#include "loaded_drivers.h"

#include "drivers/driver_files.h"
#include "drivers/driver_name_check.h"
#include "find/driver_port_check.h"
#include "messages.h"
#include "probe_platform.h"
#include "windows_1252.h"

namespace {

constexpr int ChannelsMax = 64;  // a scan stops here whatever the driver answers

}  // namespace

void ReadChannel(Channel& channel) {
  channel.value = channel.driver->stdead(channel.index);
  channel.name = Windows1252ToUtf8(channel.driver->stdnea(channel.index));
}

std::vector<Channel> ScanChannels(const std::vector<DriverLibrary>& drivers) {
  std::vector<Channel> channels;
  for (const DriverLibrary& driver : drivers) {
    for (int32_t n = 0; n < ChannelsMax; ++n) {
      Channel channel{&driver, n, "", 0.0};
      ReadChannel(channel);
      if (channel.name.empty() && channel.value == NoChannelValue) break;
      channels.push_back(channel);
    }
  }
  return channels;
}

bool LoadDrivers(const std::vector<std::string>& given, std::vector<DriverLibrary>* drivers,
                 std::vector<std::vector<int>>* channelDecimals, std::vector<DriverCheck>* checks) {
  // A driver named alone that is beside probe.exe, not here, is that one.
  std::vector<std::string> driverPaths = given;
  for (std::string& path : driverPaths) {
    const std::string beside = DriverBesideProbe(path);
    if (beside.empty()) continue;
    WriteStandardError(ProbeLine(Text(MessageId::DriverBesideProbe, {path, beside})));
    path = beside;
  }

  // Heard before the drivers take their ports; said once they have loaded,
  // but a port that did not answer before the loads wait for it.
  const DriverPortWarnings portWarnings = CheckDriverPorts(driverPaths);
  for (const std::string& warning : portWarnings.beforeLoading) WriteStandardError(ProbeLine(warning));
  std::vector<DriverCheck> said(driverPaths.size());
  std::vector<std::string> warnings;
  for (const std::string& path : driverPaths) {
    const std::string warning = DriverNameWarning(path, FileName(path), portWarnings.heard);
    if (!warning.empty()) warnings.push_back(warning);
  }
  for (size_t i = 0; i < driverPaths.size(); ++i) {
    const std::string& warning = portWarnings.afterLoading[i];
    if (warning.empty()) continue;
    warnings.push_back(warning);
    // What the port carried; one that could not be had may be there by the
    // time readings come.
    if (!portWarnings.unheard[i]) said[i].warnings.push_back(warning);
  }
  for (size_t i = 0; i < driverPaths.size(); ++i) said[i].unheard = portWarnings.unheard[i];

  drivers->assign(driverPaths.size(), DriverLibrary{});
  for (size_t i = 0; i < driverPaths.size(); ++i) {
    std::string error;
    if (LoadDriverLibrary(driverPaths[i], &(*drivers)[i], &error) != LoadOutcome::Loaded) {
      WriteStandardError(ProbeLine(error));
      return false;
    }
  }
  for (const std::string& warning : warnings) WriteStandardError(ProbeLine(warning));
  *channelDecimals = portWarnings.channelDecimals;
  if (checks != nullptr) *checks = said;
  return true;
}

ColumnDecimals DecimalsAsSent(const std::vector<Channel>& channels, const std::vector<DriverLibrary>& drivers,
                              const std::vector<std::vector<int>>& channelDecimals) {
  ColumnDecimals decimals(channels.size());
  for (size_t i = 0; i < channels.size(); ++i) {
    const std::vector<int>& sent = channelDecimals[static_cast<size_t>(channels[i].driver - drivers.data())];
    const size_t n = static_cast<size_t>(channels[i].index);
    if (n < sent.size()) decimals.AtLeast(i, sent[n]);
  }
  return decimals;
}
