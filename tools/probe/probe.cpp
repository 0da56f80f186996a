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

#include "command_line.h"
#include "driver_library.h"
#include "driver_port_check.h"
#include "find_command.h"
#include "line_watch.h"
#include "messages.h"
#include "probe_platform.h"
#include "project_version.h"
#include "value_text.h"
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
  WriteStandardError("probe: " + message + "\n");
  std::exit(2);
}

// The language first (--lang, else the user's), then the command.
Options ParseOptions(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::atexit(WaitIfOwnConsole);
  Language language = SystemLanguage();
  bool given = false;
  std::string error;
  SetLanguage(language);
  if (!LanguageOption(args, &language, &given, &error)) UsageError(error);
  SetLanguage(language);

  const CommandExamples examples{ExamplePort(), ExampleDriver()};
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

// Where watch writes: standard output, or a file.
struct Sink {
  std::FILE* file = nullptr;
  void Write(const std::string& text) {
    if (file == nullptr) {
      WriteStandardOutput(text);
    } else {
      std::fwrite(text.data(), 1, text.size(), file);
      std::fflush(file);
    }
  }
};

// The warning when no frame came in time, on standard error: once.
void SayNothingArrived(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  WriteStandardError("probe: " + Text(MessageId::NothingArrived, {LocalDecimal(text)}) + "\n");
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

int Watch(const Options& options, std::vector<DriverLibrary>& drivers) {
  Sink sink;
  if (!options.output.empty()) {
    sink.file = std::fopen(options.output.c_str(), "wb");
    if (sink.file == nullptr) {
      WriteStandardError("probe: " + Text(MessageId::CannotWrite, {options.output}) + "\n");
      return 2;
    }
  }
  std::vector<Channel> channels = ScanChannels(drivers);
  if (channels.empty()) {
    WriteStandardError("probe: " + Text(MessageId::WatchNoInput) + "\n");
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
  if (options.csv) {
    format = SystemNumberFormat();
    std::string header = sink.file != nullptr || !StandardOutputIsTerminal() ? Utf8ByteOrderMark : "";
    header += CsvField(Text(MessageId::WatchTimeColumn) + (options.utc ? " (UTC)" : ""), format.listSeparator);
    for (const Channel& c : channels) {
      const std::string label = drivers.size() > 1 ? FileName(c.driver->path) + ":" + ChannelLabel(c) : ChannelLabel(c);
      header += format.listSeparator + CsvField(label, format.listSeparator);
    }
    sink.Write(header + "\n");
  }

  const double start = MonotonicSeconds();
  for (long sample = 0; options.count == 0 || sample < options.count; ++sample) {
    if (sample > 0) SleepSeconds(start + sample * options.intervalSeconds - MonotonicSeconds());
    if (Interrupted()) break;
    for (Channel& c : channels) Read(c);
    if (options.csv) {
      std::string row = options.utc ? UtcTimestamp() : CsvField(LocalTimestamp(format.decimalSign), format.listSeparator);
      for (const Channel& c : channels) {
        row += format.listSeparator + CsvField(FormatValue(c.value, format.decimalSign), format.listSeparator);
      }
      sink.Write(row + "\n");
      continue;
    }
    // A new header when a name changes, e.g. a unit after the first frame.
    std::vector<std::string> names;
    for (const Channel& c : channels) names.push_back(c.name);
    if (names != headerNames) {
      sink.Write(tableHeader());
      headerNames = names;
    }
    std::string row = PadRight(LocalTimeOfDay(), timeWidth);
    for (size_t i = 0; i < channels.size(); ++i) row += PadLeft(LocalDecimal(FormatValue(channels[i].value)), widths[i]);
    sink.Write(row + "\n");
  }
  if (sink.file != nullptr) std::fclose(sink.file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  CatchInterrupts();
  if (options.command == "line") return WatchLine(options.line);
  if (options.command == "find") return RunFind(options.find);

  // Heard before the drivers take their ports; said once they have loaded,
  // but a port that did not answer before the loads wait for it.
  const DriverPortWarnings warnings = CheckDriverPorts(options.drivers);
  for (const std::string& warning : warnings.beforeLoading) WriteStandardError("probe: " + warning + "\n");

  std::vector<DriverLibrary> drivers(options.drivers.size());
  for (size_t i = 0; i < options.drivers.size(); ++i) {
    std::string error;
    if (LoadDriverLibrary(options.drivers[i], &drivers[i], &error) != LoadOutcome::Loaded) {
      WriteStandardError("probe: " + error + "\n");
      return 1;
    }
  }
  for (const std::string& warning : warnings.afterLoading) WriteStandardError("probe: " + warning + "\n");
  return options.command == "info" ? Info(options, drivers) : Watch(options, drivers);
}
