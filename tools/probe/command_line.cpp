#include "command_line.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "port_names.h"

namespace {

// Not in the help: the span after which watch says that a driver's values
// have not moved, shortened so that a test need not wait the whole of it.
constexpr char QuietSpanOption[] = "--quiet-after";

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h" || a == "/?" || a == "-?"; }

// Splits "--name=value"; true when there was a value.
bool SplitOption(std::string* name, std::string* value) {
  const size_t equals = name->find('=');
  if (equals == std::string::npos) return false;
  *value = name->substr(equals + 1);
  name->resize(equals);
  return true;
}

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
      joined.push_back(names[i] + " " + names[i + 1]);
      ++i;
    } else {
      joined.push_back(names[i]);
    }
  }
  return joined;
}

}  // namespace

bool LanguageOption(const std::vector<std::string>& args, Language* language, bool* given, std::string* error) {
  *given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    const bool hasValue = SplitOption(&name, &value);
    if (name != "--lang") continue;
    if (!hasValue) value = i + 1 < args.size() ? args[++i] : "";
    Language chosen = Language::English;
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
  for (size_t i = 0; i < given.size(); ++i) {
    if (given[i] == "--lang") ++i;
    else if (given[i].rfind("--lang=", 0) != 0) args.push_back(given[i]);
  }
  for (const std::string& a : args) {
    if (IsHelp(a)) return ParseOutcome::Help;
  }
  if (!args.empty() && args[0] == "help") return ParseOutcome::Help;
  for (const std::string& a : args) {
    if (a == "--version") return ParseOutcome::Version;
  }
  auto fail = [&](MessageId id, std::initializer_list<std::string> values) {
    *error = Text(id, values);
    return ParseOutcome::Error;
  };

  size_t first = 1;
  if (args.empty() || args[0].rfind("-", 0) == 0) {
    o->command = "find";
    first = 0;
  } else {
    o->command = args[0];
  }
  const std::string& command = o->command;
  if (command != "find" && command != "info" && command != "watch" && command != "line") {
    if (LooksLikeDriverFile(command)) return fail(MessageId::HintDriverAsCommand, {command});
    if (LooksLikePort(command)) return fail(MessageId::HintPortAsCommand, {command});
    const std::string typed = SplitComName(args, 0) ? args[0] + " " + args[1] : command;
    const std::string meant = examples.portMeant != nullptr ? examples.portMeant(typed) : "";
    if (!meant.empty()) return fail(MessageId::HintPortMeantAsCommand, {typed, meant});
    return fail(MessageId::UsageUnknownCommand, {command});
  }
  const bool find = command == "find", watch = command == "watch", line = command == "line";
  const bool drivers = command == "info" || watch;

  std::vector<std::string> names;
  for (size_t i = first; i < args.size(); ++i) {
    std::string name = args[i], value;
    if (name.rfind("-", 0) != 0 || name == "-") {
      names.push_back(name);
      continue;
    }
    if (name.rfind("--", 0) != 0) return fail(MessageId::UsageUnknownOption, {name});
    const bool hasValue = SplitOption(&name, &value);
    const bool flag = name == "--csv" || name == "--utc" || name == "--append" || name == "--replace";
    const bool known = name == "--wait" || name == "--interval" || name == "--count" || name == "--seconds" ||
                       name == "--record" || name == "--output" || name == QuietSpanOption || (flag && !hasValue);
    if (!known) return fail(MessageId::UsageUnknownOption, {args[i]});
    const bool takesValue = !flag;
    if (takesValue && !hasValue) {
      if (i + 1 >= args.size()) return fail(MessageId::UsageNeedsValue, {name});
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
      if (value.empty() || *end != '\0' || o->count < 1) return fail(MessageId::UsageExpectedCount, {value});
      o->line.count = o->count;
    } else if (name == "--seconds") {
      if (!find && !line) return fail(MessageId::UsageFindAndLineOnly, {name});
      double seconds = 0;
      if (!Seconds(value, false, &seconds)) return fail(MessageId::UsageExpectedSeconds, {name, value});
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
  if (o->utc && !o->csv) return fail(MessageId::UsageCsvOnly, {"--utc"});
  if (o->outputMode != OutputMode::New && o->output.empty()) {
    return fail(MessageId::UsageOutputOnly, {o->outputMode == OutputMode::Append ? "--append" : "--replace"});
  }

  if (find || line) names = JoinSplitComNames(names);
  if (find) {
    o->find.ports = names;
  } else if (line) {
    if (names.size() == 1 && LooksLikeDriverFile(names[0])) return fail(MessageId::HintDriverGivenToLine, {names[0]});
    if (names.size() != 1) return fail(MessageId::UsageLineOnePort, {examples.port});
    o->line.port = names[0];
  } else {
    if (names.empty()) return fail(MessageId::UsageMissingDriver, {command, examples.driver});
    for (const std::string& name : names) {
      if (LooksLikePort(name) && !LooksLikeDriverFile(name)) {
        return fail(MessageId::HintPortGivenToDriverCommand, {command, name});
      }
    }
    o->drivers = names;
  }
  return ParseOutcome::Run;
}

std::string HelpText(const CommandExamples& examples) {
  return Text(MessageId::HelpForTeachers, {examples.port, examples.driver}) +
         Text(MessageId::HelpForDevelopers, {examples.port, examples.driver});
}

bool HasOwnConsole(unsigned long consoleProcesses) { return consoleProcesses == 1; }
