// The recording parser on any bytes: what `instrument_sim replay` reads from
// a file it is given.
// - A refusal leaves the reads untouched and says why in one printable line.
// - What it accepts is what a replay can play: times from 0 to a day, never
//   going back, and no read without bytes.
// - Round trip: the writer (RecordingStart, RecordingLine, RecordingEnd)
//   keeps no comments, writes times with six decimals and bytes in its own
//   escapes, so an input's own bytes may differ from what is written back.
//   Instead: what parses, written back, parses to the same reads (times to
//   the written microsecond), and writing those gives the same bytes again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "line_recording.h"

namespace {

std::string Write(const std::vector<RecordedRead>& reads) {
  std::string text = RecordingStart("");
  size_t bytes = 0;
  for (const RecordedRead& read : reads) {
    text += RecordingLine(read);
    bytes += read.bytes.size();
  }
  return text + RecordingEnd(reads.size(), bytes);
}

bool Printable(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 32 || c >= 127) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<RecordedRead> untouched{{-1.0, "untouched"}};
  std::vector<RecordedRead> reads = untouched;
  std::string error;
  if (!ParseRecording(text, &reads, &error)) {
    FUZZ_CHECK(!error.empty() && Printable(error));
    FUZZ_CHECK(reads.size() == 1 && reads[0].seconds == -1.0 && reads[0].bytes == "untouched");
    return 0;
  }
  double previous = 0.0;
  for (const RecordedRead& read : reads) {
    FUZZ_CHECK(read.seconds >= previous && read.seconds <= RecordingSecondsMax && !read.bytes.empty());
    previous = read.seconds;
  }

  const std::string written = Write(reads);
  std::vector<RecordedRead> again;
  FUZZ_CHECK(ParseRecording(written, &again, &error));
  FUZZ_CHECK(again.size() == reads.size());
  for (size_t i = 0; i < reads.size(); ++i) {
    FUZZ_CHECK(again[i].bytes == reads[i].bytes);
    // Half a microsecond, and a little for the decimal's nearest double.
    FUZZ_CHECK(std::fabs(again[i].seconds - reads[i].seconds) <= 0.5e-6 + 1e-9);
  }
  FUZZ_CHECK(Write(again) == written);
  return 0;
}
