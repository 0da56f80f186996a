#include "watch_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "drivers/driver_files.h"
#include "drivers/driver_library.h"
#include "drivers/driver_ports.h"
#include "find/find_platform.h"
#include "loaded_drivers.h"
#include "messages.h"
#include "probe_platform.h"
#include "value_text.h"
#include "watch/column_decimals.h"
#include "watch/csv_append.h"
#include "watch/decimals_ear.h"
#include "watch/quiet_readings.h"
#include "watch/watch_output.h"
#include "watch/watch_recording.h"
#include "watch/watch_schedule.h"

namespace {

// Says on standard error when every value of a driver has stayed exactly
// the same for the span (as one that never sent anything, or one that
// stopped), and when they move again; the rows are untouched.
struct StillDrivers {
  std::vector<QuietReadings> drivers;
  std::vector<bool> silentWhenSaid;
  void Check(const std::vector<DriverLibrary>& loaded, const std::vector<Channel>& channels,
             const std::vector<DriverCheck>& checks, double now) {
    for (size_t d = 0; d < loaded.size(); ++d) {
      std::vector<double> values;
      bool spoken = false;
      for (const Channel& c : channels) {
        if (c.driver != &loaded[d]) continue;
        values.push_back(c.value);
        spoken = spoken || NamedWithUnit(c.name);
      }
      const std::string file = FileName(loaded[d].path);
      switch (drivers[d].Update(values, now)) {
        case QuietReadings::Change::WentQuiet: {
          silentWhenSaid[d] = !spoken;
          // The light meter's driver has one input, the thermometer's four:
          // each still value has its own likely cause.
          const MessageId still = !spoken            ? MessageId::WatchNothingYet
                                  : values.size() == 1 ? MessageId::WatchLightStill
                                                       : MessageId::WatchReadingsStill;
          WriteStandardError(ProbeLine(Text(still, {file, SecondsText(drivers[d].Span())})));
          // What the check before loading said may be why.
          for (const std::string& warning : checks[d].warnings) WriteStandardError(ProbeLine(warning));
          break;
        }
        case QuietReadings::Change::MovingAgain:
          // A first frame after a silence is said once its units are taken.
          if (!silentWhenSaid[d]) WriteStandardError(ProbeLine(Text(MessageId::WatchReadingsMoving, {file})));
          break;
        case QuietReadings::Change::None:
          break;
      }
    }
  }
};

// How often watch reads the system's list of ports, to see an adapter come
// back on another port.
constexpr double PortListSeconds = 2;

int Watch(const ProbeOptions& options, std::vector<DriverLibrary>& drivers, WatchOutput* output,
          const std::vector<std::vector<int>>& channelDecimals, const std::vector<DriverCheck>& checks) {
  auto say = [](const std::string& text) { WriteStandardError(ProbeLine(text)); };
  // A file that cannot be written (a full disk) is said at once, and again
  // when it can be; the rows lost meanwhile are counted, and fail the run.
  long lost = 0;
  bool failing = false;
  auto write = [&](const std::string& text, bool row) {
    if (output->file == nullptr) {
      WriteStandardOutput(text);
      return true;
    }
    const bool written = row ? WriteWatchRow(output, text) : WriteWatchText(output, text);
    if (!written && !failing) say(Text(MessageId::WatchCannotWrite, {output->path}));
    if (written && failing) say(Text(MessageId::WatchWritingAgain, {output->path, std::to_string(lost)}));
    failing = !written;
    if (row && !written) ++lost;
    return written;
  };
  // The file's header lacks units taken: said once, and tried again at the
  // next unit taken and at the end.
  bool headerBehind = false, headerSaid = false;
  auto ended = [&](int status) {
    if (lost > 0) say(Text(MessageId::WatchReadingsLost, {std::to_string(lost)}));
    return status == 0 && (lost > 0 || headerBehind) ? 1 : status;
  };
  // Said of the drivers before they loaded, and again with each new header,
  // where the readings that it may explain show.
  auto remind = [&]() {
    for (const DriverCheck& check : checks) {
      for (const std::string& warning : check.warnings) say(warning);
    }
  };
  std::vector<Channel> channels = ScanChannels(drivers);
  if (channels.empty()) {
    say(Text(MessageId::WatchNoInput));
    return 0;
  }

  // Each channel's unit as the recording takes it, proved over two frames:
  // until then its cells are empty. Waits at most --wait for all of them,
  // so that the header names every unit from the start.
  std::vector<ChannelUnit> units(channels.size());
  const double waitEnd = MonotonicSeconds() + options.waitSeconds;
  for (;;) {
    const double now = MonotonicSeconds();
    bool all = true;
    for (size_t i = 0; i < channels.size(); ++i) {
      units[i].Update(channels[i].name, now);
      all = all && !units[i].Recorded().empty();
    }
    if (all || now >= waitEnd || Interrupted()) break;
    SleepSeconds(0.1);
    for (Channel& c : channels) ReadChannel(c);
  }
  auto driverIndex = [&](const Channel& c) { return static_cast<size_t>(c.driver - drivers.data()); };
  // Drivers said to be silent: their first readings are said too.
  std::vector<bool> awaited(drivers.size(), false);
  if (options.waitSeconds > 0) {
    for (size_t d = 0; d < drivers.size(); ++d) {
      bool spoken = false, any = false;
      for (const Channel& c : channels) {
        if (driverIndex(c) != d) continue;
        any = true;
        spoken = spoken || NamedWithUnit(c.name);
      }
      if (!any || spoken) continue;
      awaited[d] = true;
      say(Text(MessageId::WatchSilentAtStart, {FileName(drivers[d].path), SecondsText(options.waitSeconds)}));
    }
  }

  // A column's name: its name with the unit taken, or its label before any
  // frame; after its driver's file when there are several.
  auto label = [&](size_t i, bool withFile) {
    const Channel& c = channels[i];
    const std::string name = units[i].Recorded().empty() ? LabelBeforeUnit(c.name, c.index) : units[i].Recorded();
    return withFile && drivers.size() > 1 ? FileName(c.driver->path) + ":" + name : name;
  };
  auto labels = [&](bool withFile) {
    std::vector<std::string> all;
    for (size_t i = 0; i < channels.size(); ++i) all.push_back(label(i, withFile));
    return all;
  };

  std::vector<size_t> widths(channels.size());
  const size_t timeWidth = 11;
  auto tableHeader = [&]() {
    for (size_t i = 0; i < channels.size(); ++i) widths[i] = std::max<size_t>(10, DisplayWidth(label(i, false)) + 2);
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
    for (size_t i = 0; i < channels.size(); ++i) header += PadLeft(label(i, false), widths[i]);
    return header + "\n";
  };

  // The CSV in the spreadsheet's own conventions: its list separator and
  // decimal sign, and a byte-order mark that tells it the file is UTF-8
  // (not on a terminal, where it would show). A unit not known yet has room
  // in its header cell, where it is written once known.
  NumberFormat format{",", "."};
  if (options.csv) format = SystemNumberFormat();
  const std::string& separator = format.listSeparator;
  const std::string timeColumn = Text(MessageId::WatchTimeColumn) + (options.utc ? " (UTC)" : "");
  auto timeField = [&]() {
    return options.utc ? UtcTimestamp() : CsvField(LocalTimestamp(format.decimalSign), separator);
  };
  const std::string mark = output->file != nullptr || !StandardOutputIsTerminal() ? Utf8ByteOrderMark : "";
  auto csvHeader = [&]() { return mark + MakeRecordingHeader(timeColumn, labels(true), separator) + "\n"; };
  // The file's header with the units taken; false when the file is lost.
  auto setHeader = [&]() {
    const HeaderChange change = ReplaceWatchHeader(output, MakeRecordingHeader(timeColumn, labels(true), separator));
    if (output->file == nullptr) {
      say(Text(MessageId::CannotWrite, {output->path}));
      return false;
    }
    headerBehind = change == HeaderChange::Held || change == HeaderChange::Failed;
    if (change == HeaderChange::Done) remind();
    if (headerBehind && !headerSaid) {
      headerSaid = true;
      say(Text(change == HeaderChange::Held ? MessageId::WatchHeaderHeld : MessageId::WatchHeaderNotWritten,
               {output->path}));
    }
    return true;
  };
  std::vector<std::string> shown;  // the labels of the header last written, table or CSV
  if (options.csv) {
    shown = labels(true);
    const std::string text = csvHeader();
    if (output->file == nullptr) WriteStandardOutput(text);
    else if (std::string error; !StartWatchOutput(output, text, &error)) {
      say(error);
      return 2;
    }
  } else if (output->file != nullptr) {
    if (std::string error; !StartWatchOutput(output, "", &error)) {
      say(error);
      return 2;
    }
  }

  // --append to a file with content: its columns checked as far as the
  // labels tell now, and again with every unit before any row goes in.
  const CsvFile existing = output->pending ? ReadCsvFile(output->existing, separator) : CsvFile{};
  auto checkAppend = [&]() {
    std::vector<AppendColumn> columns;
    bool all = true;
    for (size_t i = 0; i < channels.size(); ++i) {
      const std::string before = (drivers.size() > 1 ? FileName(channels[i].driver->path) + ":" : "") +
                                 LabelBeforeUnit(channels[i].name, channels[i].index);
      columns.push_back({before, units[i].Recorded().empty() ? "" : label(i, true)});
      all = all && !units[i].Recorded().empty();
    }
    const std::string mismatch =
        CsvAppendMismatch(output->path, existing, timeColumn, columns, timeField(),
                          FreeFileName(output->path, FileExists));
    if (!mismatch.empty()) {
      say(mismatch);
      return false;
    }
    if (!all) return true;
    // The file's header as this run would write it: its cells without a
    // unit get theirs, and none keeps room.
    if (!setHeader()) return false;
    ResumeWatchOutput(output);
    return true;
  };
  if (output->pending) {
    if (!checkAppend()) return output->file == nullptr ? ended(1) : 2;
    if (output->pending) {
      std::vector<std::string> unheard;
      for (size_t d = 0; d < drivers.size(); ++d) {
        bool proved = true;
        for (size_t i = 0; i < channels.size(); ++i) {
          proved = proved && (driverIndex(channels[i]) != d || !units[i].Recorded().empty());
        }
        if (!proved) unheard.push_back(FileName(drivers[d].path));
      }
      say(Text(MessageId::WatchAppendWaiting, {output->path, ListText(unheard)}));
    }
  }

  std::vector<std::string> driverPorts;
  std::vector<Instrument> instruments;
  for (const DriverLibrary& driver : drivers) {
    Instrument instrument = Instrument::Thermometer;
    unsigned number = 0;
    // None for a driver that finds its port: it follows a moved adapter itself.
    const bool named = DriverOfFileName(FileName(driver.path), &instrument, &number) && number != 0;
    driverPorts.push_back(named ? DriverPortName(number) : "");
    instruments.push_back(instrument);
  }
  PortMoves portMoves(driverPorts, SystemSerialPorts());
  double nextPortList = MonotonicSeconds() + PortListSeconds;

  ColumnDecimals decimals = DecimalsAsSent(channels, drivers, channelDecimals);
  // The decimals not heard before loading, heard once the instrument speaks;
  // a driver away lets its port go meanwhile, and its cells stay empty.
  std::vector<DecimalsEar> ears(drivers.size());
  std::vector<bool> away(drivers.size(), false);
  auto listenForDecimals = [&]() {
    for (size_t d = 0; d < drivers.size(); ++d) {
      if (away[d] || ears[d].Started() || !checks[d].unheard || driverPorts[d].empty()) continue;
      bool spoken = false;
      for (const Channel& c : channels) spoken = spoken || (driverIndex(c) == d && NamedWithUnit(c.name));
      if (!spoken) continue;
      UnloadDriverLibrary(&drivers[d]);
      away[d] = true;
      for (Channel& c : channels) {
        if (driverIndex(c) == d) c.name = NameBeforeUnit(c.name);
      }
      ears[d].Start(driverPorts[d], instruments[d]);
    }
  };
  // A driver back from away: its first frame can be the tail of one.
  auto backFromAway = [&](std::string* error) {
    for (size_t d = 0; d < drivers.size(); ++d) {
      if (!away[d] || !ears[d].Done()) continue;
      if (LoadDriverLibrary(drivers[d].path, &drivers[d], error) != LoadOutcome::Loaded) return false;
      away[d] = false;
      const std::vector<int> heard = ears[d].Decimals();
      for (size_t i = 0; i < channels.size(); ++i) {
        if (driverIndex(channels[i]) != d) continue;
        units[i].Retake();
        const size_t n = static_cast<size_t>(channels[i].index);
        if (n < heard.size()) decimals.AtLeast(i, heard[n]);
      }
    }
    return true;
  };
  StillDrivers still{std::vector<QuietReadings>(drivers.size(), QuietReadings(options.quietSeconds)),
                     std::vector<bool>(drivers.size(), false)};
  WatchSchedule schedule(MonotonicSeconds(), options.intervalSeconds);
  long rows = 0;
  for (double lastRead = -1; options.count == 0 || rows < options.count;) {
    if (lastRead >= 0) SleepSeconds(schedule.NextRead(lastRead) - MonotonicSeconds());
    if (Interrupted()) break;
    if (std::string error; !backFromAway(&error)) {
      say(error);
      return ended(1);
    }
    for (Channel& c : channels) {
      if (!away[driverIndex(c)]) ReadChannel(c);
    }
    listenForDecimals();
    const double now = lastRead = MonotonicSeconds();
    still.Check(drivers, channels, checks, now);

    // Units taken or changed at this read.
    std::vector<bool> changedDriver(drivers.size(), false);
    std::vector<size_t> proved;
    bool switched = false;
    for (size_t i = 0; i < channels.size(); ++i) {
      const std::string before = units[i].Recorded();
      const size_t d = driverIndex(channels[i]);
      switch (units[i].Update(channels[i].name, now)) {
        case ChannelUnit::Change::Proved:
          if (still.silentWhenSaid[d] || awaited[d]) {
            say(Text(MessageId::WatchFirstReadings, {FileName(drivers[d].path)}));
            still.silentWhenSaid[d] = awaited[d] = false;
          }
          proved.push_back(i);
          break;
        case ChannelUnit::Change::Changed:
          if (changedDriver[d]) break;  // said once per driver
          changedDriver[d] = true;
          if (!options.csv || output->file == nullptr || output->pending) {
            say(Text(MessageId::WatchUnitChanged, {FileName(drivers[d].path), units[i].Recorded(), before}));
            break;
          }
          {
            // Never a value under a header that names another unit: the
            // recording goes on in a file of its own.
            WatchOutput next;
            std::string error;
            // Beside the file first named: after classe-2.csv comes classe-3.csv.
            const std::string path = FreeFileName(options.output, FileExists);
            if (!OpenWatchOutput(path, OutputMode::New, &next, &error)) {
              say(error);
              return ended(1);
            }
            say(Text(MessageId::WatchUnitChangedNewFile,
                     {FileName(drivers[d].path), units[i].Recorded(), before, output->path, path}));
            CloseWatchOutput(output);
            *output = next;
            switched = true;
          }
          break;
        case ChannelUnit::Change::None:
          break;
      }
    }
    if (switched) {
      if (std::string error; !StartWatchOutput(output, csvHeader(), &error)) {
        say(error);
        return ended(1);
      }
      remind();
    } else if (options.csv && output->file != nullptr && !output->pending && !proved.empty()) {
      if (!setHeader()) return ended(1);
    }
    if (output->pending) {
      bool all = true;
      for (const ChannelUnit& unit : units) all = all && !unit.Recorded().empty();
      if (all && !checkAppend()) return output->file == nullptr ? ended(1) : 2;
    }

    if (now >= nextPortList) {
      nextPortList = now + PortListSeconds;
      for (const PortMoves::Move& move : portMoves.Update(SystemSerialPorts())) {
        Instrument instrument;
        unsigned number = 0;
        const unsigned appeared = DriverPortNumber(move.appeared);
        const std::string file = FileName(drivers[move.driver].path);
        if (appeared == 0 || !DriverOfFileName(file, &instrument, &number)) continue;
        say(Text(move.wasThere ? MessageId::WatchPortGone : MessageId::WatchPortStillMissing,
                 {driverPorts[move.driver], move.appeared, file,
                  DriverStem(instrument, appeared) + DriverExtension()}));
      }
    }

    if (!schedule.RowDue(now)) continue;
    if (output->pending) continue;  // nothing goes into the file before its check
    ++rows;
    // A new header when a column's name changes (a unit taken, or another
    // one), on the screen, in a table or on standard output.
    if (!options.csv || output->file == nullptr) {
      const std::vector<std::string> names = labels(options.csv);
      if (names != shown) {
        if (!shown.empty()) remind();
        // A row whose header could not be written is not written either.
        if (!write(options.csv ? csvHeader().substr(mark.size()) : tableHeader(), false)) {
          ++lost;
          continue;
        }
        shown = names;
      }
    }
    if (options.csv) {
      std::string row = timeField();
      for (size_t i = 0; i < channels.size(); ++i) {
        row += separator;
        if (units[i].Holds(channels[i].name)) {
          row += CsvField(WithDecimalSign(decimals.Format(i, channels[i].value), format.decimalSign), separator);
        }
      }
      write(row + "\n", true);
      continue;
    }
    // The tenths of the time with the decimal sign of the values beside it.
    std::string row = PadRight(LocalDecimal(LocalTimeOfDay()), timeWidth);
    for (size_t i = 0; i < channels.size(); ++i) {
      const bool holds = units[i].Holds(channels[i].name);
      row += PadLeft(holds ? LocalDecimal(decimals.Format(i, channels[i].value)) : "", widths[i]);
    }
    write(row + "\n", true);
  }
  // A spreadsheet that held the file may have let it go by now.
  if (headerBehind && !setHeader()) return ended(1);
  return ended(0);
}

}  // namespace

int RunWatch(const ProbeOptions& options) {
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
  std::vector<DriverLibrary> drivers;
  std::vector<std::vector<int>> channelDecimals;
  std::vector<DriverCheck> checks;
  if (!LoadDrivers(options.drivers, &drivers, &channelDecimals, &checks)) {
    CloseWatchOutput(&output);
    return 1;
  }
  const int status = Watch(options, drivers, &output, channelDecimals, checks);
  CloseWatchOutput(&output);
  return status;
}
