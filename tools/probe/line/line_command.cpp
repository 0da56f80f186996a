/*
 * Listens on one serial port without a driver, prints each frame as it is cut, optionally records
 * every read, and ends with a rate summary. The loop reads in paced tenths of a second. Bytes go
 * to the splitter, and the frames it returns are counted and printed by Tally. Empty reads release
 * held bytes after a second of quiet and announce a five-second silence once. The run ends on
 * Ctrl-C, the time limit, the frame count or a port failure. After that the port is closed, held
 * bytes are flushed, and the recording gets its totals.
 */
#include "line/line_command.h"

#include <cstdio>

#include "line/line_frames.h"
#include "line/line_port.h"
#include "line/message_rate.h"
#include "line_recording.h"
#include "messages.h"
#include "probe_platform.h"
#include "project_version.h"

namespace {

// After this long without a byte, bytes held without a carriage return are
// shown: no more of their frame is coming.
constexpr double QuietSeconds = 1.0;
// A silence this long is worth a word: the instruments send twice a second.
constexpr double SilenceSeconds = 5.0;

// The reads and bytes counts cover non-empty reads only; they go into the recording's closing
// line.
struct Recording {
  std::FILE* file = nullptr;
  size_t reads = 0;
  size_t bytes = 0;
  void Write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file);
    // Flushing after every write hands each read to the system as soon as it is written, even if
    // the run ends abruptly.
    std::fflush(file);
  }
};

struct Tally {
  long frames = 0;
  long unfit = 0;
  WholeMessages whole;
  void Show(const std::vector<LineFrame>& frames) {
    for (const LineFrame& frame : frames) {
      // this->frames names the counter, which the parameter of the same name hides.
      ++this->frames;
      if (KindOf(frame.bytes) == FrameKind::Neither) ++unfit;
      whole.Add(frame);
      WriteStandardOutput(DescribeFrame(frame) + "\n");
    }
  }
};

}  // namespace

int RunLine(const LineOptions& options) {
  LinePort port;
  std::string error;
  if (!OpenLinePort(options.port, &port, &error)) {
    const std::string meant = PortNameMeant(options.port);
    // When PortNameMeant suggests a name, the hint is appended to the open error.
    if (!meant.empty()) error += Text(MessageId::PortDidYouMean, {meant});
    WriteStandardError(ProbeLine(error));
    return 1;
  }
  Recording recording;
  if (!options.record.empty()) {
    recording.file = OpenFile(options.record, "wb");
    // A path that opens but is not a disk file is closed and refused with its own message; a path
    // that fails to open gets the cannot-write one.
    if (recording.file == nullptr || !IsDiskFile(recording.file)) {
      if (recording.file != nullptr) std::fclose(recording.file);
      // The port is closed before returning 2, so nothing stays open.
      CloseLinePort(&port);
      WriteStandardError(ProbeLine(
          Text(recording.file != nullptr ? MessageId::NotADiskFile : MessageId::CannotWrite, {options.record})));
      return 2;
    }
    recording.Write(RecordingStart(std::string("probe ") + PROJECT_VERSION_TEXT + ", line " + options.port +
                                   ", 9600 8N1, from " + UtcTimestamp()));
  }
  WriteStandardOutput(Text(MessageId::LineListening, {options.port}) + "\n");

  FrameSplitter splitter;
  Tally tally;
  int status = 0;
  const double start = MonotonicSeconds();
  // lastByte starts at 0, so the silence notice can come five seconds after start even if nothing
  // ever arrived.
  double lastByte = 0;
  bool silenceSaid = false;
  for (;;) {
    const double now = MonotonicSeconds() - start;
    // The count compares every frame shown, cut and unfit ones included, not only whole ones.
    if (Interrupted() || (options.seconds > 0 && now >= options.seconds) ||
        (options.count > 0 && tally.frames >= options.count)) {
      break;
    }
    std::string bytes;
    // The paced read takes about 0.1 s even when empty, so this loop does not spin.
    if (!ReadLinePortPaced(&port, &bytes, &error)) {
      WriteStandardError(ProbeLine(error));
      // Breaking rather than returning still closes the port, shows held bytes and finishes the
      // recording.
      status = 1;
      break;
    }
    const double at = MonotonicSeconds() - start;
    if (bytes.empty()) {
      tally.whole.Quiet(splitter.Holding());
      // Held bytes are stamped with the time their last byte came. Example: last byte at 3.2 s and
      // an empty read at 4.25 s give 1.05 ≥ 1.0, so they are shown at 3.200.
      if (splitter.Holding() && at - lastByte >= QuietSeconds) tally.Show(splitter.Flush(lastByte));
      // Any byte clears silenceSaid, so each silence of five seconds or more is announced once.
      if (!silenceSaid && at - lastByte >= SilenceSeconds) {
        silenceSaid = true;
        const std::string silence = Text(MessageId::LineSilence, {SecondsText(SilenceSeconds)});
        WriteStandardOutput(LocalNumber("%8.3f", at) + "  " + silence + "\n");
      }
      continue;
    }
    silenceSaid = false;
    lastByte = at;
    if (recording.file != nullptr) {
      // The recording keeps each read as it came, with its time since start, before any splitting.
      recording.Write(RecordingLine({at, bytes}));
      ++recording.reads;
      recording.bytes += bytes.size();
    }
    tally.Show(splitter.Add(at, bytes));
  }
  // The listening time is taken before closing, so it does not include the close.
  const double end = MonotonicSeconds() - start;
  CloseLinePort(&port);
  // Bytes still held without a carriage return are shown here, stamped with the last byte's time
  // (0 when none came).
  tally.Show(splitter.Flush(lastByte));
  if (recording.file != nullptr) {
    recording.Write(RecordingEnd(recording.reads, recording.bytes));
    std::fclose(recording.file);
  }
  // The summary is printed after a port failure too.
  WriteStandardOutput(RateSummary(tally.frames, end, tally.whole, tally.unfit) + "\n");
  return status;
}
