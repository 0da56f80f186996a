/*
 * Keeps one run's shared test state in file-local globals: the selected target, the kit zip, the
 * shared prefix and a remembered start failure. Build paths come from an environment variable when
 * it is set and non-empty, else from the configured value, and the target picks the win32 or win64
 * tree under which the drivers folder and host lie. SharedPrefix creates and starts the prefix at
 * its first call and keeps it until StopSharedPrefix. StartHost needs the host file, starts it in
 * that prefix and rejects it when its architecture is not the target's.
 */
#include "wine_session.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace wine_tests {
namespace {

WindowsTarget Selected = WindowsTarget::Win32;
std::string Kit;
std::unique_ptr<WinePrefix> Prefix;
std::string StartFailure;  // tried once per run: a prefix that cannot be made fails every test quickly

void RequireFile(const std::string& path) {
  if (access(path.c_str(), R_OK) != 0) {
    // The message names the selected target's preset, so a missing win64 host points at the win64
    // build commands.
    const std::string preset = Selected == WindowsTarget::Win64 ? "win64" : "win32";
    throw std::runtime_error("expected " + path + " from the " + preset + " build (cmake --preset " + preset +
                             " && cmake --build --preset " + preset + "), found nothing");
  }
}

std::string BuildDir(const char* variable, const char* configured) {
  const char* overridden = std::getenv(variable);
  // An empty variable counts as unset: WINE_TESTS_WIN32_DIR="" falls back to the configured
  // WINE_TESTS_WIN32_DIR.
  return overridden != nullptr && *overridden != '\0' ? overridden : configured;
}

}  // namespace

void SelectTarget(WindowsTarget target) { Selected = target; }
void SelectKit(const std::string& zip) { Kit = zip; }
const std::string& KitZip() { return Kit; }
WindowsTarget Target() { return Selected; }

std::string Win32BuildDir() { return BuildDir("WINE_TESTS_WIN32_DIR", WINE_TESTS_WIN32_DIR); }
std::string Win64BuildDir() { return BuildDir("WINE_TESTS_WIN64_DIR", WINE_TESTS_WIN64_DIR); }

std::string WindowsBuildDir() { return Selected == WindowsTarget::Win64 ? Win64BuildDir() : Win32BuildDir(); }

std::string DriversDir() { return WindowsBuildDir() + "/drivers"; }

std::string HostExe() { return WindowsBuildDir() + "/tests/wine/wine_test_host.exe"; }

WinePrefix& SharedPrefix() {
  // Checked before anything else: once a start has thrown, every later call rethrows the same
  // message without trying again.
  if (!StartFailure.empty()) throw std::runtime_error(StartFailure);
  if (!Prefix) {
    auto prefix = std::make_unique<WinePrefix>(BuildDir("WINE_TESTS_STATE_DIR", WINE_TESTS_STATE_DIR));
    try {
      prefix->Start();
    } catch (const std::exception& e) {
      StartFailure = std::string("Wine prefix not ready: ") + e.what();
      throw std::runtime_error(StartFailure);
    }
    // Prefix is set only after Start returned, so a prefix whose start threw is never kept; the
    // local unique_ptr destroys it instead.
    Prefix = std::move(prefix);
  }
  return *Prefix;
}

// Clears only Prefix, not StartFailure; a later SharedPrefix would create and start a new prefix.
void StopSharedPrefix() { Prefix.reset(); }

std::unique_ptr<HostProcess> StartHost(const std::string& workDir) {
  RequireFile(HostExe());
  // SharedPrefix can throw here, before any host is made.
  auto host = std::make_unique<HostProcess>(SharedPrefix(), HostExe(), workDir.empty() ? DriversDir() : workDir);
  const HostArchitecture expected =
      Selected == WindowsTarget::Win64 ? HostArchitecture::X86_64 : HostArchitecture::I386;
  // Win64 expects X86_64 and Win32 expects I386; the host object is discarded with the exception.
  if (host->Architecture() != expected) {
    throw std::runtime_error(HostExe() + ": expected a " + (expected == HostArchitecture::X86_64 ? "64" : "32") +
                             "-bit test host, it announces another architecture");
  }
  return host;
}

}  // namespace wine_tests
