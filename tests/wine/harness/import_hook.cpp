/*
 * Drives the test host's hook commands; each method sends one command through HostProcess::Ok, so
 * a refused command throws. Trace pulls the host's call log in batches from a running index,
 * parses each entry into a HookedCall and keeps accumulating them in trace_ across calls.
 */
#include "import_hook.h"

#include <sstream>
#include <stdexcept>

#include "host_process.h"

namespace wine_tests {

std::string Describe(const HookedCall& call) {
  std::ostringstream text;
  // Handle and result print in hex, error and time in decimal, for example "ReadFile(1c) -> 1 on
  // thread 2a, 3 ms x4".
  text << call.function << "(" << std::hex << call.handle << ") -> " << call.result << std::dec;
  if (call.error != 0) text << " error " << call.error;
  if (call.ended) text << " (its thread ended there)";
  text << " on thread " << std::hex << call.thread << std::dec << ", " << call.milliseconds << " ms";
  if (call.repeat > 1) text << " x" << call.repeat;
  return text.str();
}

ImportHook::ImportHook(HostProcess& host, const std::string& file) : host_(host) { host_.Ok("hook-load " + file); }

void ImportHook::Rule(const std::string& rules) { host_.Ok("hook-rule " + rules); }

void ImportHook::Release() { host_.Ok("hook-release"); }
void ImportHook::Clear() { host_.Ok("hook-clear"); }

// Each count accessor sends its own hook-counts, so two accessors read two separate snapshots.
bool ImportHook::Hooked() { return host_.Ok("hook-counts").Field("hooked") == "1"; }
int ImportHook::Holding() { return host_.Ok("hook-counts").Decimal("held"); }
int ImportHook::Ended() { return host_.Ok("hook-counts").Decimal("ended"); }
uint32_t ImportHook::CommandThread() { return static_cast<uint32_t>(host_.Ok("hook-counts").Hex("thread")); }
int ImportHook::Calls(const std::string& function) { return host_.Ok("hook-counts").Decimal(function); }

const std::vector<HookedCall>& ImportHook::Trace() {
  for (;;) {
    const Reply r = host_.Ok("hook-trace " + std::to_string(next_));
    const uint32_t next = static_cast<uint32_t>(std::stoul(r.Field("next")));
    // Fetching stops only when the host's next index equals the one asked for, that is, when
    // nothing new has come.
    if (next == next_) return trace_;
    next_ = next;
    std::istringstream entries(r.Field("trace"));
    std::string entry;
    // Entries are separated by commas, and their fields by slashes. Thread, handle and result are
    // hex, error is decimal or "end", and milliseconds may carry "*count".
    // "WriteFile/1a/2c/0/5/12*3" is thread 0x1a, handle 0x2c, error 5, 12 ms, three times.
    while (std::getline(entries, entry, ',')) {
      HookedCall call;
      std::istringstream fields(entry);
      std::string thread, handle, result, error, ms;
      std::getline(fields, call.function, '/');
      std::getline(fields, thread, '/');
      std::getline(fields, handle, '/');
      std::getline(fields, result, '/');
      std::getline(fields, error, '/');
      std::getline(fields, ms);
      const size_t star = ms.find('*');
      // An entry with too few fields leaves ms empty, which is caught before any conversion.
      if (ms.empty()) throw std::runtime_error("hook-trace: expected FUNCTION/THREAD/HANDLE/RESULT/ERROR/MS, got " + entry);
      call.thread = static_cast<uint32_t>(std::stoul(thread, nullptr, 16));
      call.handle = std::stoull(handle, nullptr, 16);
      call.result = std::stoull(result, nullptr, 16);
      call.ended = error == "end";
      call.error = call.ended ? 0 : static_cast<uint32_t>(std::stoul(error));
      call.milliseconds = static_cast<uint32_t>(std::stoul(ms.substr(0, star)));
      if (star != std::string::npos) call.repeat = static_cast<uint32_t>(std::stoul(ms.substr(star + 1)));
      trace_.push_back(call);
    }
  }
}

}  // namespace wine_tests
