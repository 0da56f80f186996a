/*
 * Checks whether new rows may be appended to an existing CSV. The first line, past any byte-order
 * mark, must split into the same fields as the new header, and the last row's leading time must
 * have the same shape as the new time field. The first mismatch yields a message; empty means the
 * rows fit.
 */
#include "csv_append.h"

#include <cctype>
#include <vector>

#include "messages.h"
#include "value_text.h"

namespace {

// Fields between separators, kept empty where two meet: "a;b;" with ";" gives a, b and an empty
// third, and an empty line gives one empty field.
std::vector<std::string> Split(const std::string& line, const std::string& separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = line.find(separator, start)) != std::string::npos; start = at + separator.size()) {
    fields.push_back(line.substr(start, at - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// The line from start, without its line end.
std::string LineAt(const std::string& text, size_t start) {
  const size_t end = text.find('\n', start);
  std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A time's form, every digit alike: "0000-00-00 00:00:00,000".
std::string Shape(const std::string& text) {
  std::string shape = text;
  for (char& c : shape) {
    if (std::isdigit(static_cast<unsigned char>(c))) c = '0';
  }
  return shape;
}

}  // namespace

std::string CsvAppendMismatch(const std::string& path, const std::string& existing, const std::string& header,
                              const std::string& separator, const std::string& timeField) {
  const std::string mark = Utf8ByteOrderMark;
  const std::string first = LineAt(existing, existing.compare(0, mark.size(), mark) == 0 ? mark.size() : 0);
  const std::vector<std::string> there = Split(first, separator), here = Split(header, separator);
  // Runs to the longer list and pads the shorter with empty fields: Time;T1 against Time;T1;T2
  // reports column 3, empty against T2.
  for (size_t i = 0; i < there.size() || i < here.size(); ++i) {
    const std::string a = i < there.size() ? there[i] : "", b = i < here.size() ? here[i] : "";
    if (a != b) return Text(MessageId::OutputOtherColumns, {path, std::to_string(i + 1), a, b});
  }
  // The last row's time, written with the same decimal sign and form.
  size_t end = existing.size();
  while (end > 0 && (existing[end - 1] == '\n' || existing[end - 1] == '\r')) --end;
  // Once trailing line ends are trimmed, the last newline marks the start of the last row; with
  // none, the file holds only its first line and there is no time to compare.
  const size_t lastLine = existing.rfind('\n', end == 0 ? 0 : end - 1);
  const size_t start = lastLine == std::string::npos ? 0 : lastLine + 1;
  if (lastLine == std::string::npos) return "";  // the header alone
  const std::string last = existing.substr(start, end - start);
  // Takes as many characters as the new time field, so "09:30:00,125" and "10:00:00.500" differ
  // under Shape only in the decimal sign, and they mismatch.
  const std::string time = last.substr(0, timeField.size());
  if (Shape(time) != Shape(timeField)) return Text(MessageId::OutputOtherTimes, {path, time, timeField});
  return "";
}
