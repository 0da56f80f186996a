#pragma once
// An instrument played on a thread of its own, beside the host's calls. A
// test that ends early (a failed assertion, an exception) stops it and
// waits for it on the way out.
#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace wine_tests {

class Instrument {
 public:
  explicit Instrument(std::function<void(const std::atomic<bool>& stop)> play)
      : thread_([this, play] {
          try {
            play(stop_);
          } catch (...) {
            failure_ = std::current_exception();
          }
        }) {}
  ~Instrument() {
    Stop();
    if (thread_.joinable()) thread_.join();
  }
  // Asks the play to end.
  void Stop() { stop_ = true; }
  // Waits for the play to end; rethrows what it threw.
  void Join() {
    if (thread_.joinable()) thread_.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::atomic<bool> stop_{false};
  std::exception_ptr failure_;
  std::thread thread_;  // last: starts once the rest is in place
};

}  // namespace wine_tests
