// The probe's message tables: both languages give every id, with the same
// placeholders, and counted words agree with their count by each language's
// rule.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "messages.h"

namespace {

// The arguments a text uses, as {N} or in a plural choice {N:singular|plural};
// a malformed brace is reported in *fault.
std::set<int> ArgumentsOf(const std::string& text, std::string* fault) {
  std::set<int> used;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '}') {
      *fault = "a '}' outside a placeholder at " + std::to_string(i);
      return used;
    }
    if (text[i] != '{') continue;
    const size_t close = text.find('}', i);
    if (close == std::string::npos || i + 2 >= text.size() || text[i + 1] < '1' || text[i + 1] > '9') {
      *fault = "a '{' that opens no placeholder at " + std::to_string(i);
      return used;
    }
    used.insert(text[i + 1] - '0');
    if (text[i + 2] == ':') {
      const std::string forms = text.substr(i + 3, close - i - 3);
      const size_t bar = forms.find('|');
      if (bar == std::string::npos || bar == 0 || bar + 1 == forms.size() ||
          forms.find_first_of("|{", bar + 1) != std::string::npos || forms.find('{') != std::string::npos) {
        *fault = "a plural choice that is not {N:singular|plural} at " + std::to_string(i);
        return used;
      }
    } else if (close != i + 2) {
      *fault = "a '{' that opens no placeholder at " + std::to_string(i);
      return used;
    }
    i = close;
  }
  return used;
}

std::string Shown(const std::set<int>& arguments) {
  std::string text;
  for (int a : arguments) text += "{" + std::to_string(a) + "}";
  return text;
}

}  // namespace

TEST(MessageTables, BothLanguagesGiveEveryIdWithTheSamePlaceholders) {
  // An id past the last falls out of both switches with an empty text.
  int id = 0;
  for (; *EnglishText(static_cast<MessageId>(id)) != '\0'; ++id) {
    const std::string english = EnglishText(static_cast<MessageId>(id));
    const std::string french = FrenchText(static_cast<MessageId>(id));
    ASSERT_FALSE(french.empty()) << "id " << id << " has no French text; English: " << english;
    std::string englishFault, frenchFault;
    const std::set<int> englishArguments = ArgumentsOf(english, &englishFault);
    const std::set<int> frenchArguments = ArgumentsOf(french, &frenchFault);
    EXPECT_EQ(englishFault, "") << "id " << id << ", English: " << english;
    EXPECT_EQ(frenchFault, "") << "id " << id << ", French: " << french;
    EXPECT_EQ(Shown(englishArguments), Shown(frenchArguments))
        << "id " << id << " uses other placeholders in each language\n  English: " << english
        << "\n  French:  " << french;
  }
  EXPECT_GT(id, static_cast<int>(MessageId::SystemErrorNumber)) << "the walk stopped at an id with no English text";
  EXPECT_EQ(*FrenchText(static_cast<MessageId>(id)), '\0') << "French has a text for id " << id << ", English none";
}

