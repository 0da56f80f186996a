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
  FindListening,            // {1} seconds, {2} the ports
  FindListeningEverywhere,  // {1} seconds
  FindNoPorts,
  FindThermometer,          // the instrument, as a line's {2}
  FindLightMeter,
  FindThermometerDriver,    // the driver of an instrument, as a warning's {4}
  FindLightMeterDriver,
  FindInstrument,           // {1} port, {2} instrument, {3} which file
  FindKitFiles,             // {1} file
  FindKitFilesRenamed,      // {1} the COM1 file, {2} its new name
  FindNoDriverFile,
  FindNativeTwin,           // {1} native file, {2} Windows file
  FindNoNativeTwin,
  FindDamaged,              // {1} damaged frames, {2} frames
  FindSilent,               // {1} port, likewise below
  FindUnfit,
  FindInUse,
  FindAccessDenied,
  FindNoSuchPort,
  FindNotSerial,
  FindCannotOpen,
  FindLineFailed,
  FindNoInstrument,
  // A driver's port, heard before info and watch load the driver: {1} port,
  // {2} driver file
  CheckOtherInstrument,  // {3} the instrument heard, {4} whose driver {2} is, {5} the file to use
  CheckSilent,
  CheckUnfit,
  CheckInUse,
  CheckAccessDenied,
  CheckNoSuchPort,
  CheckCannotOpen,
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
