#include "messages.h"

#include <cctype>
#include <cstdlib>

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

std::string Text(MessageId id, std::initializer_list<std::string> args) {
  const char* pattern = Current == Language::French ? FrenchText(id) : EnglishText(id);
  std::string text;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (p[0] == '{' && p[1] >= '1' && p[1] <= '9' && p[2] == '}') {
      const size_t index = static_cast<size_t>(p[1] - '1');
      if (index < args.size()) text += *(args.begin() + index);
      p += 2;
      continue;
    }
    text += *p;
  }
  return text;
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
