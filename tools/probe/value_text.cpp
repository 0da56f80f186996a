/*
 * Turns doubles into text for the screen and for CSV files. FormatValue tries 0 to MostDecimals
 * fixed decimals until one reads back as the same double, else writes 17 significant digits.
 * WithDecimalSign then swaps the point for the user's decimal sign. The padding functions count
 * UTF-8 characters, not bytes.
 */
#include "value_text.h"

#include <cstdio>
#include <cstdlib>

int ShortestDecimals(double value) {
  char text[400];
  // For 23.9, "%.0f" gives "24", which reads back wrong, and "%.1f" gives "23.9", so the result is
  // 1; 0.1+0.2 still fails at "0.300000", so it gives -1.
  for (int decimals = 0; decimals <= MostDecimals; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (std::strtod(text, nullptr) == value) return decimals;
  }
  return -1;
}

std::string FixedValue(double value, int decimals) {
  char text[400];
  // Seventeen significant digits always read back as the same double, though possibly in exponent
  // form.
  if (decimals < 0) std::snprintf(text, sizeof text, "%.17g", value);
  else std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string FormatValue(double value) { return FixedValue(value, ShortestDecimals(value)); }

std::string WithDecimalSign(std::string text, const std::string& decimalSign) {
  const size_t point = text.find('.');
  // Only the first point is replaced; the formats above write at most one.
  if (point != std::string::npos) text.replace(point, 1, decimalSign);
  return text;
}

std::string FormatValue(double value, const std::string& decimalSign) {
  return WithDecimalSign(FormatValue(value), decimalSign);
}

std::string CsvField(const std::string& text, const std::string& listSeparator) {
  // With an empty separator, only a quote or a line end forces quoting; a quote inside is doubled,
  // so a"b becomes "a""b".
  const bool plain = text.find_first_of("\"\r\n") == std::string::npos &&
                     (listSeparator.empty() || text.find(listSeparator) == std::string::npos);
  if (plain) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

size_t DisplayWidth(const std::string& utf8) {
  size_t width = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted: "°C" is 3 bytes but width
  // 2.
  for (unsigned char c : utf8) width += (c & 0xC0) != 0x80;
  return width;
}

std::string PadLeft(const std::string& text, size_t width) {
  const size_t shown = DisplayWidth(text);
  // Text already as wide as width, or wider, comes back unchanged and is never cut.
  return shown >= width ? text : std::string(width - shown, ' ') + text;
}

std::string PadRight(const std::string& text, size_t width) {
  const size_t shown = DisplayWidth(text);
  return shown >= width ? text : text + std::string(width - shown, ' ');
}
