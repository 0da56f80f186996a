#include "find/port_listening.h"

#include <atomic>
#include <memory>

#include "drivers/driver_ports.h"
#include "find/find_platform.h"
#include "find/line_content.h"
#include "line/line_frames.h"
#include "probe_platform.h"

namespace {

// Where each port's listening stands. Opening becomes Listening when the
// open returns in time, or Late when the time is up first; whichever comes
// first wins, so a late open finds the port given up and closes it at once.
enum class Stage { Opening, Listening, Late, Done };

// Shared with the listening threads, which may outlive the call while an
// open hangs.
struct Listening {
  explicit Listening(size_t count) : results(count), stages(count) {
    for (std::atomic<Stage>& stage : stages) stage = Stage::Opening;
  }
  std::vector<PortListening> results;
  std::vector<std::atomic<Stage>> stages;
  double end = 0;
  size_t enough = 0;
};

// A thread's part: a result is written only while its stage is Listening,
// and handed over by Done.
void Listen(const std::shared_ptr<Listening>& listening, size_t i) {
  PortListening& result = listening->results[i];
  std::atomic<Stage>& stage = listening->stages[i];
  LinePort port;
  std::string error;
  PortRefusal refusal = PortRefusal::None;
  std::string systemMessage;
  const bool opened = OpenLinePort(result.name, &port, &error, &refusal, &systemMessage);
  Stage opening = Stage::Opening;
  if (!stage.compare_exchange_strong(opening, Stage::Listening)) {
    CloseLinePort(&port);  // too late: the port is free for the driver again
    return;
  }
  result.refusal = refusal;
  result.systemMessage = systemMessage;
  if (opened) {
    FrameSplitter splitter;
    // A read waits a tenth of a second at most: the port is let go at most
    // that long after the end. One read at least takes what is waiting,
    // however late this thread came to run.
    do {
      std::string bytes;
      if (!ReadLinePortPaced(&port, &bytes, &error)) {
        result.failed = true;
        break;
      }
      for (const LineFrame& frame : splitter.Add(0, bytes)) result.frames.push_back(frame.bytes);
    } while (MonotonicSeconds() < listening->end && !Interrupted() &&
             (listening->enough == 0 || result.frames.size() < listening->enough));
    CloseLinePort(&port);
    result.held = splitter.Holding();
  }
  stage = Stage::Done;
}

// How often the caller looks at the threads' stages.
constexpr double LookSeconds = 0.02;

// The COM number whose driver opens the port, 0 for none.
unsigned ComOfDriverPort(const std::string& port) {
  if (const unsigned number = ComNumber(port)) return number;
  return DriverPortNumber(port);
}

bool Any(const Listening& listening, Stage wanted) {
  for (const std::atomic<Stage>& stage : listening.stages) {
    if (stage == wanted) return true;
  }
  return false;
}

}  // namespace

std::vector<PortListening> ListenOnPorts(const std::vector<std::string>& names, double seconds, size_t enough) {
  auto listening = std::make_shared<Listening>(names.size());
  listening->end = MonotonicSeconds() + seconds;
  listening->enough = enough;
  for (size_t i = 0; i < names.size(); ++i) listening->results[i].name = names[i];
  for (size_t i = 0; i < names.size(); ++i) RunApart([listening, i]() { Listen(listening, i); });
  while (MonotonicSeconds() < listening->end && !Interrupted() &&
         (Any(*listening, Stage::Opening) || Any(*listening, Stage::Listening))) {
    SleepSeconds(LookSeconds);
  }
  for (std::atomic<Stage>& stage : listening->stages) {
    Stage opening = Stage::Opening;
    stage.compare_exchange_strong(opening, Stage::Late);
  }
  // The ports that opened in time stop within a read of the end.
  while (Any(*listening, Stage::Listening)) SleepSeconds(LookSeconds);
  std::vector<PortListening> results = listening->results;
  for (size_t i = 0; i < names.size(); ++i) results[i].late = listening->stages[i] == Stage::Late;
  return results;
}

std::vector<HeardInstrument> InstrumentsHeard(const std::vector<PortListening>& ports) {
  std::vector<HeardInstrument> heard;
  for (const PortListening& port : ports) {
    if (port.late || port.refusal != PortRefusal::None) continue;
    const LineContent content = ClassifyLine(port.frames, port.held).content;
    const unsigned com = ComOfDriverPort(port.name);
    if (com == 0) continue;
    if (content == LineContent::Thermometer) heard.push_back({Instrument::Thermometer, com});
    if (content == LineContent::LightMeter) heard.push_back({Instrument::LightMeter, com});
  }
  return heard;
}
