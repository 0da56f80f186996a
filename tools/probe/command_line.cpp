/*
 * ParseCommandLine turns the arguments into ProbeOptions or into a single message, and prints
 * nothing. It first drops --lang, which LanguageOption handles, and lets a help word or --version
 * win. It then settles the command: find when none is given, info when a driver's file stands
 * first, otherwise one of several hints. Options are then checked against the command and stored,
 * their combinations are checked, and the remaining names become ports for find and line or
 * drivers for info and watch.
 */
#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "drivers/driver_name_meant.h"
#include "port_names.h"

namespace {

// Not in the help: the span after which watch says that a driver's values
// have not moved, shortened so that a test need not wait the whole of it.
constexpr char QuietSpanOption[] = "--quiet-after";

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h" || a == "/?" || a == "-?"; }

// Splits "--name=value"; true when there was a value.
bool SplitOption(std::string* name, std::string* value) {
  // The name is cut at the first '=' in place, so "--wait=3" leaves "--wait" and "3"; an empty
  // text after '=' still counts as a value.
  const size_t equals = name->find('=');
  if (equals == std::string::npos) return false;
  *value = name->substr(equals + 1);
  name->resize(equals);
  return true;
}

// Zero passes only with zeroAllowed, as for --wait. Infinity, NaN, trailing text and anything
// above a day are refused.
bool Seconds(const std::string& text, bool zeroAllowed, double* seconds) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0 || (!zeroAllowed && value == 0) ||
      value > 86400) {
    return false;
  }
  *seconds = value;
  return true;
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// "COM" then a number, given as two names (COM 4 typed without quotes): one
// name written loosely, "COM 4", which the port hints then take up.
bool SplitComName(const std::vector<std::string>& names, size_t i) {
  // The first name must be exactly "com" in any case and the next one all digits: "Com" then "4"
  // qualifies, "COM4" then "4" does not.
  if (i + 1 >= names.size() || names[i].size() != 3) return false;
  for (size_t c = 0; c < 3; ++c) {
    if (std::tolower(static_cast<unsigned char>(names[i][c])) != "com"[c]) return false;
  }
  return AllDigits(names[i + 1]);
}

std::vector<std::string> JoinSplitComNames(const std::vector<std::string>& names) {
  std::vector<std::string> joined;
  for (size_t i = 0; i < names.size(); ++i) {
    if (SplitComName(names, i)) {
      // ["COM", "4", "COM5"] becomes ["COM 4", "COM5"], with the pair consumed together.
      joined.push_back(names[i] + " " + names[i + 1]);
      ++i;
    } else {
      joined.push_back(names[i]);
    }
  }
  return joined;
}

