#pragma once
// The tools run as a user runs them: to the end, or in the background with
// their standard output read line by line. Every wait has a deadline.
#include <sys/types.h>

#include <string>
#include <vector>

// What a deadline-bound wait may take on a loaded machine; a passing run
// takes a small fraction of it.
constexpr double GenerousSeconds = 60;

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& path);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs program with args to its end, standard output and error to files;
// after GenerousSeconds it is killed and the exit status is -1.
Result RunCommand(const std::string& program, const std::vector<std::string>& args);

// The same, with environment variables set ("LC_ALL=fr_FR.UTF-8"). Without
// them the tools run under LC_ALL=C.UTF-8: English, C numbers.
Result RunWithEnvironment(const std::vector<std::string>& environment, const std::string& program,
                          const std::vector<std::string>& args);

// The environment for RunWithEnvironment that preloads port_shim.so into
// the tool, with its settings ("PORT_FAULTS_PORT=/dev/ttyS1",
// "PORT_FAULTS=open 1- delay=4000", ...): one device path's calls failed,
// slowed, its open sent elsewhere, its reads emptied or counted.
std::vector<std::string> WithPortShim(std::vector<std::string> settings);

// " 'arg1' 'arg2'", for failure messages.
std::string Describe(const std::vector<std::string>& args);

// Exactly one line, ended by its newline.
bool OneLine(const std::string& text);

// A program started in the background, its standard output on a pipe and
// its standard error in a file.
class Background {
 public:
  Background(const std::string& program, const std::vector<std::string>& args);
  ~Background();
  // The next line it prints, without the newline; empty at the end of its
  // output or after GenerousSeconds.
  std::string ReadLine();
  // Sends signal and goes on (SIGSTOP, SIGCONT).
  void Signal(int signal);
  // Sends signal and waits for the end; the exit status, or 128 + the signal.
  int Stop(int signal);
  // Waits for the end, at most GenerousSeconds; -1 if it has not ended.
  int Wait();
  std::string Errors() const { return ReadFile(dir_ / "err"); }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffered_;
};

// A simulator or a replay in the background; the first line it prints is
// the path of the end to connect.
struct Simulator : Background {
  explicit Simulator(const std::vector<std::string>& args) : Background(INSTRUMENT_SIM, args) {}
  std::string ConnectPath() { return ReadLine(); }
};
