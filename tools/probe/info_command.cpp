/*
 * Loads the drivers named on the command line and waits, if asked, until the channels show their
 * first decoded frame. It then prints each driver's path, title, description and analog inputs,
 * with each value given the decimals the instrument sent. RunInfo fills three parallel vectors:
 * drivers, per-driver channel decimals and checks. Info relies on checks being in the same order
 * as drivers. Each driver's check warnings follow its block on standard error. After the last
 * driver, one warning is printed if no frame came in time, naming the drivers that search for
 * their port.
 */
#include "info_command.h"

#include <string>
#include <vector>

#include "drivers/driver_files.h"
#include "drivers/driver_library.h"
#include "loaded_drivers.h"
#include "messages.h"
#include "probe_platform.h"
#include "value_text.h"
#include "watch/watch_recording.h"
#include "windows_1252.h"

namespace {

// Waits at most `seconds` until every channel is named with its unit, which
// is how the first decoded frame shows. True when they are.
bool AwaitFirstFrame(std::vector<Channel>& channels, double seconds) {
  // The deadline is computed once on the monotonic clock, so a change of wall-clock time cannot
  // stretch or cut the wait.
  const double end = MonotonicSeconds() + seconds;
  for (;;) {
    bool all = true;
    // An empty channel list leaves all true, so the wait ends at once with success.
    for (const Channel& c : channels) all = all && NamedWithUnit(c.name);
    if (all) return true;
    // Ctrl-C ends the wait the same way as running out of time, with false.
    if (MonotonicSeconds() >= end || Interrupted()) return false;
    // The loop polls about ten times a second, and rereads after the pause so that the check at
    // the top sees the newest names.
    SleepSeconds(0.1);
    for (Channel& c : channels) ReadChannel(c);
  }
}

int Info(const ProbeOptions& options, std::vector<DriverLibrary>& drivers,
         const std::vector<std::vector<int>>& channelDecimals, const std::vector<DriverCheck>& checks) {
  std::vector<Channel> channels = ScanChannels(drivers);
  // A wait of zero or less skips waiting and counts as framed, so the nothing-arrived warning is
  // never printed then.
  const bool framed = options.waitSeconds <= 0 || AwaitFirstFrame(channels, options.waitSeconds);
  ColumnDecimals decimals = DecimalsAsSent(channels, drivers, channelDecimals);
  // Each label is padded to one less than labelWidth and followed by a space, so every value
  // starts in the same column.
  const size_t labelWidth = 15;
  for (const DriverLibrary& driver : drivers) {
    std::string text = PadRight(Text(MessageId::InfoDriver), labelWidth - 1) + " " + driver.path + "\n";
    text += PadRight(Text(MessageId::InfoTitle), labelWidth - 1) + " " + Windows1252ToUtf8(driver.stdtitre()) + "\n";
    text += PadRight(Text(MessageId::InfoDescription), labelWidth - 1) + " " +
            Windows1252ToUtf8(driver.stddetail()) + "\n";
    text += Text(MessageId::InfoInputs) + "\n";
    bool any = false;
    for (size_t i = 0; i < channels.size(); ++i) {
      const Channel& c = channels[i];
      // Channels of all drivers share one list and are matched by pointer identity. The drivers
      // vector must not grow or move between ScanChannels and here.
      if (c.driver != &driver) continue;
      any = true;
      // Decimals are indexed by the channel's position in the whole list (i), not by its position
      // within this driver.
      text += "  " + PadLeft(std::to_string(c.index), 2) + "  " +
              PadRight(c.name.empty() ? Text(MessageId::InfoNoNameYet) : "\"" + c.name + "\"", 16) + "  " +
              LocalDecimal(decimals.Format(i, c.value)) + "\n";
    }
    if (!any) text += "  " + Text(MessageId::InfoNoInput) + "\n";
    WriteStandardOutput(text);
    // Said before it loaded, and again under readings that it may explain.
    for (const std::string& warning : checks[static_cast<size_t>(&driver - drivers.data())].warnings) {
      WriteStandardError(ProbeLine(warning));
    }
  }
  // The warning when no frame came in time, on standard error: once. A
  // driver that finds its port has none to check: its search takes time.
  std::vector<std::string> finding;
  for (const DriverLibrary& driver : drivers) {
    Instrument instrument;
    unsigned port = 0;
    // Only file names that DriverOfFileName accepts are considered; a port of 0 is what marks a
    // searching driver.
    if (DriverOfFileName(FileName(driver.path), &instrument, &port) && port == 0) finding.push_back(FileName(driver.path));
  }
  if (!framed) {
    // With searching drivers, the message also gets their names and their count.
    WriteStandardError(ProbeLine(finding.empty() ? Text(MessageId::NothingArrived, {SecondsText(options.waitSeconds)})
                                                 : Text(MessageId::NothingArrivedFinding,
                                                        {SecondsText(options.waitSeconds), ListText(finding),
                                                         std::to_string(finding.size())})));
  }
  // Status 0 even when no frame arrived: the missing frame is only a warning.
  return 0;
}

}  // namespace

int RunInfo(const ProbeOptions& options) {
  std::vector<DriverLibrary> drivers;
  std::vector<std::vector<int>> channelDecimals;
  std::vector<DriverCheck> checks;
  // On a load failure the command exits with 1 before anything about the drivers is printed.
  if (!LoadDrivers(options.drivers, &drivers, &channelDecimals, &checks)) return 1;
  return Info(options, drivers, channelDecimals, checks);
}
