#include "tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

// The tools speak English with the C locale's numbers unless a test asks
// for another language or locale through the environment (RunWithEnvironment).
[[maybe_unused]] const bool EnglishByDefault = [] {
  unsetenv("LANG");
  unsetenv("LC_MESSAGES");
  unsetenv("LC_NUMERIC");
  return setenv("LC_ALL", "C.UTF-8", 1) == 0;
}();

Clock::time_point Deadline() {
  return Clock::now() + std::chrono::milliseconds(static_cast<long>(GenerousSeconds * 1000));
}

[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// The exit status of pid once it has ended, or -1 after GenerousSeconds
// (pid still runs then).
int AwaitEnd(pid_t pid) {
  const auto end = Deadline();
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return ExitCode(status);
    if (Clock::now() >= end) return -1;
    pollfd none{-1, 0, 0};
    poll(&none, 0, 20);
  }
}

}  // namespace

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TempDir::TempDir() {
  char pattern[] = "/tmp/tool_tests.XXXXXX";
  path_ = mkdtemp(pattern);
}

TempDir::~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }

Result RunCommand(const std::string& program, const std::vector<std::string>& args) {
  TempDir dir;
  const std::string outPath = dir / "out", errPath = dir / "err";
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    Exec(program, args);
  }
  Result r;
  r.exitCode = AwaitEnd(pid);
  if (r.exitCode == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath) + (r.exitCode == -1 ? "[still running after the deadline: killed]" : "");
  return r;
}

std::string Describe(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += " '" + a + "'";
  return text;
}

bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

Background::Background(const std::string& program, const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  const std::string errPath = dir_ / "err";
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    Exec(program, args);
  }
  close(pipeFds[1]);
  out_ = pipeFds[0];
}

Background::~Background() {
  if (pid_ > 0) Stop(SIGKILL);
  if (out_ >= 0) close(out_);
}

std::string Background::ReadLine() {
  const auto end = Deadline();
  for (;;) {
    const size_t newline = buffered_.find('\n');
    if (newline != std::string::npos) {
      const std::string line = buffered_.substr(0, newline);
      buffered_.erase(0, newline + 1);
      return line;
    }
    if (Clock::now() >= end) return "";
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, 100) != 1) continue;
    char chunk[512];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return "";
    buffered_.append(chunk, static_cast<size_t>(n));
  }
}

void Background::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int Background::Stop(int signal) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return ExitCode(status);
}

int Background::Wait() {
  if (pid_ <= 0) return -1;
  const int code = AwaitEnd(pid_);
  if (code != -1) pid_ = -1;
  return code;
}

Result RunWithEnvironment(const std::vector<std::string>& environment, const std::string& program,
                          const std::vector<std::string>& args) {
  std::vector<std::string> all = environment;
  all.push_back(program);
  all.insert(all.end(), args.begin(), args.end());
  return RunCommand("/usr/bin/env", all);
}

std::vector<std::string> WithPortShim(std::vector<std::string> settings) {
  settings.push_back(std::string("LD_PRELOAD=") + PORT_SHIM);
  // A sanitized tool wants its runtime first among the libraries; the shim
  // is loaded before it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  settings.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                     "verify_asan_link_order=0");
  return settings;
}
