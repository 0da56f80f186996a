#include "wine_prefix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "child_process.h"

namespace wine_tests {
namespace {

namespace fs = std::filesystem;

// Replaces whatever is at link by a symbolic link to target, atomically.
void Relink(const std::string& link, const std::string& target) {
  const std::string temporary = link + ".new";
  unlink(temporary.c_str());
  if (symlink(target.c_str(), temporary.c_str()) != 0 || rename(temporary.c_str(), link.c_str()) != 0) {
    throw std::runtime_error("cannot link " + link + " to " + target + ": " + std::strerror(errno));
  }
}

// Every port the prefix names: the kit's, then the renamed drivers'.
std::vector<int> NamedPorts() {
  std::vector<int> ports;
  for (int com = 1; com <= WinePrefix::Ports; ++com) ports.push_back(com);
  for (int com : WinePrefix::RenamedPorts) ports.push_back(com);
  return ports;
}

}  // namespace

WinePrefix::WinePrefix(std::string stateDir) : state_(std::move(stateDir)), prefix_(state_ + "/prefix") {}

WinePrefix::~WinePrefix() { Stop(); }

std::vector<std::string> WinePrefix::Environment() const {
  return {"WINEPREFIX=" + prefix_,
          // 64-bit: it runs the 64-bit test host, and the 32-bit one beside it.
          "WINEARCH=win64",
          "WINEDEBUG=-all",
          // No Mono or Gecko installer at the first start.
          "WINEDLLOVERRIDES=mscoree,mshtml=",
          // Console programs only: no window, whatever the developer's session has.
          "DISPLAY", "WAYLAND_DISPLAY"};
}

std::string WinePrefix::PortLink(int com) const { return state_ + "/ports/com" + std::to_string(com); }

void WinePrefix::PointPort(int com, const std::string& target) const { Relink(PortLink(com), target); }

void WinePrefix::RemovePort(int com) const { unlink(PortLink(com).c_str()); }

// Made by the one prefix builder of the project's scripts, from the
// template prefix it keeps (WINE_PORTS_TEMPLATE), so that every test's
// prefix after the first costs a copy rather than a wineboot.
void WinePrefix::Create() {
  RunCommand("wineserver", {"-k"}, Environment(), std::chrono::seconds(30));
  const char* given = std::getenv("WINE_PORTS_TEMPLATE");
  std::vector<std::string> environment = Environment();
  environment.push_back(std::string("WINE_PORTS_TEMPLATE=") +
                        (given != nullptr && *given != '\0' ? given : WINE_TESTS_TEMPLATE_DIR));
  std::vector<std::string> args = {"-c", "source \"$0\" && wine_ports_make \"$@\"", WINE_PORTS_SH,
                                   prefix_, state_ + "/ports", state_ + "/wine.log"};
  for (int com : NamedPorts()) args.push_back(std::to_string(com));
  const Result result = RunCommand("bash", args, environment, std::chrono::seconds(600));
  if (result.exitCode != 0) {
    throw std::runtime_error("making the prefix " + prefix_ + " failed (exit code " + std::to_string(result.exitCode) +
                             ", Wine's messages in " + state_ + "/wine.log):\n" + result.out + result.err);
  }
}

void WinePrefix::Start() {
  fs::create_directories(state_ + "/ports");
  lock_ = open((state_ + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_ < 0 || flock(lock_, LOCK_EX) != 0) {
    throw std::runtime_error("cannot lock " + state_ + "/lock: " + std::strerror(errno));
  }

  std::string stamp = "wine prefix for the driver tests\nWINEARCH=win64\n";
  for (int com : NamedPorts()) stamp += "COM" + std::to_string(com) + "=" + PortLink(com) + "\n";
  // Inside the prefix, so that a prefix deleted by hand is made again.
  const std::string stampPath = prefix_ + "/driver-tests.stamp";
  if (ReadFile(stampPath) != stamp) {
    Create();
    std::ofstream(stampPath, std::ios::binary) << stamp;
  }
  // The registry keeps Wine from relinking these at start-up; setting them
  // here too spares waiting for Wine's device manager to do it.
  for (int com : NamedPorts()) {
    Relink(prefix_ + "/dosdevices/com" + std::to_string(com), PortLink(com));
  }
  StartServer();
}

// The server runs in the foreground as our child, not as a daemon: a daemon
// leads a session of its own and takes the first pty it opens as its
// controlling terminal, and then each pty we close would hang it up.
// Persistent while the tests run; it ends on its own a minute after the
// last client if this process dies before Stop.
void WinePrefix::StartServer() {
  RunCommand("wineserver", {"-k"}, Environment(), std::chrono::seconds(30));
  RunCommand("wineserver", {"-w"}, Environment(), std::chrono::seconds(30));
  server_ = std::make_unique<ChildProcess>("wineserver", std::vector<std::string>{"-f", "-p60"}, Environment());
  // It is ready once it listens: it works in its server folder, where the
  // socket appears.
  const std::string cwdLink = "/proc/" + std::to_string(server_->Pid()) + "/cwd";
  auto listening = [&] {
    char folder[4096];
    const ssize_t n = readlink(cwdLink.c_str(), folder, sizeof folder - 1);
    if (n <= 0) return false;
    const std::string dir(folder, static_cast<size_t>(n));
    return dir.find("/server-") != std::string::npos && access((dir + "/socket").c_str(), F_OK) == 0;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!listening()) {
    int exitCode;
    if (server_->TryWait(&exitCode)) {
      throw std::runtime_error("wineserver -f -p60: expected it to keep running, it ended with exit code " +
                               std::to_string(exitCode));
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("wineserver -f -p60: expected it to listen within 30 s, it does not");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void WinePrefix::Stop() {
  if (server_) {
    RunCommand("wineserver", {"-k"}, Environment(), std::chrono::seconds(30));
    server_->Wait(std::chrono::seconds(30));
    server_.reset();
  }
  if (lock_ >= 0) close(lock_);
  lock_ = -1;
}

}  // namespace wine_tests
