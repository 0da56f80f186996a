/*
 * Parses the fault-rule text into fixed PortFault storage, and folds the rules that cover one call
 * into a single CallFaults. ParsePortFaults splits the text at ';', trims blanks, and hands each
 * non-empty rule to a RuleParser. The parser splits the rule into three words and checks the
 * function name, the call range (through ParseCalls) and the action against the injector's table.
 * Rules go into a local array first and are copied into the caller's PortFaults only once the
 * whole text has parsed, so a failure leaves it as it was. FaultsOn then applies AddFault for each
 * covering rule, in storage order.
 */
#include "port_faults.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Pairs each action's spelling with its enum value and with whether it needs "=VALUE"; ParseAction
// looks names up here.
struct ActionName {
  FaultAction action;
  const char* name;
  bool takesValue;  // "name=VALUE"
};
const ActionName Actions[] = {
    {FaultAction::Fail, "fail", true},   {FaultAction::Delay, "delay", true}, {FaultAction::Hold, "hold", false},
    {FaultAction::End, "end", false},    {FaultAction::Empty, "empty", false}, {FaultAction::Deny, "deny", false},
    {FaultAction::As, "as", true},
};

// One blank-separated word of a rule.
struct Word {
  const char* start = nullptr;
  size_t length = 0;
  // Matches the whole word, not a prefix: the lengths must agree first, so "hol" does not match
  // "hold".
  bool Is(const char* text) const { return std::strlen(text) == length && std::strncmp(start, text, length) == 0; }
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Decimal digits only, within 32 bits; advances at.
bool ParseNumber(const char*& at, const char* end, uint32_t& value) {
  // Needs at least one digit. It stops at the first non-digit and leaves at there, so callers must
  // check what follows.
  if (at == end || *at < '0' || *at > '9') return false;
  uint64_t n = 0;
  for (; at != end && *at >= '0' && *at <= '9'; ++at) {
    n = n * 10 + static_cast<uint64_t>(*at - '0');
    // The check runs after each digit in 64 bits, so "4294967296" fails at its last digit instead
    // of wrapping.
    if (n > UINT32_MAX) return false;
  }
  value = static_cast<uint32_t>(n);
  return true;
}

// Fills first, last and step from N, N-M, N-, N-M/S or N-/S. For example, "3-9/2" gives first 3,
// last 9, step 2; "5-" gives last EveryLaterCall; "4" gives first and last 4.
bool ParseCalls(const Word& w, PortFault& rule) {
  const char* at = w.start;
  const char* end = w.start + w.length;
  // Call 0 is refused because calls are counted from 1.
  if (!ParseNumber(at, end, rule.first) || rule.first == 0) return false;
  if (at == end) {
    rule.last = rule.first;
    return true;
  }
  if (*at++ != '-') return false;
  rule.last = EveryLaterCall;
  // After '-', the end number is optional: nothing, or a '/' straight away, keeps EveryLaterCall.
  // A given end below the start is refused, so "5-3" fails.
  if (at != end && *at != '/' && (!ParseNumber(at, end, rule.last) || rule.last < rule.first)) return false;
  if (at == end) return true;
  // Only '/' followed by a positive number that ends the word may follow. A step of 0 would make
  // the modulo in Covers divide by zero.
  return *at++ == '/' && ParseNumber(at, end, rule.step) && at == end && rule.step > 0;
}

// Parses one rule at a time against one injector's function table and writes refusals into the
// caller's message buffer. It keeps the current rule's text so that every refusal can quote it.
class RuleParser {
 public:
  RuleParser(const FaultFunction* functions, size_t count, char* message, size_t size)
      : functions_(functions), count_(count), message_(message), size_(size) {}

  // One rule, from start to end (blanks around it already gone).
  bool Parse(const char* start, const char* end, PortFault& rule) {
    // Remembered for Refuse, which starts each message with the quoted rule.
    rule_ = start;
    ruleLength_ = static_cast<int>(end - start);
    Word words[3];
    size_t n = 0;
    for (const char* at = start; at != end;) {
      if (IsBlank(*at)) {
        ++at;
        continue;
      }
      // A fourth word is refused as soon as it starts, so words[] is never written past its three
      // slots.
      if (n == 3) return Refuse("more than FUNCTION CALLS ACTION");
      words[n].start = at;
      while (at != end && !IsBlank(*at)) ++at;
      words[n].length = static_cast<size_t>(at - words[n].start);
      ++n;
    }
    if (n < 3) return Refuse("expected FUNCTION CALLS ACTION");
    // count_ serves as the not-found mark; any name that matches replaces it, and the last match
    // wins.
    rule.function = count_;
    for (size_t f = 0; f < count_; ++f) {
      if (words[0].Is(functions_[f].name)) rule.function = f;
    }
    if (rule.function == count_) return Refuse("no function %.*s here", Length(words[0]), words[0].start);
    if (!ParseCalls(words[1], rule)) {
      return Refuse("calls %.*s are not N, N-M or N-, each range with /S or not (from 1)", Length(words[1]),
                    words[1].start);
    }
    // The action is checked against the matched function's own set of actions, which is why the
    // function has to be found first.
    return ParseAction(words[2], functions_[rule.function], rule);
  }

  // Says what is wrong with the rule being parsed; false.
  __attribute__((format(printf, 2, 3))) bool Refuse(const char* what, ...) {
    // When the quoted rule alone fills the buffer, the message keeps only that truncated quote and
    // drops the reason. A size_ of 0 writes nothing at all.
    const int length = std::snprintf(message_, size_, "\"%.*s\": ", ruleLength_, rule_);
    if (length < 0 || static_cast<size_t>(length) >= size_) return false;
    va_list values;
    va_start(values, what);
    std::vsnprintf(message_ + length, size_ - static_cast<size_t>(length), what, values);
    va_end(values);
    return false;
  }

