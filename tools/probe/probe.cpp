// probe: finds which port an instrument is on; loads drivers of the
// measurement-driver interface by file name, shows what they are, and
// watches their analog inputs; or looks at a serial line itself, without a
// driver.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "column_decimals.h"
#include "command_line.h"
#include "driver_library.h"
#include "driver_name_check.h"
#include "driver_name_meant.h"
#include "driver_port_check.h"
#include "find_command.h"
#include "line_watch.h"
#include "messages.h"
#include "probe_platform.h"
#include "project_version.h"
#include "quiet_readings.h"
#include "value_text.h"
#include "watch_output.h"
#include "watch_schedule.h"
#include "windows_1252.h"

namespace {

constexpr int ChannelsMax = 64;  // a scan stops here whatever the driver answers

using Options = ProbeOptions;

// A window of its own (probe.exe double-clicked in Explorer) closes the
// moment the probe ends: it waits for Enter first, whatever the ending.
void WaitIfOwnConsole() {
  if (!HasOwnConsole(ConsoleProcessCount())) return;
  WriteStandardOutput(Text(MessageId::PressEnterToClose) + "\n");
  WaitForEnter();
}

[[noreturn]] void UsageError(const std::string& message) {
  WriteStandardError(ProbeLine(message));
  std::exit(2);
}

// The language first (--lang, else the user's), then the command.
Options ParseOptions(const std::vector<std::string>& args) {
  std::atexit(WaitIfOwnConsole);
  Language language = SystemLanguage();
  bool given = false;
  std::string error;
  SetLanguage(language);
  if (!LanguageOption(args, &language, &given, &error)) UsageError(error);
  SetLanguage(language);

  const CommandExamples examples{ExamplePort(), ExampleDriver(), PortNameMeant};
  Options o;
  switch (ParseCommandLine(args, examples, &o, &error)) {
    case ParseOutcome::Help:
      WriteStandardOutput(HelpText(examples));
      std::exit(0);
    case ParseOutcome::Version:
      WriteStandardOutput(std::string("probe ") + PROJECT_VERSION_TEXT + "\n");
      std::exit(0);
    case ParseOutcome::Error:
      UsageError(error);
    case ParseOutcome::Run:
      break;
  }
  for (std::string& driver : o.drivers) driver = WithDriverExtension(driver, DriverExtension());
  return o;
}

// One analog input of one loaded driver.
struct Channel {
  const DriverLibrary* driver;
  int32_t index;
  std::string name;  // UTF-8
  double value;
};

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads a channel's value, then its name: both drain the line, and the
// value first means a new frame decoded meanwhile shows in the name.
void Read(Channel& channel) {
  channel.value = channel.driver->stdead(channel.index);
  channel.name = Windows1252ToUtf8(channel.driver->stdnea(channel.index));
}

// The analog inputs: indexes from 0 up to the first that has neither a name
// nor a value. (A light meter's channel has no name before its first frame,
// but a value.)
std::vector<Channel> ScanChannels(const std::vector<DriverLibrary>& drivers) {
  std::vector<Channel> channels;
  for (const DriverLibrary& driver : drivers) {
    for (int32_t n = 0; n < ChannelsMax; ++n) {
      Channel channel{&driver, n, "", 0.0};
      Read(channel);
      if (channel.name.empty() && channel.value == NoChannelValue) break;
      channels.push_back(channel);
    }
  }
  return channels;
}

// A channel's name carries its unit from the first decoded frame on: before
// it, a light meter's name is empty and a thermometer's ends in the blank
// that precedes the unit.
bool NamedWithUnit(const Channel& channel) { return !channel.name.empty() && channel.name.back() != ' '; }

// Waits at most `seconds` until every channel is named with its unit, which
// is how the first decoded frame shows. True when they are.
bool AwaitFirstFrame(std::vector<Channel>& channels, double seconds) {
  const double end = MonotonicSeconds() + seconds;
  for (;;) {
    bool all = true;
    for (const Channel& c : channels) all = all && NamedWithUnit(c);
    if (all) return true;
    if (MonotonicSeconds() >= end || Interrupted()) return false;
    SleepSeconds(0.1);
    for (Channel& c : channels) Read(c);
  }
}

// Columns a UTF-8 text takes on a terminal (one per character here).
size_t DisplayWidth(const std::string& utf8) {
  size_t width = 0;
  for (unsigned char c : utf8) width += (c & 0xC0) != 0x80;
  return width;
}

std::string PadLeft(const std::string& text, size_t width) {
  const size_t shown = DisplayWidth(text);
  return shown >= width ? text : std::string(width - shown, ' ') + text;
}

std::string PadRight(const std::string& text, size_t width) {
  const size_t shown = DisplayWidth(text);
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

std::string ChannelLabel(const Channel& c) {
  return c.name.empty() ? "ch" + std::to_string(c.index) : c.name;
}

// The warning when no frame came in time, on standard error: once.
std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return LocalDecimal(text);
}

void SayNothingArrived(double seconds) {
  WriteStandardError(ProbeLine(Text(MessageId::NothingArrived, {SecondsText(seconds)})));
}

int Info(const Options& options, std::vector<DriverLibrary>& drivers) {
  std::vector<Channel> channels = ScanChannels(drivers);
  const bool framed = options.waitSeconds <= 0 || AwaitFirstFrame(channels, options.waitSeconds);
  const size_t labelWidth = 15;
  for (const DriverLibrary& driver : drivers) {
    std::string text = PadRight(Text(MessageId::InfoDriver), labelWidth - 1) + " " + driver.path + "\n";
    text += PadRight(Text(MessageId::InfoTitle), labelWidth - 1) + " " + Windows1252ToUtf8(driver.stdtitre()) + "\n";
    text += PadRight(Text(MessageId::InfoDescription), labelWidth - 1) + " " +
            Windows1252ToUtf8(driver.stddetail()) + "\n";
    text += Text(MessageId::InfoInputs) + "\n";
    bool any = false;
    for (const Channel& c : channels) {
      if (c.driver != &driver) continue;
      any = true;
      text += "  " + PadLeft(std::to_string(c.index), 2) + "  " +
              PadRight(c.name.empty() ? Text(MessageId::InfoNoNameYet) : "\"" + c.name + "\"", 16) + "  " +
              LocalDecimal(FormatValue(c.value)) + "\n";
    }
    if (!any) text += "  " + Text(MessageId::InfoNoInput) + "\n";
    WriteStandardOutput(text);
  }
  if (!framed) SayNothingArrived(options.waitSeconds);
  return 0;
}

// Says on standard error when every value of a driver has stayed exactly
// the same for the span, and when they move again; the rows are untouched.
struct StillDrivers {
  std::vector<QuietReadings> drivers;
  void Check(const std::vector<DriverLibrary>& loaded, const std::vector<Channel>& channels, double now) {
    for (size_t d = 0; d < loaded.size(); ++d) {
      std::vector<double> values;
      for (const Channel& c : channels) {
        if (c.driver == &loaded[d]) values.push_back(c.value);
      }
      const std::string file = FileName(loaded[d].path);
      switch (drivers[d].Update(values, now)) {
        case QuietReadings::Change::WentQuiet: {
          // The light meter's driver has one input, the thermometer's four:
          // each still value has its own likely cause.
          const MessageId still = values.size() == 1 ? MessageId::WatchLightStill : MessageId::WatchReadingsStill;
          WriteStandardError(ProbeLine(Text(still, {file, SecondsText(drivers[d].Span())})));
          break;
        }
        case QuietReadings::Change::MovingAgain:
          WriteStandardError(ProbeLine(Text(MessageId::WatchReadingsMoving, {file})));
          break;
        case QuietReadings::Change::None:
          break;
      }
    }
  }
};

int Watch(const Options& options, std::vector<DriverLibrary>& drivers, WatchOutput* output,
          const std::vector<std::vector<int>>& channelDecimals) {
  auto write = [&](const std::string& text, bool row) {
    if (output->file == nullptr) WriteStandardOutput(text);
    else if (row) WriteWatchRow(output, text);
    else WriteWatchText(output, text);
  };
  std::vector<Channel> channels = ScanChannels(drivers);
  if (channels.empty()) {
    WriteStandardError(ProbeLine(Text(MessageId::WatchNoInput)));
    return 0;
  }
  if (options.waitSeconds > 0 && !AwaitFirstFrame(channels, options.waitSeconds)) {
    SayNothingArrived(options.waitSeconds);
  }

  std::vector<size_t> widths;
  for (const Channel& c : channels) widths.push_back(std::max<size_t>(10, DisplayWidth(ChannelLabel(c)) + 2));
  const size_t timeWidth = 11;
  auto tableHeader = [&]() {
    std::string header;
    if (drivers.size() > 1) {  // each driver's file over its first column
      std::string line = std::string(timeWidth, ' ');
      size_t column = 0;
      for (size_t i = 0; i < channels.size(); ++i) {
        if (i == 0 || channels[i].driver != channels[i - 1].driver) {
          line = PadRight(line, timeWidth + column);
          line += "  " + FileName(channels[i].driver->path);
        }
        column += widths[i];
      }
      header += line + "\n";
    }
    header += PadRight(Text(MessageId::WatchTimeColumn), timeWidth);
    for (size_t i = 0; i < channels.size(); ++i) header += PadLeft(ChannelLabel(channels[i]), widths[i]);
    return header + "\n";
  };

  // The CSV in the spreadsheet's own conventions: its list separator and
  // decimal sign, and a byte-order mark that tells it the file is UTF-8
  // (not on a terminal, where it would show).
  std::vector<std::string> headerNames;
  NumberFormat format{",", "."};
  std::string csvHeader;
  if (options.csv) format = SystemNumberFormat();
  auto timeField = [&]() {
    return options.utc ? UtcTimestamp() : CsvField(LocalTimestamp(format.decimalSign), format.listSeparator);
  };
  if (options.csv) {
    csvHeader = output->file != nullptr || !StandardOutputIsTerminal() ? Utf8ByteOrderMark : "";
    csvHeader += CsvField(Text(MessageId::WatchTimeColumn) + (options.utc ? " (UTC)" : ""), format.listSeparator);
    for (const Channel& c : channels) {
      const std::string label = drivers.size() > 1 ? FileName(c.driver->path) + ":" + ChannelLabel(c) : ChannelLabel(c);
      csvHeader += format.listSeparator + CsvField(label, format.listSeparator);
    }
    csvHeader += "\n";
  }
  if (output->file != nullptr) {
    std::string error;
    if (!StartWatchOutput(output, csvHeader, format.listSeparator, timeField(), &error)) {
      WriteStandardError(ProbeLine(error));
      return 2;
    }
  } else {
    WriteStandardOutput(csvHeader);
  }

  ColumnDecimals decimals(channels.size());
  for (size_t i = 0; i < channels.size(); ++i) {
    const std::vector<int>& sent = channelDecimals[channels[i].driver - drivers.data()];
    const size_t n = static_cast<size_t>(channels[i].index);
    if (n < sent.size()) decimals.AtLeast(i, sent[n]);
  }
  StillDrivers still{std::vector<QuietReadings>(drivers.size(), QuietReadings(options.quietSeconds))};
  WatchSchedule schedule(MonotonicSeconds(), options.intervalSeconds);
  long rows = 0;
  for (double lastRead = -1; options.count == 0 || rows < options.count;) {
    if (lastRead >= 0) SleepSeconds(schedule.NextRead(lastRead) - MonotonicSeconds());
    if (Interrupted()) break;
    for (Channel& c : channels) Read(c);
    const double now = lastRead = MonotonicSeconds();
    still.Check(drivers, channels, now);
    if (!schedule.RowDue(now)) continue;
    ++rows;
    if (options.csv) {
      std::string row = timeField();
      for (size_t i = 0; i < channels.size(); ++i) {
        row += format.listSeparator +
               CsvField(WithDecimalSign(decimals.Format(i, channels[i].value), format.decimalSign),
                        format.listSeparator);
      }
      write(row + "\n", true);
      continue;
    }
    // A new header when a name changes, e.g. a unit after the first frame.
    std::vector<std::string> names;
    for (const Channel& c : channels) names.push_back(c.name);
    if (names != headerNames) {
      write(tableHeader(), false);
      headerNames = names;
    }
    // The tenths of the time with the decimal sign of the values beside it.
    std::string row = PadRight(LocalDecimal(LocalTimeOfDay()), timeWidth);
    for (size_t i = 0; i < channels.size(); ++i) {
      row += PadLeft(LocalDecimal(decimals.Format(i, channels[i].value)), widths[i]);
    }
    write(row + "\n", true);
  }
  return 0;
}

}  // namespace

