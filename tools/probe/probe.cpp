// probe: finds which port an instrument is on; loads drivers of the
// measurement-driver interface by file name, shows what they are, and
// watches their analog inputs; or looks at a serial line itself, without a
// driver.
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "drivers/driver_name_meant.h"
#include "find/find_command.h"
#include "info_command.h"
#include "line/line_command.h"
#include "messages.h"
#include "probe_platform.h"
#include "project_version.h"
#include "watch_command.h"

namespace {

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
      WriteStandardOutput(HelpText(examples, DeveloperHelp()));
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

}  // namespace

int ProbeMain(const std::vector<std::string>& args) {
  const Options options = ParseOptions(args);
  CatchInterrupts();
  if (options.command == "line") return RunLine(options.line);
  if (options.command == "find") return RunFind(options.find);
  if (options.command == "info") return RunInfo(options);
  return RunWatch(options);
}
