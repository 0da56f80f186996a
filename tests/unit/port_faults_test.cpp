// The port-fault rules every injector parses: what a list is read as, what
// is refused and said, and which faults a call gets.
#include "port_faults.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fail and delay are the actions both CreateFileW and ReadFile accept. Each function's mask is the
// set of actions a rule may name for it, so the cases below refuse "ReadFile 1 deny" and "open 1
// fail=5".
constexpr unsigned Windows = ActionBit(FaultAction::Fail) | ActionBit(FaultAction::Delay);
// The vocabulary handed to ParsePortFaults. A parsed rule's function is an index into this array,
// which Text and FaultsOn then use.
const FaultFunction Functions[] = {
    {"CreateFileW", Windows | ActionBit(FaultAction::Deny)},
    {"ReadFile", Windows | ActionBit(FaultAction::Empty) | ActionBit(FaultAction::Hold) | ActionBit(FaultAction::End)},
    {"open", ActionBit(FaultAction::Delay) | ActionBit(FaultAction::As)},
};
// Indices into Functions, in the order of its rows; a change of that order must change these too.
constexpr size_t CreateFileW = 0, ReadFile = 1;

// Indexed by static_cast<unsigned>(action), so the order must follow the numbering of
// FaultAction's enumerators for Text to print the right name.
const char* const ActionNames[] = {"fail", "delay", "hold", "end", "empty", "deny", "as"};

// The rules back as text, one form for each: "ReadFile 4-* fail=22".
std::string Text(const PortFaults& faults) {
  std::string text;
  for (size_t i = 0; i < faults.count; ++i) {
    const PortFault& r = faults.rules[i];
    text += (i == 0 ? "" : "; ") + std::string(Functions[r.function].name) + " " + std::to_string(r.first) + "-" +
            (r.last == EveryLaterCall ? "*" : std::to_string(r.last)) + (r.step == 1 ? "" : "/" + std::to_string(r.step)) +
            " " +
            ActionNames[static_cast<unsigned>(r.action)];
    // Only fail and delay carry a number and only as carries a path; every other action prints
    // bare.
    if (r.action == FaultAction::Fail || r.action == FaultAction::Delay) text += "=" + std::to_string(r.value);
    if (r.action == FaultAction::As) text += "=" + std::string(r.path);
  }
  return text;
}

// One word per fault a call gets, each after a space, in this fixed order whatever the order of
// the rules. A delayMs of 0 prints nothing, so an empty string means the call is left alone.
std::string Text(const CallFaults& c) {
  std::string text;
  if (c.delayMs != 0) text += " delay=" + std::to_string(c.delayMs);
  if (c.hold) text += " hold";
  if (c.end) text += " end";
  if (c.deny) text += " deny";
  if (c.fail) text += " fail=" + std::to_string(c.error);
  if (c.empty) text += " empty";
  if (c.as != nullptr) text += " as=" + std::string(c.as);
  return text;
}

struct Parsed {
  bool ok;
  std::string text;  // the rules, or the message
};

// On success the text is every rule now in into, including those parsed into it by earlier calls;
// on refusal it is the parser's message, written into the 512-byte buffer.
Parsed Parse(const std::string& text, PortFaults& into) {
  char message[512] = "";
  if (!ParsePortFaults(text.c_str(), Functions, sizeof Functions / sizeof Functions[0], into, message, sizeof message)) {
    return {false, message};
  }
  return {true, Text(into)};
}

// A fresh PortFaults for each text, so cases never see one another's rules.
Parsed Parse(const std::string& text) {
  PortFaults into;
  return Parse(text, into);
}

TEST(PortFaults, ListsInTheVocabularyAreReadRuleByRule) {
  struct Case {
    const char* text;
    const char* rules;
  };
  // Empty and separator-only lists give no rules. Tabs and runs of spaces separate fields, and an
  // as= path keeps every '=' after the first. Calls reach 4294967294 and a delay reaches
  // 4294967295.
  const Case cases[] = {
      {"", ""},
      {" ; ;", ""},
      {"ReadFile 4- fail=22", "ReadFile 4-* fail=22"},
      {"ReadFile 1 fail=995", "ReadFile 1-1 fail=995"},
      {"CreateFileW 1- delay=4000; CreateFileW 1- deny", "CreateFileW 1-* delay=4000; CreateFileW 1-* deny"},
      {"  ReadFile\t2-5   empty ;; open 1 as=/tmp/a=b/com2; ", "ReadFile 2-5 empty; open 1-1 as=/tmp/a=b/com2"},
      {"ReadFile 3-3 hold;ReadFile 7 end", "ReadFile 3-3 hold; ReadFile 7-7 end"},
      {"ReadFile 10-/16 fail=31; ReadFile 2-40/8 delay=5", "ReadFile 10-*/16 fail=31; ReadFile 2-40/8 delay=5"},
      {"CreateFileW 4294967294 delay=4294967295", "CreateFileW 4294967294-4294967294 delay=4294967295"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.text);
    EXPECT_TRUE(p.ok) << c.text << ": " << p.text;
    EXPECT_EQ(p.text, c.rules) << c.text;
  }
}

