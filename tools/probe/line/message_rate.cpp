/*
 * Counts whole messages with the times of the first and last, and writes the summary, with a rate
 * only when there are enough. Quiet and Add share startSeen_: a quiet read with nothing held, or a
 * frame ending in the terminator, marks the next message's start as seen.
 */
#include "line/message_rate.h"


#include "frame_reception.h"
#include "messages.h"

namespace {

// Below three whole messages no rate is given.
constexpr long RateMessagesMin = 3;

}  // namespace

void WholeMessages::Add(const LineFrame& frame) {
  const bool ended = !frame.bytes.empty() && static_cast<unsigned char>(frame.bytes.back()) == FrameTerminator;
  // A frame of either instrument is whole wherever it started: a cut one is shorter.
  if (ended && (startSeen_ || KindOf(frame.bytes) != FrameKind::Neither)) {
    // Post-increment: first_ is set only by the first whole message.
    if (count_++ == 0) first_ = frame.seconds;
    last_ = frame.seconds;
  }
  // A frame without its terminator clears startSeen_, so the next frame counts only if it is
  // recognized.
  startSeen_ = ended;
}

std::string RateSummary(long messages, double seconds, const WholeMessages& whole, long unfit) {
  const std::string all = std::to_string(messages), listened = LocalNumber("%.1f", seconds),
                    wholes = std::to_string(whole.Count()), unfits = std::to_string(unfit);
  const double span = whole.Last() - whole.First();
  // A span of zero, when every whole message came in one read, also gives no rate.
  if (whole.Count() < RateMessagesMin || span <= 0) {
    return Text(MessageId::LineSummaryNoRate, {all, listened, wholes, std::to_string(RateMessagesMin), unfits});
  }
  // Example: five whole messages from 1.0 s to 3.0 s give 4 intervals over 2.0 s, so 2.00 per
  // second.
  const std::string rate = LocalNumber("%.2f", (whole.Count() - 1) / span);
  return Text(MessageId::LineSummaryRate, {all, listened, wholes, LocalNumber("%.1f", span), rate, unfits});
}
