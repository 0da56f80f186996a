/*
 * Runs the receive-only watch of one serial line. It opens the port and, when asked, a recording
 * file, then reads in a loop until Ctrl-C, the seconds limit or the frame count ends it. Each read
 * goes whole into the recording, then into a FrameSplitter, whose finished frames Tally prints and
 * counts; bytes held without an end are flushed after a second of quiet, and a five-second silence
 * is noted once until bytes come again. At the end the port is closed, held bytes are flushed, the
 * recording gets its closing counts, and a summary with the frame rate is printed; the result is
 * 0, 1 when the port cannot be opened or a read fails, or 2 when the recording file cannot be
 * written.
 */
#include "line_watch.h"

#include <cstdio>

#include "line_frames.h"
#include "line_port.h"
#include "line_recording.h"
#include "probe_platform.h"
#include "project_version.h"

namespace {

// After this long without a byte, bytes held without a carriage return are
// shown: no more of their frame is coming.
constexpr double QuietSeconds = 1.0;
// A silence this long is worth a word: the instruments send twice a second.
constexpr double SilenceSeconds = 5.0;

// The recording file, with the number of reads and bytes written into it for its closing line.
struct Recording {
  std::FILE* file = nullptr;
  size_t reads = 0;
  size_t bytes = 0;
  // Every write is flushed, so the file on disk holds each read as soon as it is made.
  void Write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
  }
};

// Counts the frames shown and those whose bytes fit neither layout, and keeps the first and last
// arrival times for the rate.
struct Tally {
  long frames = 0;
  long unfit = 0;
  double first = 0, last = 0;  // arrival of the first and the last frame
  void Show(const std::vector<LineFrame>& frames) {
    for (const LineFrame& frame : frames) {
      // The post-increment tests the count from before this frame, so only the first frame sets
      // first.
      if (this->frames++ == 0) first = frame.seconds;
      last = frame.seconds;
      if (LayoutOf(frame.bytes) == FrameLayout::Neither) ++unfit;
      WriteStandardOutput(DescribeFrame(frame) + "\n");
    }
  }
};

// The rate over the intervals between frames, which a run that stops at
// the Nth frame or long after the last one does not distort.
std::string Summary(const Tally& tally, double seconds) {
  // With 11 frames from 0.5 s to 5.5 s the rate is 10 / 5.0 = 2.00 frames/s. With one frame, or
  // all frames at one time, it falls back to frames over the whole run, and to 0 for a run of no
  // length.
  const double rate = tally.frames > 1 && tally.last > tally.first ? (tally.frames - 1) / (tally.last - tally.first)
                      : seconds > 0                                ? tally.frames / seconds
                                                                   : 0.0;
  char text[200];
  std::snprintf(text, sizeof text, "%ld frames in %.1f s: %.2f frames/s; %ld fit neither frame layout\n", tally.frames,
                seconds, rate, tally.unfit);
  return text;
}

}  // namespace

int WatchLine(const LineOptions& options) {
  LinePort port;
  std::string error;
  if (!OpenLinePort(options.port, &port, &error)) {
    WriteStandardError("probe: " + error + "\n");
    return 1;
  }
  Recording recording;
  if (!options.record.empty()) {
    recording.file = std::fopen(options.record.c_str(), "wb");
    // A device opened in place of a file is refused; the file just opened is closed, and so is the
    // port, before returning 2.
    if (recording.file == nullptr || !IsDiskFile(recording.file)) {
      if (recording.file != nullptr) std::fclose(recording.file);
      CloseLinePort(&port);
      WriteStandardError("probe: cannot write " + options.record +
                         (recording.file != nullptr ? ": not a file on disk (a device?)\n" : "\n"));
      return 2;
    }
    recording.Write(RecordingStart(std::string("probe ") + PROJECT_VERSION_TEXT + ", line " + options.port +
                                   ", 9600 8N1, from " + UtcTimestamp()));
  }
  WriteStandardOutput("reading " + options.port + " at 9600 bits/s 8N1, receive only (Ctrl-C ends)\n");

  FrameSplitter splitter;
  Tally tally;
  int status = 0;
  // All times below are seconds from this start.
  const double start = MonotonicSeconds();
  // lastByte starts at 0, so quiet and silence count from the start until the first byte comes.
  double lastByte = 0;
  bool silenceSaid = false;
  for (;;) {
    const double now = MonotonicSeconds() - start;
    // The end conditions are checked only between reads, so every frame of the last read is shown,
    // even past the count.
    if (Interrupted() || (options.seconds > 0 && now >= options.seconds) ||
        (options.count > 0 && tally.frames >= options.count)) {
      break;
    }
    std::string bytes;
    if (!ReadLinePort(&port, &bytes, &error)) {
      WriteStandardError("probe: " + error + "\n");
      status = 1;
      break;
    }
    // The time is taken after the read, which can itself have waited for a byte.
    const double at = MonotonicSeconds() - start;
    if (bytes.empty()) {
      // Bytes still without a carriage return are shown after a second of quiet, stamped with the
      // time of the last byte.
      if (splitter.Holding() && at - lastByte >= QuietSeconds) tally.Show(splitter.Flush(lastByte));
      // silenceSaid keeps the note to one per silence; it is cleared as soon as bytes arrive.
      if (!silenceSaid && at - lastByte >= SilenceSeconds) {
        silenceSaid = true;
        char note[160];
        std::snprintf(note, sizeof note,
                      "%8.3f  (nothing for %g s: is the instrument on, its cable in, and on this port?)\n", at,
                      SilenceSeconds);
        WriteStandardOutput(note);
      }
      continue;
    }
    silenceSaid = false;
    lastByte = at;
    if (recording.file != nullptr) {
      // Each read is recorded as it came, with its time, before it is split into frames.
      recording.Write(RecordingLine({at, bytes}));
      ++recording.reads;
      recording.bytes += bytes.size();
    }
    tally.Show(splitter.Add(at, bytes));
  }
  // The run's length is taken before closing and flushing, so the summary's seconds leave those
  // steps out.
  const double end = MonotonicSeconds() - start;
  CloseLinePort(&port);
  // Held bytes that never got their end are shown last.
  tally.Show(splitter.Flush(lastByte));
  if (recording.file != nullptr) {
    recording.Write(RecordingEnd(recording.reads, recording.bytes));
    std::fclose(recording.file);
  }
  WriteStandardOutput(Summary(tally, end));
  return status;
}