// Edits between two words, case aside: a letter left out, added, changed,
// or two neighbours swapped (wacth).
size_t Edits(const std::string& typed, const std::string& word) {
  // d[i][j] holds the edits between the first i typed letters and the first j letters of word.
  // Only typed is lowered, so word must be lower case, as every command passed here is.
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  const size_t n = typed.size(), m = word.size();
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      const size_t change = lower(typed[i - 1]) == word[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // A swap of neighbours costs a single edit, so "wacth" is one edit from "watch", not two.
      if (i > 1 && j > 1 && lower(typed[i - 1]) == word[j - 2] && lower(typed[i - 2]) == word[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

// The command a slip of the keyboard most likely meant: the one nearest,
// one edit away (two from five letters on), when no other is as near.
std::string CommandMeant(const std::string& typed) {
  if (typed.size() > 12) return "";
  // Three-letter "fnd" may be one edit off; five-letter "wtach" may be two.
  const size_t most = typed.size() >= 5 ? 2 : 1;
  std::string meant;
  // Starting just past the limit means only a command within it can be chosen.
  size_t nearest = most + 1;
  bool tie = false;
  for (const char* command : {"find", "info", "watch", "line", "help"}) {
    const size_t edits = Edits(typed, command);
    if (edits < nearest) {
      nearest = edits;
      meant = command;
      tie = false;
    } else if (edits == nearest) {
      // A second command at the nearest distance cancels the guess: "lind" is one edit from both
      // line and find, so nothing is guessed. A nearer command found later clears the tie.
      tie = true;
    }
  }
  return tie ? "" : meant;
}

// A driver's file given as the command, with or without its extension
// (probe thermcom4.dll, probe thermcom4, a file dropped on probe.exe).
bool NamesDriverFile(const std::string& name) {
  // Otherwise the name is tried as a file with .dll and then with .so, and it counts when either
  // check accepts that file. What the checks write into instrument, port and meant is not used.
  if (LooksLikeDriverFile(name)) return true;
  Instrument instrument;
  unsigned port = 0;
  DriverNameMeant meant{Instrument::Thermometer, 0, "", false};
  for (const char* extension : {".dll", ".so"}) {
    const std::string file = WithDriverExtension(name, extension);
    if (DriverOfFileName(file, &instrument, &port) || NearMissOfDriverName(file, extension, &meant)) return true;
  }
  return false;
}

// Whether what follows a driver given as the command fits info: more
// drivers, and --wait; anything else may have been meant for watch.
bool FitsInfo(const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    // --wait skips its value and "--wait=2" passes whole. Any other option, or a word naming no
    // driver file, means the line may have been meant for watch.
    if (args[i] == "--wait") ++i;
    else if (args[i].rfind("--wait=", 0) != 0 && (args[i].rfind("-", 0) == 0 || !NamesDriverFile(args[i]))) return false;
  }
  return true;
}

}  // namespace

bool LanguageOption(const std::vector<std::string>& args, Language* language, bool* given, std::string* error) {
  *given = false;
  // Each --lang is checked in turn: the first bad value fails at once, and otherwise the last one
  // wins.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    const bool hasValue = SplitOption(&name, &value);
    if (name != "--lang") continue;
    // Without '=', the next argument is the value and is skipped; a --lang at the very end gets an
    // empty value.
    if (!hasValue) value = i + 1 < args.size() ? args[++i] : "";
    Language chosen = Language::English;
    // Values longer than five characters are refused even if ParseLanguage takes them.
    if (!ParseLanguage(value, &chosen) || value.size() > 5) {
      *error = Text(MessageId::UsageUnknownLanguage, {value});
      return false;
    }
    *language = chosen;
    *given = true;
  }
  return true;
}

ParseOutcome ParseCommandLine(const std::vector<std::string>& given, const CommandExamples& examples,
                              ProbeOptions* o, std::string* error) {
  // --lang, wherever it stands, is LanguageOption's.
  std::vector<std::string> args;
  // Dropping --lang and its value keeps them from being taken for the command, so in "--lang fr
  // watch x" watch stays first.
  for (size_t i = 0; i < given.size(); ++i) {
    if (given[i] == "--lang") ++i;
    else if (given[i].rfind("--lang=", 0) != 0) args.push_back(given[i]);
  }
  // A help word anywhere wins, even over errors later on the line; the word "help" counts only as
  // the command.
  for (const std::string& a : args) {
    if (IsHelp(a)) return ParseOutcome::Help;
  }
  if (!args.empty() && args[0] == "help") return ParseOutcome::Help;
  // Checked after help, so "--version --help" shows the help.
  for (const std::string& a : args) {
    if (a == "--version") return ParseOutcome::Version;
  }
  auto fail = [&](MessageId id, std::initializer_list<std::string> values) {
    *error = Text(id, values);
    return ParseOutcome::Error;
  };

  size_t first = 1;
  // No arguments, or an option first, means find, with options read from the first argument on.
  if (args.empty() || args[0].rfind("-", 0) == 0) {
    o->command = "find";
    first = 0;
  } else {
    o->command = args[0];
  }
  const std::string& command = o->command;
  if (command != "find" && command != "info" && command != "watch" && command != "line") {
    // A driver's file is shown by info, which changes nothing.
    if (NamesDriverFile(command) && FitsInfo(args)) {
      o->command = "info";
      first = 0;
    } else {
      // A driver followed by something info does not take gets this hint. After it, the checks go
      // from port names to loosely written ports to a guessed command.
      if (NamesDriverFile(command)) return fail(MessageId::HintDriverAsCommand, {command});
      if (LooksLikePort(command)) return fail(MessageId::HintPortAsCommand, {command});
      // COM and 4 given apart are joined, so portMeant sees "COM 4".
      const std::string typed = SplitComName(args, 0) ? args[0] + " " + args[1] : command;
      const std::string meant = examples.portMeant != nullptr ? examples.portMeant(typed) : "";
      if (!meant.empty()) return fail(MessageId::HintPortMeantAsCommand, {typed, meant});
      // A guess is never run: with --replace it could cost a file.
      const std::string commandMeant = CommandMeant(command);
      if (!commandMeant.empty()) return fail(MessageId::UsageCommandMeant, {command, commandMeant});
      return fail(MessageId::UsageUnknownCommand, {command});
    }
  }
  const bool find = command == "find", watch = command == "watch", line = command == "line";
  const bool drivers = command == "info" || watch;

  std::vector<std::string> names;
  for (size_t i = first; i < args.size(); ++i) {
    std::string name = args[i], value;
    // A lone "-" is a name, not an option.
    if (name.rfind("-", 0) != 0 || name == "-") {
      names.push_back(name);
      continue;
    }
    if (name.rfind("--", 0) != 0) return fail(MessageId::UsageUnknownOption, {name});
    const bool hasValue = SplitOption(&name, &value);
    // Flags take no value: "--csv=1" is not known and is refused as typed.
    const bool flag = name == "--csv" || name == "--utc" || name == "--append" || name == "--replace";
    const bool known = name == "--wait" || name == "--interval" || name == "--count" || name == "--seconds" ||
                       name == "--record" || name == "--output" || name == QuietSpanOption || (flag && !hasValue);
    if (!known) return fail(MessageId::UsageUnknownOption, {args[i]});
    const bool takesValue = !flag;
    if (takesValue && !hasValue) {
      if (i + 1 >= args.size()) return fail(MessageId::UsageNeedsValue, {name});
      // The next argument is the value whatever it holds, so "--output --csv" takes --csv as the
      // file name.
      value = args[++i];
    }
    if (name == "--wait") {
      if (!drivers) return fail(MessageId::UsageInfoAndWatchOnly, {name});
      if (!Seconds(value, true, &o->waitSeconds)) return fail(MessageId::UsageExpectedSeconds, {name, value});
    } else if (name == "--interval") {
      if (!watch) return fail(MessageId::UsageWatchOnly, {name});
      if (!Seconds(value, false, &o->intervalSeconds)) return fail(MessageId::UsageExpectedSeconds, {name, value});
    } else if (name == "--count") {
      if (!watch && !line) return fail(MessageId::UsageWatchAndLineOnly, {name});
      char* end = nullptr;
      o->count = std::strtol(value.c_str(), &end, 10);
      // strtol must read the whole text and give at least 1, so "", "0" and "3x" are refused.
      if (value.empty() || *end != '\0' || o->count < 1) return fail(MessageId::UsageExpectedCount, {value});
      o->line.count = o->count;
    } else if (name == "--seconds") {
      if (!find && !line) return fail(MessageId::UsageFindAndLineOnly, {name});
      double seconds = 0;
      if (!Seconds(value, false, &seconds)) return fail(MessageId::UsageExpectedSeconds, {name, value});
      // One --seconds serves both find and line, whichever runs.
      o->line.seconds = o->find.seconds = seconds;
    } else if (name == "--record") {
      if (!line) return fail(MessageId::UsageLineOnly, {name});
      o->line.record = value;
    } else if (name == "--csv") {
      if (!watch) return fail(MessageId::UsageWatchOnly, {name});
      o->csv = true;
    } else if (name == "--utc") {
      if (!watch) return fail(MessageId::UsageWatchOnly, {name});
      o->utc = true;
    } else if (name == "--append" || name == "--replace") {
      if (!watch) return fail(MessageId::UsageWatchOnly, {name});
      const OutputMode mode = name == "--append" ? OutputMode::Append : OutputMode::Replace;
      // --append and --replace together are refused in either order; repeating one of them is
      // allowed.
      if (o->outputMode != OutputMode::New && o->outputMode != mode) return fail(MessageId::UsageAppendOrReplace, {});
      o->outputMode = mode;
    } else if (name == QuietSpanOption) {
      if (!watch) return fail(MessageId::UsageWatchOnly, {name});
      if (!Seconds(value, false, &o->quietSeconds)) return fail(MessageId::UsageExpectedSeconds, {name, value});
    } else {  // --output
      if (!watch) return fail(MessageId::UsageWatchOnly, {name});
      o->output = value;
    }
  }
  // These combinations are checked after all options, so --utc may come before --csv.
  if (o->utc && !o->csv) return fail(MessageId::UsageCsvOnly, {"--utc"});
  if (o->outputMode != OutputMode::New && o->output.empty()) {
    return fail(MessageId::UsageOutputOnly, {o->outputMode == OutputMode::Append ? "--append" : "--replace"});
  }

  // Only find and line take ports, so only their names are joined.
  if (find || line) names = JoinSplitComNames(names);
  if (find) {
    o->find.ports = names;
  } else if (line) {
    // A single driver file given to line gets its own hint before the count of ports is checked.
    if (names.size() == 1 && LooksLikeDriverFile(names[0])) return fail(MessageId::HintDriverGivenToLine, {names[0]});
    if (names.size() != 1) return fail(MessageId::UsageLineOnePort, {examples.port});
    o->line.port = names[0];
  } else {
    if (names.empty()) return fail(MessageId::UsageMissingDriver, {command, examples.driver});
    for (const std::string& name : names) {
      // A name is refused as a port only when it does not also look like a driver file.
      if (LooksLikePort(name) && !LooksLikeDriverFile(name)) {
        return fail(MessageId::HintPortGivenToDriverCommand, {command, name});
      }
    }
    o->drivers = names;
  }
  return ParseOutcome::Run;
}

std::string HelpText(const CommandExamples& examples, bool forDevelopers) {
  return Text(MessageId::HelpForTeachers, {examples.port, examples.driver}) +
         (forDevelopers ? Text(MessageId::HelpForDevelopers, {examples.port, examples.driver}) : "");
}

// Exactly one process on the console means the probe is alone in it.
bool HasOwnConsole(unsigned long consoleProcesses) { return consoleProcesses == 1; }
