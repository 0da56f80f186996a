#include "value_text.h"

#include <cstdio>
#include <cstdlib>

std::string FormatValue(double value) {
  char text[400];
  for (int decimals = 0; decimals <= 6; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (std::strtod(text, nullptr) == value) return text;
  }
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string FormatValue(double value, const std::string& decimalSign) {
  std::string text = FormatValue(value);
  const size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, decimalSign);
  return text;
}

std::string CsvField(const std::string& text, const std::string& listSeparator) {
  const bool plain = text.find_first_of("\"\r\n") == std::string::npos &&
                     (listSeparator.empty() || text.find(listSeparator) == std::string::npos);
  if (plain) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}
