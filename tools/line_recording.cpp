/*
 * RecordingStart, RecordingLine and RecordingEnd each return one LF-ended line, to be appended in
 * that order, with the end line carrying the totals of reads and bytes. ParseRecording splits the
 * text at each LF and checks the lines in turn: the exact header, then comments and reads (time,
 * then escaped bytes), then an end line whose counts must match. Reads are gathered apart and
 * handed to *reads only when the whole file passes, so a refused file leaves *reads untouched.
 */
#include "line_recording.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "escaped_bytes.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What a time field holds, for a refusal that says which.
enum class TimeText { Seconds, Negative, NotANumber, TooLate, Malformed };

// Digits with an optional fraction: "12", "0.512034". No sign, no exponent,
// no later than a day. Any other number the C library reads ("-1", "nan",
// "1e23") is named for what is wrong with it.
TimeText ParseSeconds(const std::string& text, double* seconds) {
  // strtod first names what is wrong with numbers it reads in full: "-1" and "-0" are negative,
  // "nan" is not a number, and "1e23" is too late. The digit scan below then refuses every other
  // form, so "1e2" is malformed although strtod reads it as 100.
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (!text.empty() && end == text.c_str() + text.size()) {
    if (std::isnan(value)) return TimeText::NotANumber;
    if (std::signbit(value)) return TimeText::Negative;
    if (value > RecordingSecondsMax) return TimeText::TooLate;  // infinity too
  }
  size_t i = 0;
  while (i < text.size() && IsDigit(text[i])) ++i;
  // At least one digit must come first, so ".5" is malformed; so is "12.", since a point must be
  // followed by a digit.
  if (i == 0) return TimeText::Malformed;
  if (i < text.size() && text[i] == '.') {
    const size_t fraction = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == fraction) return TimeText::Malformed;
  }
  if (i != text.size()) return TimeText::Malformed;
  *seconds = value;
  return TimeText::Seconds;
}

// Text of the file quoted in a message: escaped, as it may hold any byte,
// and cut short, as a line may be megabytes.
std::string Quoted(const std::string& text) {
  // Cutting before escaping keeps each escape whole and shows the first 40 bytes of the line.
  constexpr size_t Shown = 40;
  return "'" + (text.size() <= Shown ? EscapeBytes(text) : EscapeBytes(text.substr(0, Shown)) + "...") + "'";
}

bool ParseCount(const std::string& text, size_t* count) {
  // At most 15 digits, so strtoull cannot overflow; leading zeros pass.
  if (text.empty() || text.size() > 15) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  *count = static_cast<size_t>(std::strtoull(text.c_str(), nullptr, 10));
  return true;
}

std::string Header() { return std::string(RecordingFormat) + " " + std::to_string(RecordingVersion); }

}  // namespace

std::string RecordingStart(const std::string& comment) {
  std::string text = Header() + "\n";
  if (!comment.empty()) text += "# " + comment + "\n";
  return text;
}

std::string RecordingLine(const RecordedRead& read) {
  char seconds[40];
  // Six decimals keep the time to the microsecond, in a form ParseSeconds reads back.
  std::snprintf(seconds, sizeof seconds, "%.6f", read.seconds);
  return std::string(seconds) + " \"" + EscapeBytes(read.bytes) + "\"\n";
}

std::string RecordingEnd(size_t reads, size_t bytes) {
  return "end " + std::to_string(reads) + " reads " + std::to_string(bytes) + " bytes\n";
}

bool ParseRecording(const std::string& text, std::vector<RecordedRead>* reads, std::string* error) {
  std::vector<RecordedRead> parsed;
  size_t bytesTotal = 0;
  size_t lineNumber = 0;
  bool ended = false;
  double previous = 0.0;
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
  };

  if (text.rfind(RecordingFormat, 0) != 0) {
    *error = "not a recording: it does not begin with '" + Header() + "'";
    return false;
  }
  for (size_t start = 0; start < text.size();) {
    ++lineNumber;
    const size_t newline = text.find('\n', start);
    // Every line, the last one too, must end with LF.
    if (newline == std::string::npos) return fail("cut short: the file ends inside this line (truncated)");
    const std::string line = text.substr(start, newline - start);
    start = newline + 1;

    if (lineNumber == 1) {
      if (line != Header()) return fail(Quoted(line) + ": this program reads only '" + Header() + "'");
      continue;
    }
    // This is checked before comments, so even a comment after the end line is refused.
    if (ended) return fail("text after the end line");
    if (!line.empty() && line[0] == '#') continue;
    if (line.rfind("end ", 0) == 0) {
      size_t count = 0, bytes = 0;
      const size_t readsWord = line.find(" reads ");
      const size_t bytesWord = line.rfind(" bytes");
      // For "end 3 reads 32 bytes", readsWord is 5 and bytesWord is 14, which plus 6 reaches the
      // size 20; the counts are then "3" from position 4 and "32" from position 12.
      if (readsWord == std::string::npos || bytesWord == std::string::npos || bytesWord + 6 != line.size() ||
          !ParseCount(line.substr(4, readsWord - 4), &count) ||
          !ParseCount(line.substr(readsWord + 7, bytesWord - readsWord - 7), &bytes)) {
        return fail("a malformed end line: " + Quoted(line));
      }
      if (count != parsed.size() || bytes != bytesTotal) {
        return fail("the end line counts " + std::to_string(count) + " reads of " + std::to_string(bytes) +
                    " bytes, but " + std::to_string(parsed.size()) + " reads of " + std::to_string(bytesTotal) +
                    " bytes precede it");
      }
      ended = true;
      continue;
    }

    const size_t space = line.find(' ');
    // An empty line also fails here, as it holds no space.
    if (space == std::string::npos) return fail("expected a time in seconds, a space and the bytes in double quotes");
    const std::string time = line.substr(0, space);
    RecordedRead read{0.0, ""};
    switch (ParseSeconds(time, &read.seconds)) {
      case TimeText::Seconds: break;
      case TimeText::Negative: return fail("a negative time: " + Quoted(time));
      case TimeText::NotANumber: return fail("a time that is not a number: " + Quoted(time));
      case TimeText::TooLate: return fail("a time more than a day after the port opened: " + Quoted(time));
      case TimeText::Malformed: return fail("expected a time in seconds, a space and the bytes in double quotes");
    }
    // Everything after the first space is the quoted bytes, so a read containing spaces stays
    // whole.
    const std::string quoted = line.substr(space + 1);
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"' ||
        !UnescapeBytes(quoted.substr(1, quoted.size() - 2), &read.bytes)) {
      return fail("the bytes are not an escaped text in double quotes");
    }
    if (read.bytes.empty()) return fail("a read of no bytes");
    // Equal times pass, since two reads may share a microsecond.
    if (read.seconds < previous) return fail("the time goes back");
    previous = read.seconds;
    bytesTotal += read.bytes.size();
    parsed.push_back(read);
  }
  if (!ended) {
    *error = "truncated: no end line after line " + std::to_string(lineNumber);
    return false;
  }
  *reads = parsed;
  return true;
}
