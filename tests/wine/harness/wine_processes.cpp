/*
 * Measures the processes of a Wine prefix through /proc. PrefixProcesses finds them by an exact
 * WINEPREFIX entry in their environment. The per-process functions count descriptors, match
 * descriptor targets, and read resident memory, threads and CPU time, giving -1 where the data
 * cannot be read.
 */
#include "wine_processes.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace wine_tests {
namespace {

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  return names;
}

}  // namespace

std::vector<pid_t> PrefixProcesses(const std::string& prefixPath) {
  const std::string wanted = "WINEPREFIX=" + prefixPath;
  std::vector<pid_t> pids;
  for (const std::string& name : Entries("/proc")) {
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // An environment that cannot be read, such as another user's process or one already gone,
    // reads as empty and is skipped.
    std::ifstream in("/proc/" + name + "/environ", std::ios::binary);
    const std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream entries(environment);
    for (std::string entry; std::getline(entries, entry, '\0');) {
      // The whole entry must match, so a path with a trailing slash names a different prefix; the
      // break records each pid once.
      if (entry == wanted) {
        pids.push_back(static_cast<pid_t>(std::stol(name)));
        break;
      }
    }
  }
  return pids;
}

int OpenDescriptors(pid_t pid) {
  DIR* d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  // Opened first to tell an unreadable folder (-1) from an empty one, since Entries returns an
  // empty list for both.
  if (d == nullptr) return -1;
  closedir(d);
  return static_cast<int>(Entries("/proc/" + std::to_string(pid) + "/fd").size());
}

int DescriptorsTo(pid_t pid, const std::string& path) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd/";
  int count = 0;
  for (const std::string& fd : Entries(dir)) {
    char target[4096];
    const ssize_t n = readlink((dir + fd).c_str(), target, sizeof target);
    if (n <= 0) continue;
    // A node removed while open reads as "path (deleted)".
    const std::string leadsTo(target, static_cast<size_t>(n));
    if (leadsTo == path || leadsTo == path + " (deleted)") ++count;
  }
  return count;
}

long ResidentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    // std::stol skips the blanks and stops at " kB", so "VmRSS:   1234 kB" gives 1234.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

int Threads(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The command name may hold blanks and parentheses: fields count from
  // the last ')'. utime and stime are fields 14 and 15.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  // The text after ") " starts at field 3, the state. utime and stime are in clock ticks, so 250
  // and 50 at 100 ticks a second give 3.0 s.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stoull(field);
    if (n == 15) stime = std::stoull(field);
  }
  // A line with fewer than 15 fields fails the stream and gives -1.
  if (!fields) return -1;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace wine_tests
