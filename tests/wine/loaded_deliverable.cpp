/*
 * Starts a host, points the deliverable's port at the pty, records the host's thread count, then
 * loads the driver and waits for its line setup. WaitOpenThreadGone later polls that count back
 * down to the recorded baseline.
 */
#include "loaded_deliverable.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "wine_processes.h"
#include "wine_session.h"

namespace wine_tests {

LoadedDeliverable::LoadedDeliverable(const Deliverable& d, const FloatControl* control)
    : deliverable(d), host(StartHost()) {
  if (control != nullptr) host->SetFpu(control->controlWord, control->mxcsr);
  SharedPrefix().PointPort(d.com, line.Device());
  // The count is taken before the load, so the open's thread, which the load starts, is not part
  // of the baseline.
  threadsBeforeLoad = Threads(host->Pid());
  module = std::make_unique<DriverModule>(*host, d.file);
  if (!line.WaitConfigured(30000)) {
    throw std::runtime_error(d.file + " did not open and set up its port " + line.Device() + " within 30 s");
  }
}

bool LoadedDeliverable::WaitOpenThreadGone() const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Threads(host->Pid()) > threadsBeforeLoad) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace wine_tests
