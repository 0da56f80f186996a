/*
 * Keeps the current language and turns message ids into text. Text takes the pattern for an id
 * from that language's table, fills each {N} with its Nth argument, and fills {N:singular|plural}
 * with the form that agrees with that argument under Singular's rule for the language. Text,
 * ProbeLine and LocalDecimal all read the one Current setting, so any text made before SetLanguage
 * is called is in English.
 */
#include "messages.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

Language Current = Language::English;

}  // namespace

void SetLanguage(Language language) { Current = language; }
Language CurrentLanguage() { return Current; }

bool ParseLanguage(const std::string& name, Language* language) {
  std::string code;
  for (char c : name) {
    // Only the leading letters count, so "fr_FR.UTF-8" and "fr-FR" give "fr", while "french"
    // matches nothing and leaves *language as it was.
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (code == "fr") *language = Language::French;
  else if (code == "en") *language = Language::English;
  else return false;
  return true;
}

namespace {

// Whether a count takes the singular: English "1 message" but "0 messages"
// and "0.9 messages"; French "0 message", "1 message", "0,9 message", as
// below 2. Anything but a number (digits, one decimal sign) takes the plural.
bool Singular(const std::string& count) {
  const size_t sign = count.find_first_of(".,");
  const std::string whole = count.substr(0, sign);
  const std::string decimals = sign == std::string::npos ? "" : count.substr(sign + 1);
  // Nine digits at most keep strtol within range. "5.", ".5" and "-1" are not numbers, so they
  // take the plural.
  const bool number = !whole.empty() && whole.size() <= 9 &&
                      (whole + decimals).find_first_not_of("0123456789") == std::string::npos &&
                      (sign == std::string::npos || !decimals.empty());
  if (!number) return false;
  const long n = std::strtol(whole.c_str(), nullptr, 10);
  if (Current == Language::French) return n < 2;
  // In English "1" is singular but "1.0" is not; in French "1,0" and "0,9" are singular, as their
  // whole part is below 2.
  return n == 1 && sign == std::string::npos;
}

}  // namespace

std::string Text(MessageId id, std::initializer_list<std::string> args) {
  const char* pattern = Current == Language::French ? FrenchText(id) : EnglishText(id);
  std::string text;
  for (const char* p = pattern; *p != '\0'; ++p) {
    // The tests on p[1] and p[2] stop at the first mismatch, so a '{' at the end of the pattern
    // never reads past the terminator.
    if (p[0] == '{' && p[1] >= '1' && p[1] <= '9' && (p[2] == '}' || p[2] == ':')) {
      const size_t index = static_cast<size_t>(p[1] - '1');
      // A placeholder with no argument becomes empty.
      const std::string arg = index < args.size() ? *(args.begin() + index) : std::string();
      if (p[2] == '}') {
        text += arg;
        p += 2;
        continue;
      }
      // {N:singular|plural}: the form that agrees with argument N.
      const char* singular = p + 3;
      const char* bar = std::strchr(singular, '|');
      // The plural form ends at the first '}' after the bar, so neither form can hold that
      // character; a choice that lacks '|' or '}' is copied as written.
      const char* end = bar != nullptr ? std::strchr(bar, '}') : nullptr;
      if (end != nullptr) {
        // With "{1} {1:message|messages}" and "3" this gives "3 messages".
        text += Singular(arg) ? std::string(singular, bar) : std::string(bar + 1, end);
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

std::string ListText(const std::vector<std::string>& items) {
  if (items.empty()) return "";
  std::string before;
  // For "COM3", "COM4", "COM12", before becomes "COM3, COM4", and ListLast joins it to "COM12"; a
  // single item comes back alone.
  for (size_t i = 0; i + 1 < items.size(); ++i) before += (i == 0 ? "" : ", ") + items[i];
  return before.empty() ? items.back() : Text(MessageId::ListLast, {before, items.back()});
}

std::string ProbeLine(const std::string& text) {
  return (Current == Language::French ? "probe : " : "probe: ") + text + "\n";
}

std::string LocalDecimal(const std::string& number) {
  std::string text = number;
  if (Current == Language::French) {
    for (char& c : text) {
      // Every point becomes a comma, not only the first.
      if (c == '.') c = ',';
    }
  }
  return text;
}

std::string LocalNumber(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return LocalDecimal(text);
}

// %g drops trailing zeros: 30 gives "30" and 2.5 gives "2.5" ("2,5" in French).
std::string SecondsText(double seconds) { return LocalNumber("%g", seconds); }
