#pragma once
// The tools run as a user runs them, through the test library's runner
// (child_process.h): to the end, or in the background with their standard
// output read line by line and their standard error kept. Unless a test
// sets the language, they speak English with the C locale's numbers.
#include <string>
#include <vector>

#include "child_process.h"
#include "pty_pair.h"
#include "test_files.h"

// program with args to its end, with environment variables set
// ("LC_ALL=fr_FR.UTF-8").
inline Result RunWithEnvironment(const std::vector<std::string>& environment, const std::string& program,
                                 const std::vector<std::string>& args) {
  return RunCommand(program, args, environment);
}

// The environment for RunWithEnvironment that preloads port_shim.so into
// the tool, with its settings ("PORT_FAULTS_PORT=/dev/ttyS1",
// "PORT_FAULTS=open 1- delay=4000", ...): one device path's calls failed,
// slowed, its open sent elsewhere, its reads emptied or counted.
std::vector<std::string> WithPortShim(std::vector<std::string> settings);

// Exactly one line, ended by its newline.
bool OneLine(const std::string& text);

// Waits until three frames' bytes wait on the terminal at path, so that what
// a short listening hears does not hang on when the simulator gets to run;
// they stay there for the next reader.
bool FramesQueued(const std::string& path);

// A tool in the background; what it writes on standard error is kept
// (Errors()).
struct Background : ChildProcess {
  Background(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& environment = {})
      : ChildProcess(program, args, environment, "", ErrorOutput::Kept) {}
};

// A port for a tool to listen to: a pseudo-terminal whose slave the test
// does not hold, on which nothing is written.
struct SilentPort {
  PtyPair pty;
  const std::string& path = pty.SlavePath();
  SilentPort() { pty.CloseSlave(); }
};

// A simulator or a replay in the background; the first line it prints is
// the path of the end to connect.
struct Simulator : Background {
  explicit Simulator(const std::vector<std::string>& args) : Background(INSTRUMENT_SIM, args) {}
  std::string ConnectPath() { return ReadLine(); }
};
