#pragma once
// Every text of the probe that a teacher can read, by id, in each language.
// One table per language (messages_en.cpp, messages_fr.cpp): a switch over
// every id, so that a missing text is a compiler warning, and a third
// language is one more table. Placeholders are {1}, {2}, ... by position, so
// that a translation can put them in its own order.
#include <initializer_list>
#include <string>

enum class Language { English, French };

enum class MessageId {
  // Command line
  UsageMissingCommand,
  UsageUnknownCommand,  // {1} the command
  // Find (probe find, and probe with no argument)
  // Info and watch
  // Line
};

// The language chosen at start: --lang, else the user's (Windows: the user's
// UI language; elsewhere LC_ALL, LC_MESSAGES, LANG), else English.
void SetLanguage(Language language);
Language CurrentLanguage();
// The user's language as the system gives it; English where it is not one
// of ours.
Language SystemLanguage();
// "fr" or "en" (any case, "fr_FR.UTF-8" and "fr-FR" too); false for others.
bool ParseLanguage(const std::string& name, Language* language);

// The text of id in the current language, UTF-8, placeholders filled.
std::string Text(MessageId id, std::initializer_list<std::string> args = {});

// The tables themselves; Text() picks one.
const char* EnglishText(MessageId id);
const char* FrenchText(MessageId id);