// English: one takes the singular; French: zero and one.
TEST(MessageTables, CountedWordsAgreeWithTheirCount) {
  struct Case {
    Language language;
    MessageId id;
    std::vector<std::string> args;
    const char* expected;
  };
  using L = Language;
  using M = MessageId;
  const Case cases[] = {
      // 0, 1 and 2 of each counted word: all messages, whole ones, unfit ones.
      {L::English, M::LineSummaryNoRate, {"0", "5.0", "0", "3", "0"},
       "0 messages in 5.0 s, 0 whole; no rate below 3 whole messages; 0 fit neither instrument"},
      {L::English, M::LineSummaryNoRate, {"1", "5.0", "1", "3", "1"},
       "1 message in 5.0 s, 1 whole; no rate below 3 whole messages; 1 fits neither instrument"},
      {L::English, M::LineSummaryNoRate, {"2", "5.0", "2", "3", "2"},
       "2 messages in 5.0 s, 2 whole; no rate below 3 whole messages; 2 fit neither instrument"},
      {L::English, M::LineSummaryRate, {"21", "5.0", "20", "4.5", "4.22", "1"},
       "21 messages in 5.0 s, 20 whole; from the first whole message to the last, 4.5 s: 4.22 per second (an "
       "instrument sends about 2); 1 fits neither instrument"},
      {L::French, M::LineSummaryNoRate, {"0", "5,0", "0", "3", "0"},
       "0 message reçu en 5,0 s, dont 0 complet ; cadence non calculée (il faut au moins 3 messages complets) ; "
       "messages ne correspondant à aucun des deux appareils : 0"},
      {L::French, M::LineSummaryNoRate, {"1", "5,0", "1", "3", "1"},
       "1 message reçu en 5,0 s, dont 1 complet ; cadence non calculée (il faut au moins 3 messages complets) ; "
       "messages ne correspondant à aucun des deux appareils : 1"},
      {L::French, M::LineSummaryNoRate, {"2", "5,0", "2", "3", "2"},
       "2 messages reçus en 5,0 s, dont 2 complets ; cadence non calculée (il faut au moins 3 messages complets) ; "
       "messages ne correspondant à aucun des deux appareils : 2"},
      // French takes the singular below 2, decimals too: 0,9 message.
      {L::French, M::LineSummaryRate, {"3", "5,0", "3", "2,2", "0,91", "0"},
       "3 messages reçus en 5,0 s, dont 3 complets ; 2,2 s entre le premier et le dernier message complet, soit "
       "0,91 message par seconde (un appareil en envoie environ 2) ; messages ne correspondant à aucun des deux "
       "appareils : 0"},
      {L::French, M::LineSummaryRate, {"21", "5,0", "20", "4,5", "4,22", "10"},
       "21 messages reçus en 5,0 s, dont 20 complets ; 4,5 s entre le premier et le dernier message complet, soit "
       "4,22 messages par seconde (un appareil en envoie environ 2) ; messages ne correspondant à aucun des deux "
       "appareils : 10"},
      {L::English, M::FindDamaged, {"0", "0"}, " (0 of 0 readings garbled: check the cable)"},
      {L::English, M::FindDamaged, {"1", "1"}, " (1 of 1 reading garbled: check the cable)"},
      {L::English, M::FindDamaged, {"2", "2"}, " (2 of 2 readings garbled: check the cable)"},
      {L::French, M::FindDamaged, {"0", "0"}, " (0 message illisible sur 0 : vérifiez le câble)"},
      {L::French, M::FindDamaged, {"1", "6"}, " (1 message illisible sur 6 : vérifiez le câble)"},
      {L::French, M::FindDamaged, {"2", "6"}, " (2 messages illisibles sur 6 : vérifiez le câble)"},
      {L::English, M::LoadNotADriver, {"x.dll", "0", ""},
       "x.dll: not a driver for these instruments: 0 of the 58 functions a driver has are missing: "},
      {L::English, M::LoadNotADriver, {"x.dll", "1", "ea"},
       "x.dll: not a driver for these instruments: 1 of the 58 functions a driver has is missing: ea"},
      {L::English, M::LoadNotADriver, {"x.dll", "2", "ea, ead"},
       "x.dll: not a driver for these instruments: 2 of the 58 functions a driver has are missing: ea, ead"},
      {L::French, M::LoadNotADriver, {"x.dll", "0", ""},
       "x.dll n'est pas un pilote de ces appareils : il lui manque 0 des 58 fonctions d'un pilote : "},
      {L::French, M::LoadNotADriver, {"x.dll", "1", "ea"},
       "x.dll n'est pas un pilote de ces appareils : il lui manque 1 des 58 fonctions d'un pilote : ea"},
      {L::French, M::LoadNotADriver, {"x.dll", "2", "ea, ead"},
       "x.dll n'est pas un pilote de ces appareils : il lui manque 2 des 58 fonctions d'un pilote : ea, ead"},
  };
  for (const Case& c : cases) {
    SetLanguage(c.language);
    std::vector<std::string> a = c.args;
    a.resize(6);
    EXPECT_EQ(Text(c.id, {a[0], a[1], a[2], a[3], a[4], a[5]}), c.expected);
  }
  SetLanguage(Language::English);
}

// A list takes "and" ("et") before its last item, commas before the others.
TEST(MessageTables, ListsTakeAndBeforeTheirLastItem) {
  const struct {
    Language language;
    std::vector<std::string> items;
    const char* expected;
  } cases[] = {
      {Language::English, {}, ""},
      {Language::English, {"COM3"}, "COM3"},
      {Language::English, {"thermcom12.dll", "luxcom3.dll"}, "thermcom12.dll and luxcom3.dll"},
      {Language::English, {"COM3", "COM4", "COM12"}, "COM3, COM4 and COM12"},
      {Language::French, {"thermcom12.dll", "luxcom3.dll"}, "thermcom12.dll et luxcom3.dll"},
      {Language::French, {"COM3", "COM4", "COM12"}, "COM3, COM4 et COM12"},
  };
  for (const auto& c : cases) {
    SetLanguage(c.language);
    EXPECT_EQ(ListText(c.items), c.expected);
  }
  SetLanguage(Language::English);
}
