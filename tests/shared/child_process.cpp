/*
 * Runs test programs as child processes, either to their end with standard output and error
 * captured in temporary files (RunCommand) or in the background behind pipes (ChildProcess). Start
 * builds argv and the merged environment before forking, and the child redirects its descriptors
 * and runs the program. The child exits 126 when chdir fails and 127 when exec fails. Waits poll
 * waitpid every 2 ms until a deadline, then kill with SIGKILL, reap the child and answer -1.
 * ChildProcess remembers the end and its exit code, so later Wait or TryWait calls return the same
 * code.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

// Read by MergedEnvironment to copy our own environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Keeps each of our entries that no change names, then appends every change that has '='. For
// example, ours {PATH=/bin, FOO=1} with changes {"FOO", "BAR=2"} gives {PATH=/bin, BAR=2}.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> merged;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& change : changes) replaced = replaced || nameOf(change) == nameOf(entry);
    if (!replaced) merged.push_back(entry);
  }
  for (const auto& change : changes) {
    if (change.find('=') != std::string::npos) merged.push_back(change);
  }
  return merged;
}

// The pointers point into strings, so strings must outlive them and must not be resized. The
// closing null ends the list as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads errno when it throws, so it must be called straight after the call that failed.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Starts program with its standard input and output on in and out, and its
// standard error on err (-1: ours).
pid_t Start(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& environmentChanges, const std::string& workDir, int in, int out, int err) {
  // Everything the child needs is made before the fork: a test may run
  // threads, and the child of a threaded process must not allocate.
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> environment = MergedEnvironment(environmentChanges);
  std::vector<char*> argp = Pointers(argv);
  std::vector<char*> envp = Pointers(environment);
  const pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    // dup2 clears close-on-exec on the new descriptor, so these copies survive exec while the
    // O_CLOEXEC originals close.
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    if (err >= 0) dup2(err, STDERR_FILENO);
    // A test program that ignores SIGPIPE would pass that on.
    signal(SIGPIPE, SIG_DFL);
    // 126 and 127 tell a failed chdir apart from a program that could not be run.
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// A child ended by SIGKILL (9) gives 137.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// The exit code of pid once it has ended; after timeout it is killed and
// the answer is -1.
int AwaitEnd(pid_t pid, Milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return ExitCode(status);
    // A waitpid error other than EINTR answers -1 without killing.
    if (done < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child so that no zombie stays behind.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(Milliseconds(2));
  }
}

int OpenOrFail(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) Fail("open " + path);
  return fd;
}

}  // namespace

Result RunCommand(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& environment, Milliseconds timeout) {
  TempDir dir;
  const std::string outPath = dir / "out", errPath = dir / "err";
  const int in = OpenOrFail("/dev/null", O_RDONLY);
  const int out = OpenOrFail(outPath, O_WRONLY | O_CREAT | O_TRUNC);
  const int err = OpenOrFail(errPath, O_WRONLY | O_CREAT | O_TRUNC);
  const pid_t pid = Start(program, args, environment, "", in, out, err);
  // The child holds its own copies, so the parent's are closed.
  for (int fd : {in, out, err}) close(fd);
  Result r;
  r.exitCode = AwaitEnd(pid, timeout);
  // Read only after the end. Files, unlike pipes, cannot block a reader when a daemon keeps them
  // open.
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  if (r.exitCode == -1) r.err += "[still running after " + std::to_string(timeout.count()) + " ms: killed]";
  return r;
}

std::string Describe(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += " '" + a + "'";
  return text;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment, const std::string& workDir,
                           ErrorOutput errors) {
  int in[2], out[2];
  // The write end of the input pipe closes on exec in the child, so closing input_ gives the child
  // end of input.
  if (pipe2(in, O_CLOEXEC) != 0) Fail("pipe");
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    Fail("pipe");
  }
  int err = -1;
  if (errors == ErrorOutput::Kept) {
    files_ = std::make_unique<TempDir>();
    err = OpenOrFail(*files_ / "err", O_WRONLY | O_CREAT | O_TRUNC);
  }
  try {
    pid_ = Start(program, args, environment, workDir, in[0], out[1], err);
  } catch (...) {
    for (int fd : {in[0], in[1], out[0], out[1], err}) {
      if (fd >= 0) close(fd);
    }
    throw;
  }
  // With the write end of the output pipe closed here, ReadLine sees end of output once the child
  // and its heirs close theirs.
  for (int fd : {in[0], out[1], err}) {
    if (fd >= 0) close(fd);
  }
  input_ = in[1];
  output_ = out[0];
}

ChildProcess::~ChildProcess() {
  // Closing input first lets a child that reads until end of input finish before any kill.
  CloseInput();
  if (!ended_) {
    kill(pid_, SIGKILL);
    Wait();
  }
  close(output_);
}

bool ChildProcess::Write(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(input_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0, or an error such as EPIPE, means the child no longer reads.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

bool ChildProcess::ReadLine(std::string* line, Milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      *line = pending_.substr(0, end);
      // Drops the carriage return of a CRLF line end.
      if (!line->empty() && line->back() == '\r') line->pop_back();
      pending_.erase(0, end + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
    pollfd p = {output_, POLLIN, 0};
    // A deadline already passed polls with 0, which is one check that does not wait.
    const int ready = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // At end of output, a partial line without '\n' stays in pending_ and is never returned.
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

std::string ChildProcess::ReadLine() {
  std::string line;
  return ReadLine(&line, GenerousTimeout) ? line : "";
}

std::string ChildProcess::Errors() const { return files_ ? ReadFile(*files_ / "err") : ""; }

void ChildProcess::Signal(int signal) {
  // Once the child is reaped, its pid may belong to another process.
  if (!ended_) kill(pid_, signal);
}

int ChildProcess::Stop(int signal, Milliseconds timeout) {
  Signal(signal);
  return Wait(timeout);
}

bool ChildProcess::TryWait(int* exitCode) {
  if (!ended_) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    // A result of 0 means it still runs.
    if (done == 0 || (done < 0 && errno == EINTR)) return false;
    ended_ = true;
    exitCode_ = done == pid_ ? ExitCode(status) : -1;
  }
  *exitCode = exitCode_;
  return true;
}

int ChildProcess::Wait(Milliseconds timeout) {
  if (!ended_) {
    // ended_ is set even after a time-out, because AwaitEnd has killed and reaped the child.
    exitCode_ = AwaitEnd(pid_, timeout);
    ended_ = true;
  }
  return exitCode_;
}
