#include "port_listening.h"

#include "find_platform.h"
#include "line_frames.h"
#include "probe_platform.h"

std::vector<PortListening> ListenOnPorts(const std::vector<std::string>& names, double seconds, size_t enough) {
  std::vector<PortListening> results(names.size());
  const double end = MonotonicSeconds() + seconds;
  RunAtOnce(names.size(), [&](size_t i) {
    PortListening& result = results[i];
    result.name = names[i];
    LinePort port;
    std::string error;
    if (!OpenLinePort(names[i], &port, &error, &result.refusal)) return;
    FrameSplitter splitter;
    // A read waits a tenth of a second at most: the port is let go at most
    // that long after the end. One read at least takes what is waiting,
    // however late this thread came to run.
    do {
      std::string bytes;
      if (!ReadLinePort(&port, &bytes, &error)) {
        result.failed = true;
        break;
      }
      for (const LineFrame& frame : splitter.Add(0, bytes)) result.frames.push_back(frame.bytes);
    } while (MonotonicSeconds() < end && !Interrupted() && (enough == 0 || result.frames.size() < enough));
    CloseLinePort(&port);
    result.held = splitter.Holding();
  });
  return results;
}
