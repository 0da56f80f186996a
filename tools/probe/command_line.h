#pragma once
// The probe's command line: its commands, their options, and the hints for
// a name given to the wrong command. Pure: what to run, or the one line to
// say; probe.cpp prints and exits.
#include <string>
#include <vector>

#include "find/find_command.h"
#include "line/line_command.h"
#include "messages.h"
#include "watch/quiet_readings.h"
#include "watch/watch_output.h"

struct ProbeOptions {
  std::string command;  // find, info, watch or line
  std::vector<std::string> drivers;
  double waitSeconds = 2.0;
  double intervalSeconds = 1.0;
  long count = 0;
  bool csv = false;
  bool utc = false;  // with csv: UTC times instead of local ones
  std::string output;
  OutputMode outputMode = OutputMode::New;  // --append, --replace
  // How long a driver's values may stay exactly the same before watch asks
  // about the instrument; a hidden option sets it for tests.
  double quietSeconds = QuietReadingsSeconds;
  LineOptions line;
  FindOptions find;
};

// The platform's examples for the help and the errors (COM4 and
// thermcom4.dll on Windows), so that no Windows text names a device path.
struct CommandExamples {
  std::string port;
  std::string driver;
  // The port a name written loosely means on this platform ("COM4" for
  // "COM 4" or "4" on Windows), empty when none; none when null.
  std::string (*portMeant)(const std::string& given) = nullptr;
};

enum class ParseOutcome { Run, Help, Version, Error };

// --lang fr|en anywhere on the line. False, with the message in *error, for
// another value; *given tells whether it was there.
bool LanguageOption(const std::vector<std::string>& args, Language* language, bool* given, std::string* error);

// The arguments after the program's name. Nothing, or options only, is
// find. On Error, *error holds one line in the current language.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args, const CommandExamples& examples,
                              ProbeOptions* options, std::string* error);

// The help in the current language: a teacher's part, then a developer's
// when asked for.
std::string HelpText(const CommandExamples& examples, bool forDevelopers);

// Whether the probe's console window is its own, given how many processes
// share that console: only a program started from Explorer (a double-click)
// is alone in it, and its window closes the moment it ends.
bool HasOwnConsole(unsigned long consoleProcesses);
