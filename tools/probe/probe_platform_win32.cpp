// The probe's system calls on Windows.
#include <windows.h>

#include <io.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "drivers/driver_files.h"
#include "messages.h"
#include "port_names.h"
#include "probe_platform.h"
#include "wide_text_win32.h"

namespace {

volatile LONG InterruptFlag = 0;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    InterlockedExchange(&InterruptFlag, 1);
    return TRUE;
  }
  return FALSE;
}

// A console converts what it is given from its output code page, which is
// seldom UTF-8 (and under Wine then re-encodes for the Unix terminal), so a
// console gets UTF-16 through WriteConsoleW. Pipes and files get the UTF-8
// bytes unchanged: no code page and no CR before each LF.
void WriteHandle(DWORD which, const std::string& utf8) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || utf8.empty()) return;
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Widen(utf8);
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  size_t done = 0;
  while (done < utf8.size()) {
    if (!WriteFile(handle, utf8.data() + done, static_cast<DWORD>(utf8.size() - done), &written, nullptr) ||
        written == 0) {
      return;
    }
    done += written;
  }
}

// A Windows executable's first two bytes; a DLL that has them but does not
// load is most likely built for the other word size.
bool StartsWithMz(const std::string& path) {
  char start[2] = {};
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) return false;
  const bool mz = std::fread(start, 1, 2, file) == 2 && start[0] == 'M' && start[1] == 'Z';
  std::fclose(file);
  return mz;
}

}  // namespace

std::string SystemErrorText(unsigned long code) {
  // Wide, so that a French system's accents reach the console as they are.
  wchar_t wide[512] = L"";
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      wide, 512, nullptr);
  char utf8[1536] = "";
  const int bytes = length > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), utf8, sizeof utf8,
                                                     nullptr, nullptr)
                               : 0;
  std::string text(utf8, static_cast<size_t>(bytes > 0 ? bytes : 0));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? Text(MessageId::SystemErrorNumber, {std::to_string(code)}) : text;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsDiskFile(std::FILE* file) {
  return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) == FILE_TYPE_DISK;
}

void* OpenLibrary(const std::string& path, std::string* error) {
  // No dialog box for a library that cannot be loaded: the caller says why.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The full path, so that the file named is the one loaded rather than one
  // found on the search path.
  HMODULE library = LoadLibraryW(Widen(FullPath(path)).c_str());
  if (library == nullptr) {
    const DWORD code = GetLastError();
    // Windows' own words for 193 name the file again and blame a program.
    if (code == ERROR_BAD_EXE_FORMAT) {
      const MessageId wordSize = sizeof(void*) == 4 ? MessageId::LoadOnlyThirtyTwoBit : MessageId::LoadOnlySixtyFourBit;
      *error = Text(StartsWithMz(path) ? wordSize : MessageId::LoadNotWindowsLibrary, {path});
      return nullptr;
    }
    std::string reason = SystemErrorText(code);
    const size_t insert = reason.find("%1");
    if (insert != std::string::npos) reason.replace(insert, 2, FileName(path));
    *error = Text(MessageId::LoadNotLoadable,
                  {path, reason + " (" + Text(MessageId::SystemErrorNumber, {std::to_string(code)}) + ")"});
  }
  return reinterpret_cast<void*>(library);
}

void* FindSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}
void CloseLibrary(void* library) { FreeLibrary(reinterpret_cast<HMODULE>(library)); }

void SleepSeconds(double seconds) {
  const double end = MonotonicSeconds() + seconds;
  for (double left = seconds; left > 0 && !Interrupted(); left = end - MonotonicSeconds()) {
    Sleep(static_cast<DWORD>((left < 0.05 ? left : 0.05) * 1000) + 1);
  }
}

double MonotonicSeconds() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::string UtcTimestamp() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  char text[40];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond, now.wMilliseconds);
  return text;
}

std::string LocalTimeOfDay() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[24];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u.%u", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 100u);
  return text;
}

void CatchInterrupts() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool Interrupted() { return InterlockedCompareExchange(&InterruptFlag, 0, 0) != 0; }

void WriteStandardOutput(const std::string& utf8) { WriteHandle(STD_OUTPUT_HANDLE, utf8); }
void WriteStandardError(const std::string& utf8) { WriteHandle(STD_ERROR_HANDLE, utf8); }

