/*
 * Start hands a shared Heard to a task of its own that listens on the port and sets done only
 * after storing port. Done and Decimals read port only once they see done.
 */
#include "watch/decimals_ear.h"

#include <atomic>

#include "find/driver_port_check.h"
#include "find/find_platform.h"
#include "find/port_listening.h"

// Shared with the listening thread, which hands the port over by done.
struct DecimalsEar::Heard {
  std::atomic<bool> done{false};
  PortListening port;
};

void DecimalsEar::Start(const std::string& port, Instrument instrument) {
  heard_ = std::make_shared<Heard>();
  instrument_ = instrument;
  // The task holds its own copy, so the Heard outlives this object or a later Start.
  std::shared_ptr<Heard> heard = heard_;
  RunApart([heard, port]() {
    heard->port = ListenOnPorts({port}, CheckSeconds, CheckFrames).front();
    heard->done = true;
  });
}

bool DecimalsEar::Done() const { return heard_ != nullptr && heard_->done; }

std::vector<int> DecimalsEar::Decimals() const {
  return Done() ? DecimalsHeard(instrument_, heard_->port) : std::vector<int>{};
}