int ProbeMain(const std::vector<std::string>& args) {
  const Options options = ParseOptions(args);
  CatchInterrupts();
  if (options.command == "line") return WatchLine(options.line);
  if (options.command == "find") return RunFind(options.find);

  // The output file before anything else, so that a file already there is
  // refused at once.
  WatchOutput output;
  if (!options.output.empty()) {
    std::string error;
    if (!OpenWatchOutput(options.output, options.outputMode, &output, &error)) {
      WriteStandardError(ProbeLine(error));
      return 2;
    }
  }

  // A driver named alone that is beside probe.exe, not here, is that one.
  std::vector<std::string> driverPaths = options.drivers;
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
  std::vector<std::string> warnings;
  for (const std::string& path : driverPaths) {
    const std::string warning = DriverNameWarning(path, FileName(path), portWarnings.heard);
    if (!warning.empty()) warnings.push_back(warning);
  }
  for (const std::string& warning : portWarnings.afterLoading) warnings.push_back(warning);

  std::vector<DriverLibrary> drivers(driverPaths.size());
  for (size_t i = 0; i < driverPaths.size(); ++i) {
    std::string error;
    if (LoadDriverLibrary(driverPaths[i], &drivers[i], &error) != LoadOutcome::Loaded) {
      WriteStandardError(ProbeLine(error));
      CloseWatchOutput(&output);
      return 1;
    }
  }
  for (const std::string& warning : warnings) WriteStandardError(ProbeLine(warning));
  const int status = options.command == "info" ? Info(options, drivers)
                                                : Watch(options, drivers, &output, portWarnings.channelDecimals);
  CloseWatchOutput(&output);
  return status;
}
