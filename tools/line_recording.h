#pragma once
// A recording of what a serial line delivered, written by `probe line
// --record` and played back by `instrument_sim replay`. A text file:
//
//   serial-line-recording 1                      the format and its version
//   # probe 1.0.0, COM2, 9600 8N1                 any number of comment lines
//   0.512034 "412011009860012\r"                 one line per read: seconds since
//   1.013377 "4120110098600"                     the port opened, and the bytes
//   1.015002 "12\r"                              that read gave, escaped
//   end 3 reads 32 bytes                         written when recording stops
//
// Lines end with LF. Times never decrease (two reads may share a
// microsecond) and stay within a day of the port's opening. The bytes are
// escaped as EscapeBytes does. A file without its end line, or whose end
// line does not count what precedes it, is truncated and is refused as a
// whole.
#include <cstddef>
#include <string>
#include <vector>

constexpr char RecordingFormat[] = "serial-line-recording";
constexpr int RecordingVersion = 1;

// The latest time a read may have: a day after the port opened.
constexpr double RecordingSecondsMax = 24 * 60 * 60;
// The largest file a recording can sensibly be: a day of a 9600-baud line
// full (960 bytes a second), every byte at its longest escape (\xHH).
constexpr long long RecordingFileBytesMax = 24LL * 60 * 60 * 960 * 4;

struct RecordedRead {
  double seconds;
  std::string bytes;
};

// The lines of a recording, each with its LF. The comment may be empty.
std::string RecordingStart(const std::string& comment);
std::string RecordingLine(const RecordedRead& read);
std::string RecordingEnd(size_t reads, size_t bytes);

// The reads of a whole recording; false with a one-line reason in *error
// (which line, and what is wrong) for anything else.
bool ParseRecording(const std::string& text, std::vector<RecordedRead>* reads, std::string* error);
