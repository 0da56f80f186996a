#pragma once
// What the probe needs from the system: loading a library, time, Ctrl-C and
// writing UTF-8 so that it reaches the terminal unchanged. One file per
// platform implements it (probe_platform_win32.cpp, probe_platform_posix.cpp).
#include <cstdio>
#include <string>
#include <vector>

// The probe itself, given its arguments in UTF-8 (the program's name left
// out). Each platform's entry point calls it: on Windows from the UTF-16
// command line, so that any folder's name arrives whole.
int ProbeMain(const std::vector<std::string>& args);

// Every path here is UTF-8; on Windows each file call takes it in UTF-16.
bool FileExists(const std::string& path);
// fopen of a UTF-8 path.
std::FILE* OpenFile(const std::string& path, const char* mode);
// The absolute form of a path, of any length; the path itself when the
// system cannot say.
std::string FullPath(const std::string& path);
// Whether an open file is an ordinary file on disk. On Windows a name such
// as COM2.rec opens the port COM2 itself.
bool IsDiskFile(std::FILE* file);
// Loads the library at path; null with one line in *error that says why,
// in the current language.
void* OpenLibrary(const std::string& path, std::string* error);
void* FindSymbol(void* library, const char* name);
// Unloads a library that OpenLibrary loaded.
void CloseLibrary(void* library);
// The platform's extension of a driver file: ".dll", natively ".so".
const char* DriverExtension();
// Windows: the system's text for an error code, in UTF-8 on one line.
std::string SystemErrorText(unsigned long code);

// Sleeps, returning early once an interrupt has arrived.
void SleepSeconds(double seconds);
// Seconds from a monotonic clock.
double MonotonicSeconds();
// The current time: ISO 8601 in UTC with milliseconds ("2024-05-01T09:30:00.250Z"),
// or the local time of day ("11:30:00.2").
std::string UtcTimestamp();
std::string LocalTimeOfDay();

// Ctrl-C (SIGINT, SIGTERM, or the console's break events) sets a flag
// instead of ending the process, so that output is completed.
void CatchInterrupts();
bool Interrupted();

// Writes UTF-8 text to standard output or standard error as it is.
void WriteStandardOutput(const std::string& utf8);
void WriteStandardError(const std::string& utf8);

// The platform's own examples for the help and the errors.
const char* ExamplePort();    // COM4; a device path natively
const char* ExampleDriver();  // thermcom4.dll; thermcom4.so natively
// Whether the help ends with what only a developer needs (recordings for
// the simulator, the native twins): natively, not in the kit's probe.exe,
// which comes without them.
bool DeveloperHelp();
// What a port name that could not be opened was most likely meant to be
// (COM4 for "COM 4" on Windows, /dev/ttyUSB0 for "ttyUSB0" natively);
// empty when the name was written right.
std::string PortNameMeant(const std::string& given);
// The names of the ordinary files in a folder (given with its separator at
// the end; empty: the current folder), in no particular order.
std::vector<std::string> FilesInFolder(const std::string& folder);
// The folder of the probe's own program, ending in its separator.
std::string ProgramDirectory();
char PathSeparator();

// How many processes share the probe's console window; 0 where there is no
// such thing.
unsigned long ConsoleProcessCount();
// Waits for Enter (or the end of standard input).
void WaitForEnter();
bool StandardOutputIsTerminal();

// How the user's spreadsheet writes numbers and separates a list.
struct NumberFormat {
  std::string listSeparator;
  std::string decimalSign;
};
NumberFormat SystemNumberFormat();
// The local date and time, "2026-05-04 11:30:00" then the decimal sign and
// the milliseconds; with a T between them ("2026-05-04T11:30:00,120") where
// CSV files open in LibreOffice (natively always), which takes only that
// form for a date and time when it opens a CSV file as it comes, where Excel
// takes only the form with a space.
std::string LocalTimestamp(const std::string& decimalSign);
