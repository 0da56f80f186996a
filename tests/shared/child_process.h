#pragma once
// Programs that the tests run: to their end with what they print captured,
// or in the background, driven through their standard input and read line
// by line from their standard output. Every wait has a deadline, and a
// program still running after it is killed.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "test_files.h"

using Milliseconds = std::chrono::milliseconds;

// What a deadline-bound wait may take on a loaded machine; a passing run
// takes a small fraction of it.
constexpr double GenerousSeconds = 60;
constexpr Milliseconds GenerousTimeout(static_cast<long>(GenerousSeconds * 1000));

// What a program printed, and its exit code: its exit status, 128 + the
// signal that ended it, or -1 when it outlived its deadline and was killed.
struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs program (looked up in PATH when the name has no slash) with args to
// its end, its standard input empty, its standard output and error captured
// apart. It is waited for, not its output: a daemon that it starts may keep
// its output open for good. environment: NAME=VALUE entries added to (or
// replacing) ours; an entry NAME without '=' removes NAME.
Result RunCommand(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& environment = {}, Milliseconds timeout = GenerousTimeout);

// Where a program in the background writes its standard error: where ours
// goes, or into a file of its own that Errors() reads.
enum class ErrorOutput { Ours, Kept };

// A program in the background, its standard input and output on pipes.
class ChildProcess {
 public:
  // Starts it as RunCommand does, in workDir when one is given. Throws when
  // it cannot be started; a program that cannot be run ends with 127.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& environment = {}, const std::string& workDir = "",
               ErrorOutput errors = ErrorOutput::Ours);
  ~ChildProcess();  // kills it when it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // False when it no longer reads its input.
  bool Write(const std::string& text);
  void CloseInput();
  // The next line of its output, without the line end; false on time-out
  // or when its output has ended.
  bool ReadLine(std::string* line, Milliseconds timeout);
  // The same as text: empty at the end of its output or after the deadline.
  std::string ReadLine();
  // Its standard error so far, when kept.
  std::string Errors() const;

  // Sends signal and goes on (SIGSTOP, SIGCONT).
  void Signal(int signal);
  // Sends signal and waits for the end: its exit code.
  int Stop(int signal, Milliseconds timeout = GenerousTimeout);
  // Whether it has ended, and then its exit code.
  bool TryWait(int* exitCode);
  // Its exit code once it ends, killing it when it outlives timeout.
  int Wait(Milliseconds timeout = GenerousTimeout);

 private:
  std::unique_ptr<TempDir> files_;  // for its standard error, when kept
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;  // read but not yet returned
  bool ended_ = false;
  int exitCode_ = -1;
};

// " 'arg1' 'arg2'", for messages.
std::string Describe(const std::vector<std::string>& args);
