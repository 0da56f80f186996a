#include "watch/csv_append.h"

#include <cctype>

#include "messages.h"
#include "value_text.h"

namespace {

std::vector<std::string> Split(const std::string& line, const std::string& separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = line.find(separator, start)) != std::string::npos; start = at + separator.size()) {
    fields.push_back(line.substr(start, at - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

std::string Unquoted(const std::string& field) {
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return field;
  std::string text;
  for (size_t i = 1; i + 1 < field.size(); ++i) {
    text += field[i];
    if (field[i] == '"' && field[i + 1] == '"') ++i;
  }
  return text;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A time's form, every digit alike: "0000-00-00 00:00:00,000". A T or a
// blank between the date and the time is the same form: the one the
// spreadsheet on the PC takes, and both are in files watch wrote.
std::string Shape(const std::string& text) {
  std::string shape = text;
  for (char& c : shape) {
    if (std::isdigit(static_cast<unsigned char>(c))) c = '0';
  }
  if (shape.compare(0, 11, "0000-00-00T") == 0) shape[10] = ' ';
  return shape;
}

// Whether the file's field can be this column's: the same name, or its
// label before a frame on either side. A label "chN" stands for any name.
bool Fits(const std::string& there, const AppendColumn& column) {
  const std::string field = Trimmed(there), bare = Trimmed(column.bare);
  if (field == bare) return true;
  if (!column.named.empty()) return field == Trimmed(column.named);
  if (!column.bare.empty() && column.bare.back() == ' ') return field.compare(0, column.bare.size(), column.bare) == 0;
  const std::string prefix = column.bare.substr(0, column.bare.rfind("ch"));
  return field.compare(0, prefix.size(), prefix) == 0;
}

// A row's time: the form watch writes ("2026-05-04 11:30:00,120",
// "2026-05-04T11:30:00,120", or with --utc "2026-05-04T09:30:00.120Z") whatever separator the row has, else
// its first field.
std::string RowTime(const std::string& line, const std::string& separator) {
  const std::string text = !line.empty() && line[0] == '"' ? line.substr(1) : line;
  const std::string shape = Shape(text.substr(0, 23));
  const bool watchTime = shape.size() == 23 && shape.compare(0, 10, "0000-00-00") == 0 &&
                         shape.compare(11, 8, "00:00:00") == 0 && shape.compare(20, 3, "000") == 0;
  if (watchTime) return text.substr(0, text.size() > 23 && text[23] == 'Z' ? 24 : 23);
  return Unquoted(Split(line, separator)[0]);
}

}  // namespace

CsvFile ReadCsvFile(const std::string& existing, const std::string& separator) {
  CsvFile file;
  const std::string mark = Utf8ByteOrderMark;
  size_t start = existing.compare(0, mark.size(), mark) == 0 ? mark.size() : 0;
  bool header = true;
  while (start < existing.size()) {
    size_t end = existing.find('\n', start);
    if (end == std::string::npos) end = existing.size();
    std::string line = existing.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> fields = Split(line, separator);
    if (header) {
      for (const std::string& field : fields) file.columns.push_back(Unquoted(field));
      header = false;
    } else if (!line.empty()) {
      file.lastTime = RowTime(line, separator);
      if (file.rows++ == 0) file.firstTime = file.lastTime;
    }
    start = end + 1;
  }
  return file;
}

std::string CsvAppendMismatch(const std::string& path, const CsvFile& file, const std::string& timeColumn,
                              const std::vector<AppendColumn>& columns, const std::string& timeField, const std::string& otherName) {
  const std::string holds =
      file.rows == 0 ? "" : Text(MessageId::OutputHolds, {std::to_string(file.rows), file.firstTime, file.lastTime});
  const size_t count = columns.size() + 1;
  for (size_t i = 0; i < file.columns.size() || i < count; ++i) {
    const std::string there = i < file.columns.size() ? file.columns[i] : "";
    std::string here;
    bool fits = false;
    if (i == 0) {
      here = timeColumn;
      fits = Trimmed(there) == timeColumn;
    } else if (i < count) {
      const AppendColumn& column = columns[i - 1];
      here = Trimmed(column.named.empty() ? column.bare : column.named);
      fits = i < file.columns.size() && Fits(there, column);
    }
    if (!fits) {
      return Text(MessageId::OutputOtherColumns, {path, std::to_string(i + 1), Trimmed(there), here, holds, otherName});
    }
  }
  // The last row's time, written with the same decimal sign and form.
  const std::string now = Unquoted(timeField);
  if (file.rows > 0 && Shape(file.lastTime) != Shape(now)) {
    return Text(MessageId::OutputOtherTimes, {path, file.lastTime, now, holds, otherName});
  }
  return "";
}
