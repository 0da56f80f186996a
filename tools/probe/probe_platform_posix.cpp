// The probe's system calls on Linux: dlopen for the native twins.
#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "messages.h"
#include "port_names.h"
#include "probe_platform.h"

namespace {

// Written only by the signal handler; a volatile sig_atomic_t is what a handler may safely set,
// and SleepSeconds reads it directly.
volatile sig_atomic_t InterruptFlag = 0;
void OnInterrupt(int) { InterruptFlag = 1; }

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // write may take only part of the bytes, so the loop goes on from where it stopped; on an
    // error or a zero-byte write the rest is dropped without a word.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// The time now, and its calendar parts in UTC or local time.
timespec WallClock(tm* parts, bool utc) {
  // One clock reading serves both the calendar parts and the sub-second digits, so the two always
  // belong to the same instant.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (utc) gmtime_r(&now.tv_sec, parts);
  else localtime_r(&now.tv_sec, parts);
  return now;
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat status {};
  // A directory counts as not existing; anything else stat can reach, a device included, counts as
  // a file.
  return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::string FullPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  // getcwd with a null buffer allocates the string, freed below; the joined path keeps any "..",
  // it is not normalized.
  char* here = getcwd(nullptr, 0);
  if (here == nullptr) return path;
  const std::string full = std::string(here) + "/" + path;
  std::free(here);
  return full;
}

std::vector<std::string> FilesInFolder(const std::string& folder) {
  std::vector<std::string> names;
  const std::string path = folder.empty() ? "." : folder;
  DIR* listing = opendir(path.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    struct stat status {};
    // stat follows symbolic links, so a link to an ordinary file is listed; "." and ".." are
    // directories and drop out.
    if (stat((path + "/" + entry->d_name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      names.push_back(entry->d_name);
    }
  }
  closedir(listing);
  return names;
}

bool IsDiskFile(std::FILE* file) {
  struct stat status {};
  return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

void* OpenLibrary(const std::string& path, std::string* error) {
  // A name without a slash would be searched for on the library path.
  const std::string exact = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves every symbol at load, so a driver missing one fails here rather than at its
  // first call; RTLD_LOCAL keeps one driver's symbols from serving another.
  void* library = dlopen(exact.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    *error = Text(MessageId::LoadNotLoadable, {path, reason != nullptr ? reason : "unknown reason"});
  }
  return library;
}

void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }
void CloseLibrary(void* library) { dlclose(library); }

void SleepSeconds(double seconds) {
  const double end = MonotonicSeconds() + seconds;
  // Sleeps in slices of at most 0.05 s, so an interrupt ends the wait within about that much; left
  // is taken again from the monotonic clock, so a nanosleep cut short just loops. Worked example:
  // 0.12 s sleeps 0.05, 0.05, then 0.02.
  for (double left = seconds; left > 0 && !InterruptFlag; left = end - MonotonicSeconds()) {
    const double slice = left < 0.05 ? left : 0.05;
    timespec pause{0, static_cast<long>(slice * 1e9)};
    nanosleep(&pause, nullptr);
  }
}

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

std::string UtcTimestamp() {
  tm parts{};
  const timespec now = WallClock(&parts, true);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
  return text;
}

std::string LocalTimeOfDay() {
  tm parts{};
  const timespec now = WallClock(&parts, false);
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%d", parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(now.tv_nsec / 100000000));
  return text;
}

void CatchInterrupts() {
  struct sigaction action {};
  // sa_flags stays zero, so there is no SA_RESTART, and a blocking call that the signal interrupts
  // returns with EINTR.
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return InterruptFlag != 0; }

void WriteStandardOutput(const std::string& utf8) { WriteAll(STDOUT_FILENO, utf8); }
void WriteStandardError(const std::string& utf8) { WriteAll(STDERR_FILENO, utf8); }

Language SystemLanguage() {
  // The first of these that is set decides, as for every program's messages.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first variable that is set decides even when its value does not parse: that gives
    // English, and the variables after it are not tried.
    if (value == nullptr || *value == '\0') continue;
    Language language = Language::English;
    return ParseLanguage(value, &language) ? language : Language::English;
  }
  return Language::English;
}

const char* ExamplePort() { return "/dev/ttyUSB0"; }
const char* DriverExtension() { return ".so"; }
const char* ExampleDriver() { return "thermcom4.so"; }
bool DeveloperHelp() { return true; }

std::string PortNameMeant(const std::string& given) {
  // Only a device that is there is worth naming.
  const std::string meant = DevicePathMeant(given);
  // access with F_OK tests only that the path exists, not that it can be opened.
  return !meant.empty() && access(meant.c_str(), F_OK) == 0 ? meant : "";
}

std::string ProgramDirectory() {
  char path[4096];
  // readlink does not end the text with a null character, so its length n builds the string; the
  // substring keeps the trailing slash.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  const std::string program(path, static_cast<size_t>(n));
  return program.substr(0, program.rfind('/') + 1);
}

char PathSeparator() { return '/'; }

// Zero: no console window is shared here, which the header gives as the value where there is no
// such thing.
unsigned long ConsoleProcessCount() { return 0; }

void WaitForEnter() {
  // Reads and throws away characters up to the newline or the end of input.
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

NumberFormat SystemNumberFormat() {
  // The user's LC_NUMERIC for a moment: the rest of the probe reads and
  // writes numbers in the C locale.
  NumberFormat format{",", "."};
  // The locale is set from the environment; it goes back to "C" below even when this call fails.
  // Worked example: a German locale gives the decimal sign "," and so the list separator ";".
  if (std::setlocale(LC_NUMERIC, "") != nullptr) {
    const char* decimal = std::localeconv()->decimal_point;
    if (decimal != nullptr && *decimal != '\0') format.decimalSign = decimal;
  }
  std::setlocale(LC_NUMERIC, "C");
  // Spreadsheets that read a decimal comma separate a list with semicolons.
  if (format.decimalSign == ",") format.listSeparator = ";";
  return format;
}

std::string LocalTimestamp(const std::string& decimalSign) {
  tm parts{};
  const timespec now = WallClock(&parts, false);
  char text[80];
  // The T always stands between date and time here; the milliseconds follow the given decimal sign
  // as three digits.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%s%03d", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, decimalSign.c_str(),
                static_cast<int>(now.tv_nsec / 1000000));
  return text;
}

// argv[0], the program's own name, is left out.
int main(int argc, char** argv) { return ProbeMain(std::vector<std::string>(argv + 1, argv + argc)); }