 private:
  static int Length(const Word& w) { return static_cast<int>(w.length); }

  bool ParseAction(const Word& w, const FaultFunction& function, PortFault& rule) {
    // Splits at the first '=': the name comes before it and the value after. Without '=', the
    // whole word is the name.
    const char* equals = static_cast<const char*>(std::memchr(w.start, '=', w.length));
    const Word name{w.start, equals != nullptr ? static_cast<size_t>(equals - w.start) : w.length};
    const ActionName* action = nullptr;
    for (const ActionName& a : Actions) {
      if (name.Is(a.name)) action = &a;
    }
    if (action == nullptr) {
      return Refuse("no action %.*s (fail=E, delay=MS, hold, end, empty, deny, as=PATH)", Length(w), w.start);
    }
    // ActionBit gives one bit per enum value. A function whose mask lacks that bit cannot take the
    // action, even when it is spelled correctly.
    if ((function.actions & ActionBit(action->action)) == 0) {
      return Refuse("%s cannot be done to %s here", action->name, function.name);
    }
    if (equals == nullptr && action->takesValue) return Refuse("%s takes a value: %s=...", action->name, action->name);
    if (equals != nullptr && !action->takesValue) return Refuse("%s takes no value", action->name);
    rule.action = action->action;
    if (!action->takesValue) return true;
    const char* value = equals + 1;
    const char* end = w.start + w.length;
    if (rule.action == FaultAction::As) {
      const size_t length = static_cast<size_t>(end - value);
      // The value must fit in rule.path together with its NUL: with 256 bytes, a path of 1 to 255
      // bytes is accepted.
      if (length == 0 || length >= sizeof rule.path) {
        return Refuse("as= takes a path of 1 to %d bytes", static_cast<int>(sizeof rule.path) - 1);
      }
      std::memcpy(rule.path, value, length);
      rule.path[length] = '\0';
      return true;
    }
    // The whole value must be digits. For "delay=10ms", parsing stops at 'm', value != end, and
    // the rule is refused.
    if (!ParseNumber(value, end, rule.value) || value != end) {
      return Refuse("%.*s: not a decimal number below 2^32", Length(w), w.start);
    }
    // An error of 0 would make the failure read as success, so fail=0 is refused.
    if (rule.action == FaultAction::Fail && rule.value == 0) return Refuse("fail=0 is a success, not an error");
    return true;
  }

  const FaultFunction* functions_;
  size_t count_;
  char* message_;
  size_t size_;
  // Starts as an empty quote so that a Refuse before any Parse still prints a valid string.
  const char* rule_ = "";
  int ruleLength_ = 0;
};

}  // namespace

bool ParsePortFaults(const char* text, const FaultFunction* functions, size_t functionCount, PortFaults& into,
                     char* message, size_t messageSize) {
  RuleParser parser(functions, functionCount, message, messageSize);
  // Rules parsed from this text so far. They are copied into into only after the whole text
  // succeeds, which keeps into unchanged on any failure.
  PortFault parsed[MaxPortFaults];
  size_t count = 0;
  for (const char* at = text;;) {
    // Each pass takes the text up to the next ';' or the terminating NUL, and end points at that
    // delimiter.
    const char* end = std::strchr(at, ';');
    if (end == nullptr) end = at + std::strlen(at);
    const char* start = at;
    const char* stop = end;
    while (start != stop && IsBlank(*start)) ++start;
    while (stop != start && IsBlank(stop[-1])) --stop;
    // Nothing between two ';' (or after the last) is no rule.
    if (start != stop) {
      // Rules already in into count too, so several texts appended one after another share the
      // limit of MaxPortFaults (16). The 17th rule is refused before it is parsed.
      if (into.count + count == MaxPortFaults) {
        std::snprintf(message, messageSize, "more than %d rules", static_cast<int>(MaxPortFaults));
        return false;
      }
      if (!parser.Parse(start, stop, parsed[count])) return false;
      ++count;
    }
    // *end is either ';' or NUL, and only NUL ends the loop. A trailing ';' therefore yields one
    // more empty piece, which is skipped.
    if (*end == '\0') break;
    at = end + 1;
  }
  for (size_t i = 0; i < count; ++i) into.rules[into.count++] = parsed[i];
  return true;
}

// Merges one rule into the call's faults. Flags are only ever switched on. Delays add up and
// saturate: 4294967000 plus 500 stays at UINT32_MAX. A later fail or as replaces an earlier one's
// error or path.
void AddFault(const PortFault& rule, CallFaults& call) {
  switch (rule.action) {
    case FaultAction::Fail:
      call.fail = true;
      call.error = rule.value;
      break;
    case FaultAction::Delay:
      call.delayMs = rule.value > UINT32_MAX - call.delayMs ? UINT32_MAX : call.delayMs + rule.value;
      break;
    case FaultAction::Hold:
      call.hold = true;
      break;
    case FaultAction::End:
      call.end = true;
      break;
    case FaultAction::Empty:
      call.empty = true;
      break;
    case FaultAction::Deny:
      call.deny = true;
      break;
    case FaultAction::As:
      // Points into the rule itself, so the result is valid only while the PortFaults holding that
      // rule lives.
      call.as = rule.path;
      break;
  }
}

// Scans the rules in storage order, so when several fail or as rules cover the same call, the last
// one's error or path wins.
CallFaults FaultsOn(const PortFaults& rules, size_t function, uint32_t call) {
  CallFaults faults;
  for (size_t i = 0; i < rules.count; ++i) {
    if (Covers(rules.rules[i], function, call)) AddFault(rules.rules[i], faults);
  }
  return faults;
}
