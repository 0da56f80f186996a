#pragma once
// Every text of the probe that a teacher can read, by id, in each language.
// One table per language (messages_en.cpp, messages_fr.cpp): a switch over
// every id, so that a missing text is a compiler warning, and a third
// language is one more table. Placeholders are {1}, {2}, ... by position, so
// that a translation can put them in its own order. A word that agrees with
// a count is written {N:singular|plural}: the form is chosen by argument N
// and the language's rule (English: singular for 1; French: below 2, so
// 0, 1 and 0,9 too), e.g. "{1} {1:message|messages}".
#include <initializer_list>
#include <string>
#include <vector>

enum class Language { English, French };

enum class MessageId {
  // Command line
  HelpForTeachers,       // {1} an example port, {2} an example driver file
  HelpForDevelopers,     // {1} an example port, {2} an example driver file
  UsageUnknownCommand,   // {1} the command
  UsageUnknownOption,    // {1} the option
  UsageNeedsValue,       // {1} the option
  UsageWatchOnly,        // {1} the option
  UsageLineOnly,         // {1} the option
  UsageFindAndLineOnly,  // {1} the option
  UsageWatchAndLineOnly, // {1} the option
  UsageInfoAndWatchOnly, // {1} the option
  UsageCsvOnly,          // {1} the option
  UsageExpectedSeconds,  // {1} the option, {2} what was given
  UsageExpectedCount,    // {1} what was given
  UsageUnknownLanguage,  // {1} what was given
  UsageLineOnePort,      // {1} an example port
  UsageMissingDriver,    // {1} the command, {2} an example driver file
  HintDriverGivenToLine, // {1} the file
  HintPortGivenToDriverCommand,  // {1} the command, {2} the port
  HintDriverAsCommand,   // {1} the file
  HintPortAsCommand,     // {1} the port
  PressEnterToClose,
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
  // The renamed copy already in the kit's halves beside the probe: in both,
  // in x86 only, in x64 only; {1} the COM1 file, {2} the copy's name
  FindKitFilesCopied,
  FindKitFilesCopiedX86,
  FindKitFilesCopiedX64,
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
  // The driver that finds its port (thermcom.dll): under the line of the one
  // instrument of its kind, or why not
  FindFindingFile,          // {1} which file
  FindThermometers,         // the instruments, plural, as {1} below
  FindLightMeters,
  FindFindingTwoOfAKind,    // {1} the instruments, {2} their ports, {3} the file that finds its port
  FindFindingOtherDevice,   // {1} the ports of bytes of neither, {2} the files that find their port, {3} how many files
  // A driver's port, heard before info and watch load the driver: {1} port,
  // {2} driver file
  CheckOtherInstrument,  // {3} the instrument heard, {4} whose driver {2} is, {5} the file to use
  CheckUnfit,
  CheckInUse,
  CheckAccessDenied,
  CheckNoSuchPort,
  CheckCannotOpen,          // {3} the system's reason
  // Info and watch
  LoadNoSuchFile,             // {1} the file
  LoadNoSuchFileButThere,     // {1} the file, {2} where one is
  LoadNoSuchFileNearName,     // {1} the file, {2} the file of the name meant, which is there
  LoadNotLoadable,            // {1} the file, {2} the system's reason
  LoadOnlyThirtyTwoBit,       // {1} the file: a 64-bit one, which a 32-bit probe cannot load (error 193)
  LoadOnlySixtyFourBit,       // {1} the file: a 32-bit one, which a 64-bit probe cannot load (error 193)
  LoadNotWindowsLibrary,      // {1} the file: no Windows program or library at all (error 193)
  LoadNotADriver,             // {1} the file, {2} how many, {3} their names
  InfoDriver,
  InfoTitle,
  InfoDescription,
  InfoInputs,
  InfoNoNameYet,
  InfoNoInput,
  NothingArrived,             // {1} seconds
  NothingArrivedFinding,      // {1} seconds, {2} the drivers that find their port, {3} how many
  WatchNoInput,
  WatchTimeColumn,
  CannotWrite,                // {1} the file
  NotADiskFile,               // {1} the file
  // Line
  LineListening,              // {1} the port
  LineSilence,                // {1} seconds
  FrameThermometer,           // {1} the thermometer's reading
  FrameLightMeter,            // {1} the light meter's reading
  FrameNeither,
  FrameNeitherReadings,       // {1} the thermometer's reading, {2} the light meter's
  FrameNoEnd,
  FrameTooShort,
  PortNoSuchPort,             // {1} the port
  PortInUse,                  // {1} the port, {2} the system's message
  PortAccessDenied,           // {1} the port, {2} the system's message
  PortAccessDeniedOrInUse,    // {1} the port, {2} the system's message
  PortNotSerial,              // {1} the port, {2} the system's message, {3} an example port
  PortCannotOpen,             // {1} the port, {2} the system's message
  PortCannotSet,              // {1} the port, {2} the system's message
  PortHungUp,                 // {1} the port, {2} the system's message
  PortFailed,                 // {1} the port, {2} the system's message
  PortDidYouMean,             // {1} the port meant
  SystemErrorNumber,          // {1} the system's error number
  // Watch: an --output file already there, and readings that stay put
  UsageAppendOrReplace,
  UsageOutputOnly,            // {1} the option
  OutputExists,               // {1} the file
  OutputOtherColumns,         // {1} the file, {2} the column's number, {3} its name there, {4} here,
                              // {5} OutputHolds or nothing, {6} a file name to give instead
  OutputOtherTimes,           // {1} the file, {2} a time there, {3} a time here, {4} OutputHolds or
                              // nothing, {5} a file name to give instead
  WatchReadingsStill,         // {1} the driver file, {2} seconds: a thermometer's
  WatchLightStill,            // {1} the driver file, {2} seconds: a light meter's
  WatchReadingsMoving,        // {1} the driver file
  // Watch: a recording started before the instrument speaks, a unit that
  // changes, a port that goes while another appears
  OutputHolds,                // {1} rows, {2} the first row's time, {3} the last row's
  WatchAppendWaiting,         // {1} the file, {2} the driver files not heard yet
  WatchSilentAtStart,         // {1} the driver file, {2} seconds
  WatchNothingYet,            // {1} the driver file, {2} seconds
  WatchFirstReadings,         // {1} the driver file
  WatchUnitChanged,           // {1} the driver file, {2} the input's name now, {3} before
  WatchUnitChangedNewFile,    // {1} .. {3} as above, {4} the file so far, {5} the file from now on
  WatchPortGone,              // {1} the driver's port, {2} the port that appeared, {3} the driver file,
                              // {4} the driver file for {2}
  WatchPortStillMissing,      // {1} .. {4} as above
  // Watch: a file that cannot be written while recording (a full disk)
  WatchCannotStart,           // {1} the file
  WatchCannotWrite,           // {1} the file
  WatchWritingAgain,          // {1} the file, {2} the rows lost so far
  WatchHeaderNotWritten,      // {1} the file
  WatchHeaderHeld,            // {1} the file
  WatchReadingsLost,          // {1} the rows lost
  // Names near a driver's or a port's
  NameMissOpensBuiltPort,     // {1} the file, {2} the port it opens, {3} the port meant, {4} the name that opens it
  NameMissOpensOtherPort,     // {1} the file, {2} the port meant, {3} the name that opens it
  NameMissExtensionHidden,    // added to the two above; {1} the name meant without its extension
  HintPortMeantAsCommand,     // {1} what was typed, {2} the port meant
  // Ports that do not answer or go away; the summary of line
  FindLate,                   // {1} the port
  CheckLate,                  // {1} the port, {2} driver file, {3} seconds
  PortGone,                   // {1} the port, {2} the system's message
  LineSummaryRate,            // {1} messages, {2} seconds, {3} whole ones, {4} the span, {5} per second, {6} unfit
  LineSummaryNoRate,          // {1} messages, {2} seconds, {3} whole ones, {4} how many a rate needs, {5} unfit
  // Slips: a misspelt command, a driver beside the probe, a copy named as its original
  UsageCommandMeant,          // {1} what was typed, {2} the command meant
  DriverBesideProbe,          // {1} the file named, {2} the one beside probe.exe that is used
  NameCopyOpensBuiltPort,     // {1} the file, {2} the port it opens, {3} a driver's name, {4} the port that name opens
  NameCopyForHeardPort,       // {1} the file, {2} the port it opens, {3} the name to give, {4} its port, {5} the instrument there
  NameMissNameTaken,          // {1} the file, {2} the port meant, {3} the name that opens it
  NameCopyNotNeeded,          // {1} the file, {2} the port it opens, {3} the drivers beside it of the instruments found
  // A list's last two items: "{1} and {2}", what comes before them joined by commas
  ListLast,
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

// A line of the probe on standard error: "probe: text" ("probe : text" in
// French), with its line end.
std::string ProbeLine(const std::string& text);

// The items as a list in words: "COM3, COM4 and COM12" ("COM3, COM4 et
// COM12" in French).
std::string ListText(const std::vector<std::string>& items);

// A number written with a point ("12.5") as the current language writes it
// on screen ("12,5" in French).
std::string LocalDecimal(const std::string& number);

// A number printed with format ("%g", "%8.3f") and written so.
std::string LocalNumber(const char* format, double value);

// A number of seconds in a message: "2.5", "30" ("2,5" in French).
std::string SecondsText(double seconds);

// The tables themselves; Text() picks one.
const char* EnglishText(MessageId id);
const char* FrenchText(MessageId id);