TEST(PortFaults, RulesOutsideTheVocabularyOrTheInjectorAreRefusedSayingWhy) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each message quotes only the rule that was refused. In the last case the valid first rule is
  // not named.
  const Case cases[] = {
      {"ReadFile 1", "\"ReadFile 1\": expected FUNCTION CALLS ACTION"},
      {"ReadFile 1 fail=5 now", "\"ReadFile 1 fail=5 now\": more than FUNCTION CALLS ACTION"},
      {"WriteFile 1 fail=5", "\"WriteFile 1 fail=5\": no function WriteFile here"},
      {"readfile 1 fail=5", "\"readfile 1 fail=5\": no function readfile here"},
      {"ReadFile 0 hold", "\"ReadFile 0 hold\": calls 0 are not N, N-M or N-, each range with /S or not (from 1)"},
      {"ReadFile 3-2 hold", "\"ReadFile 3-2 hold\": calls 3-2 are not N, N-M or N-, each range with /S or not (from 1)"},
      {"ReadFile 1-2-3 hold", "\"ReadFile 1-2-3 hold\": calls 1-2-3 are not N, N-M or N-, each range with /S or not (from 1)"},
      {"ReadFile 3/2 hold", "\"ReadFile 3/2 hold\": calls 3/2 are not N, N-M or N-, each range with /S or not (from 1)"},
      {"ReadFile 3-/0 hold", "\"ReadFile 3-/0 hold\": calls 3-/0 are not N, N-M or N-, each range with /S or not (from 1)"},
      {"ReadFile 3-9/ hold", "\"ReadFile 3-9/ hold\": calls 3-9/ are not N, N-M or N-, each range with /S or not (from 1)"},
      {"ReadFile -1 hold", "\"ReadFile -1 hold\": calls -1 are not N, N-M or N-, each range with /S or not (from 1)"},
      {"ReadFile 4294967296 hold", "\"ReadFile 4294967296 hold\": calls 4294967296 are not N, N-M or N-, each range with /S or not (from 1)"},
      {"ReadFile 1 shout", "\"ReadFile 1 shout\": no action shout (fail=E, delay=MS, hold, end, empty, deny, as=PATH)"},
      {"ReadFile 1 deny", "\"ReadFile 1 deny\": deny cannot be done to ReadFile here"},
      {"open 1 fail=5", "\"open 1 fail=5\": fail cannot be done to open here"},
      {"ReadFile 1 fail", "\"ReadFile 1 fail\": fail takes a value: fail=..."},
      {"ReadFile 1 hold=3", "\"ReadFile 1 hold=3\": hold takes no value"},
      {"ReadFile 1 fail=0", "\"ReadFile 1 fail=0\": fail=0 is a success, not an error"},
      {"ReadFile 1 delay=1.5", "\"ReadFile 1 delay=1.5\": delay=1.5: not a decimal number below 2^32"},
      {"ReadFile 1 delay=4294967296", "\"ReadFile 1 delay=4294967296\": delay=4294967296: not a decimal number below 2^32"},
      {"open 1 as=", "\"open 1 as=\": as= takes a path of 1 to 255 bytes"},
      {"ReadFile 1 empty; WriteFile 2 hold", "\"WriteFile 2 hold\": no function WriteFile here"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.text);
    EXPECT_FALSE(p.ok) << c.text << " was read as " << p.text;
    EXPECT_EQ(p.text, c.message) << c.text;
  }
  // "/" plus 255 bytes is a path of 256, one over the limit.
  const std::string longPath = "open 1 as=/" + std::string(255, 'p');
  EXPECT_EQ(Parse(longPath).text, "\"" + longPath + "\": as= takes a path of 1 to 255 bytes");
}

// A list refused leaves the rules before it as they were; a list holds 16.
TEST(PortFaults, ARefusedListAddsNothing) {
  PortFaults faults;
  ASSERT_TRUE(Parse("ReadFile 1 hold", faults).ok);
  // The list's first rule is valid, yet the refusal of its second leaves faults holding only the
  // rule from before.
  EXPECT_FALSE(Parse("ReadFile 2 hold; ReadFile 3 fail", faults).ok);
  EXPECT_EQ(Text(faults), "ReadFile 1-1 hold");
  std::string fifteen;
  // 15 more on top of the one already held fill the list to its limit of 16.
  for (int i = 0; i < 15; ++i) fifteen += "ReadFile 2 empty;";
  ASSERT_TRUE(Parse(fifteen, faults).ok);
  EXPECT_EQ(faults.count, 16u);
  const Parsed more = Parse("ReadFile 3 empty", faults);
  EXPECT_FALSE(more.ok);
  // The overflow message quotes no rule, unlike the refusals above.
  EXPECT_EQ(more.text, "more than 16 rules");
  EXPECT_EQ(faults.count, 16u);
}

// Every rule covering a call applies to it, whatever the order of the list.
TEST(PortFaults, ACallGetsEveryRuleThatCoversIt) {
  PortFaults faults;
  ASSERT_TRUE(Parse("ReadFile 2-3 fail=31; ReadFile 3- delay=100; ReadFile 3 delay=50; CreateFileW 2- deny; "
                    "CreateFileW 1- delay=4294967295; CreateFileW 3 delay=7; ReadFile 10-/16 fail=121",
                    faults)
                  .ok);
  struct Case {
    size_t function;
    uint32_t call;
    const char* faults;
  };
  // ReadFile call 3 is covered by "2-3 fail=31", "3- delay=100" and "3 delay=50", so the delays
  // add to 150. Call 26 is 10 + 16, within the stepped range 10, 26, 42 and so on, so it gets
  // fail=121, while 27 does not. For CreateFileW call 3, 4294967295 plus 7 stays 4294967295 rather
  // than wrapping, and "2- deny" adds deny.
  const Case cases[] = {
      {ReadFile, 1, ""},
      {ReadFile, 2, " fail=31"},
      {ReadFile, 3, " delay=150 fail=31"},
      {ReadFile, 4000000, " delay=100"},
      {ReadFile, 26, " delay=100 fail=121"},
      {ReadFile, 27, " delay=100"},
      {CreateFileW, 1, " delay=4294967295"},
      {CreateFileW, 3, " delay=4294967295 deny"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(FaultsOn(faults, c.function, c.call)), c.faults) << Functions[c.function].name << " call " << c.call;
  }
}

}  // namespace
