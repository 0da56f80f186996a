// The summary of probe line: which messages count as whole, the rate over
// the span between the first and the last whole one, and none below three.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line/message_rate.h"
#include "messages.h"

namespace {

const std::string Whole = "412011009860012\r";  // a thermometer's message
const std::string Tail = "09860012\r";          // the end of one, cut by the open
const std::string RunOn(70, '7');               // bytes without a carriage return

// One read: nothing (the line quiet), or bytes cut into messages.
struct Read {
  double seconds;
  std::string bytes;
};

std::string Summary(const std::vector<Read>& reads, double listened) {
  WholeMessages whole;
  FrameSplitter splitter;
  long messages = 0;
  for (const Read& read : reads) {
    if (read.bytes.empty()) whole.Quiet(splitter.Holding());
    for (const LineFrame& frame : splitter.Add(read.seconds, read.bytes)) {
      ++messages;
      whole.Add(frame);
    }
  }
  return RateSummary(messages, listened, whole, 0);
}

TEST(MessageRate, CountsOnlyWholeMessagesAndSaysTheSpanOfTheRate) {
  SetLanguage(Language::English);
  struct Case {
    const char* what;
    std::vector<Read> reads;
    double listened;
    std::string expected;
  };
  const Case cases[] = {
      {"the first message cut by the open",
       {{0.05, Tail}, {0.5, Whole}, {1.0, Whole}, {1.5, Whole}},
       1.6,
       "4 messages in 1.6 s, 3 whole; from the first whole message to the last, 1.0 s: "
       "2.00 per second (an instrument sends about 2); 0 fit neither instrument"},
      {"a whole message in the first read, the line's state before it unknown",
       {{0.05, Whole}, {0.5, Whole}},
       0.6,
       "2 messages in 0.6 s, 2 whole; no rate below 3 whole messages; 0 fit neither instrument"},
      {"the line quiet when the port opened",
       {{0.1, ""}, {0.5, Whole}, {1.0, Whole}, {1.5, Whole}},
       1.6,
       "3 messages in 1.6 s, 3 whole; from the first whole message to the last, 1.0 s: "
       "2.00 per second (an instrument sends about 2); 0 fit neither instrument"},
      {"a stop at the second message (--count 1 after a cut one)",
       {{0.05, Tail}, {0.1, Whole}},
       0.1,
       "2 messages in 0.1 s, 1 whole; no rate below 3 whole messages; 0 fit neither instrument"},
      {"two whole messages",
       {{0.1, ""}, {0.5, Whole}, {1.0, Whole}},
       1.1,
       "2 messages in 1.1 s, 2 whole; no rate below 3 whole messages; 0 fit neither instrument"},
      {"a message after bytes that ran on without an end",
       {{0.1, ""}, {0.5, Whole}, {1.0, RunOn + Whole}, {1.5, Whole}, {2.0, Whole}},
       2.1,
       "5 messages in 2.1 s, 3 whole; from the first whole message to the last, 1.5 s: "
       "1.33 per second (an instrument sends about 2); 0 fit neither instrument"},
      {"a quiet read while a message is under way",
       {{0.05, Tail}, {0.1, "4120110"}, {0.2, ""}, {0.3, "09860012\r"}, {0.5, Whole}, {1.0, Whole}},
       1.1,
       "4 messages in 1.1 s, 3 whole; from the first whole message to the last, 0.7 s: "
       "2.86 per second (an instrument sends about 2); 0 fit neither instrument"},
  };
  for (const Case& c : cases) EXPECT_EQ(Summary(c.reads, c.listened), c.expected) << c.what;
}

TEST(MessageRate, WritesFiguresAsTheLanguageDoes) {
  SetLanguage(Language::French);
  EXPECT_EQ(Summary({{0.1, ""}, {0.5, Whole}, {1.0, Whole}, {1.75, Whole}}, 2.25),
            "3 messages reçus en 2,2 s, dont 3 complets ; 1,2 s entre le premier et le dernier message complet, "
            "soit 1,60 message par seconde (un appareil en envoie environ 2) ; messages ne correspondant à aucun "
            "des deux appareils : 0");
  SetLanguage(Language::English);
}

}  // namespace