Language SystemLanguage() {
  // The language of the user's Windows menus and dialogs.
  const LANGID language = GetUserDefaultUILanguage();
  return PRIMARYLANGID(language) == LANG_FRENCH ? Language::French : Language::English;
}

const char* ExamplePort() { return "COM4"; }
const char* DriverExtension() { return ".dll"; }
const char* ExampleDriver() { return "thermcom4.dll"; }
bool DeveloperHelp() { return false; }

std::string PortNameMeant(const std::string& given) {
  const std::string meant = ComPortMeant(given);
  // COM4, com4, COM4: and \\.\COM4 all name COM4 already.
  std::string written;
  for (char c : given) written += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (written.rfind("\\\\.\\", 0) == 0) written = written.substr(4);
  if (!written.empty() && written.back() == ':') written.pop_back();
  return meant == written ? "" : meant;
}

std::string ProgramDirectory() {
  // The buffer grows until the whole path fits: it may be longer than MAX_PATH.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::string program = Narrow(path);
  return program.substr(0, program.find_last_of("\\/") + 1);
}

std::string FullPath(const std::string& path) {
  const std::wstring given = Widen(path);
  const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(given.c_str(), size, &full[0], nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return Narrow(full);
}

std::vector<std::string> FilesInFolder(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Widen(folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(Narrow(found.cFileName, wcslen(found.cFileName)));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(Widen(path).c_str(), Widen(mode).c_str());
}

char PathSeparator() { return '\\'; }

unsigned long ConsoleProcessCount() {
  // Under Wine a Unix shell that started the probe is no Windows process:
  // the probe counts alone in every console, so the count tells nothing.
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr) return 0;
  DWORD processes[4];
  return GetConsoleProcessList(processes, 4);
}

void WaitForEnter() {
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

namespace {

std::string LocaleText(LCTYPE type, const char* otherwise) {
  wchar_t wide[16] = L"";
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, wide, 16);
  if (length <= 1) return otherwise;
  char utf8[64];
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length - 1, utf8, sizeof utf8, nullptr, nullptr);
  return bytes > 0 ? std::string(utf8, static_cast<size_t>(bytes)) : otherwise;
}

}  // namespace

NumberFormat SystemNumberFormat() {
  // What the user's Regional settings give Excel and the other spreadsheets.
  return {LocaleText(LOCALE_SLIST, ","), LocaleText(LOCALE_SDECIMAL, ".")};
}

namespace {

// Whether the program that opens a CSV file on a double-click is LibreOffice
// (scalc.exe or soffice.exe, from LibreOffice or a build of it).
// shlwapi is loaded only for this, so that probe.exe imports nothing beyond
// KERNEL32, msvcrt and ADVAPI32.
bool CsvOpensInLibreOffice() {
  using AssocQuery = long(WINAPI*)(DWORD, int, const wchar_t*, const wchar_t*, wchar_t*, DWORD*);
  constexpr DWORD NoTruncate = 0x20;  // ASSOCF_NOTRUNCATE
  constexpr int Executable = 2;       // ASSOCSTR_EXECUTABLE
  const HMODULE shlwapi = LoadLibraryW(L"shlwapi.dll");
  if (shlwapi == nullptr) return false;
  const auto query = reinterpret_cast<AssocQuery>(reinterpret_cast<void*>(GetProcAddress(shlwapi, "AssocQueryStringW")));
  wchar_t program[MAX_PATH];
  DWORD size = MAX_PATH;
  const bool found = query != nullptr && query(NoTruncate, Executable, L".csv", nullptr, program, &size) == S_OK;
  FreeLibrary(shlwapi);
  if (!found) return false;
  std::string name = FileName(Narrow(program, wcslen(program)));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "scalc.exe" || name == "soffice.exe" || name == "soffice.bin";
}

}  // namespace

std::string LocalTimestamp(const std::string& decimalSign) {
  static const char between = CsvOpensInLibreOffice() ? 'T' : ' ';
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u%c%02u:%02u:%02u%s%03u", now.wYear, now.wMonth, now.wDay, between,
                now.wHour, now.wMinute, now.wSecond, decimalSign.c_str(), now.wMilliseconds);
  return text;
}

// The command line in UTF-16 (linked with -municode): the ANSI one loses
// every character of a folder's name that its code page lacks.
extern "C" int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i], wcslen(argv[i])));
  return ProbeMain(args);
}
