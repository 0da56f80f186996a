#pragma once
// What a recording of watch holds, apart from the clock, the drivers and the
// file: each channel's unit as the recording takes it, the header with room
// for the units still unknown, and the ports that come and go while it runs.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A channel's name carries its unit from the driver's first decoded frame
// on; before it, a light meter's name is empty and a thermometer's ends in
// the blank that precedes the unit ("T1 ").
bool NamedWithUnit(const std::string& name);

// A channel's name as its driver gives it before any frame: "T1 " for
// "T1 °C" (up to its last blank), empty for a name without a blank ("(lux)").
std::string NameBeforeUnit(const std::string& name);

// The label of a channel before any frame, whatever its name now: its name
// before any frame, or "ch0" for one that has none.
std::string LabelBeforeUnit(const std::string& name, int index);

// How long a name with its unit must be read unchanged before a recording
// takes it: the instruments send two frames a second, and watch reads at
// least twice a second, so that this is two decoded frames. The first frame
// after a port opens can be the tail of one, which decodes any unit code as
// "°C" or "(lux)".
constexpr double UnitProofSeconds = 1;

// The name (with its unit) that a recording takes for one channel.
class ChannelUnit {
 public:
  enum class Change { None, Proved, Changed };
  // The channel's name read at now (seconds, never decreasing): Proved when
  // a first name with its unit has held for UnitProofSeconds, Changed when
  // another one has since.
  Change Update(const std::string& name, double now);
  // The name taken; empty until one is proved.
  const std::string& Recorded() const { return recorded_; }
  // Whether a value read under this name goes into the recording: only
  // under the name taken, never before it nor under another unit.
  bool Holds(const std::string& name) const { return !retaking_ && !recorded_.empty() && name == recorded_; }
  // The driver has opened its port again: its first frame can be the tail
  // of one, so no value is held until a name has held for UnitProofSeconds.
  void Retake();

 private:
  std::string recorded_, candidate_;
  double since_ = 0;
  bool retaking_ = false;
};

// The CSV header of a recording, without its byte-order mark and line end:
// the time column, then a cell per channel holding exactly its label (a
// label before any frame without its trailing blank: "T1", "ch0").
std::string MakeRecordingHeader(const std::string& timeColumn, const std::vector<std::string>& labels,
                                const std::string& separator);

// A file name beside path that is not taken: "matin-2.csv", "matin-3.csv", ...
std::string FreeFileName(const std::string& path, const std::function<bool(const std::string&)>& taken);

// The ports of the drivers that are missing while another port appears (an
// adapter plugged back into another USB socket gets another number), from
// the system's lists of serial ports, read from time to time.
class PortMoves {
 public:
  struct Move {
    size_t driver;        // index into the ports given at the start
    std::string appeared; // the port that has appeared
    bool wasThere;        // whether the driver's port was there before (gone) or never
  };
  // driverPorts: the port each driver opens (empty for one whose name says
  // none); ports: the system's list at the start.
  PortMoves(std::vector<std::string> driverPorts, std::vector<std::string> ports);
  // The moves that the new list shows, each said once.
  std::vector<Move> Update(const std::vector<std::string>& ports);

 private:
  std::vector<std::string> driverPorts_, ports_;
  std::vector<bool> seen_;
  std::set<std::pair<size_t, std::string>> said_;
};
