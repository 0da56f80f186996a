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
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (code == "fr") *language = Language::French;
  else if (code == "en") *language = Language::English;
  else return false;
  return true;
}

namespace {

// Whether a count takes the singular: English "1 message" but "0 messages";
// French "0 message" and "1 message". Anything but a whole number takes the
// plural.
bool Singular(const std::string& count) {
  if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos) return false;
  const long n = std::strtol(count.c_str(), nullptr, 10);
  return n == 1 || (n == 0 && Current == Language::French);
}

}  // namespace

std::string Text(MessageId id, std::initializer_list<std::string> args) {
  const char* pattern = Current == Language::French ? FrenchText(id) : EnglishText(id);
  std::string text;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (p[0] == '{' && p[1] >= '1' && p[1] <= '9' && (p[2] == '}' || p[2] == ':')) {
      const size_t index = static_cast<size_t>(p[1] - '1');
      const std::string arg = index < args.size() ? *(args.begin() + index) : std::string();
      if (p[2] == '}') {
        text += arg;
        p += 2;
        continue;
      }
      // {N:singular|plural}: the form that agrees with argument N.
      const char* singular = p + 3;
      const char* bar = std::strchr(singular, '|');
      const char* end = bar != nullptr ? std::strchr(bar, '}') : nullptr;
      if (end != nullptr) {
        text += Singular(arg) ? std::string(singular, bar) : std::string(bar + 1, end);
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

std::string ProbeLine(const std::string& text) {
  return (Current == Language::French ? "probe : " : "probe: ") + text + "\n";
}

std::string LocalDecimal(const std::string& number) {
  std::string text = number;
  if (Current == Language::French) {
    for (char& c : text) {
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

std::string SecondsText(double seconds) { return LocalNumber("%g", seconds); }
