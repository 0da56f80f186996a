/*
 * Splits channel names at their last blank and accepts a unit only after it repeats unchanged.
 * Also builds the CSV header, picks an unused numbered file name and compares successive
 * serial-port lists.
 */
#include "watch/watch_recording.h"

#include <algorithm>

#include "value_text.h"

bool NamedWithUnit(const std::string& name) { return !name.empty() && name.back() != ' '; }

std::string NameBeforeUnit(const std::string& name) {
  const size_t blank = name.rfind(' ');
  // "T1 °C" has its last blank at 2, so the result is "T1 ", blank kept; "(lux)" gives "".
  return blank == std::string::npos ? "" : name.substr(0, blank + 1);
}

std::string LabelBeforeUnit(const std::string& name, int index) {
  const std::string before = NameBeforeUnit(name);
  // A channel of index 0 with no blank is labelled "ch0".
  return before.empty() ? "ch" + std::to_string(index) : before;
}

ChannelUnit::Change ChannelUnit::Update(const std::string& name, double now) {
  // A name without a unit, or the one already taken, drops any candidate, so the proof starts
  // over.
  if (!NamedWithUnit(name) || (name == recorded_ && !retaking_)) {
    candidate_.clear();
    return Change::None;
  }
  // A new candidate resets the timer: seen at 10.0 and again at 10.6, it gives None; still seen at
  // 11.0, it is taken.
  if (name != candidate_) {
    candidate_ = name;
    since_ = now;
    return Change::None;
  }
  if (now - since_ < UnitProofSeconds) return Change::None;
  candidate_.clear();
  retaking_ = false;
  // After Retake, proving the same name again ends retaking without reporting a change.
  if (name == recorded_) return Change::None;
  const bool first = recorded_.empty();
  recorded_ = name;
  return first ? Change::Proved : Change::Changed;
}

void ChannelUnit::Retake() {
  retaking_ = true;
  candidate_.clear();
}

std::string MakeRecordingHeader(const std::string& timeColumn, const std::vector<std::string>& labels,
                                const std::string& separator) {
  std::string line = CsvField(timeColumn, separator);
  for (const std::string& label : labels) {
    // Trailing blanks are trimmed, so "T1 " becomes "T1"; an all-blank label becomes empty.
    line += separator + CsvField(label.substr(0, label.find_last_not_of(' ') + 1), separator);
  }
  return line;
}

std::string FreeFileName(const std::string& path, const std::function<bool(const std::string&)>& taken) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // A dot counts only after the last slash: "matin.csv" gives "matin-2.csv", "dir.v/log" gives
  // "dir.v/log-2".
  const size_t stemEnd = dot != std::string::npos && dot > nameStart ? dot : path.size();
  for (int n = 2;; ++n) {
    const std::string name = path.substr(0, stemEnd) + "-" + std::to_string(n) + path.substr(stemEnd);
    if (!taken(name)) return name;
  }
}

PortMoves::PortMoves(std::vector<std::string> driverPorts, std::vector<std::string> ports)
    : driverPorts_(std::move(driverPorts)), ports_(std::move(ports)), seen_(driverPorts_.size(), false) {
  for (size_t d = 0; d < driverPorts_.size(); ++d) {
    seen_[d] = std::find(ports_.begin(), ports_.end(), driverPorts_[d]) != ports_.end();
  }
}

std::vector<PortMoves::Move> PortMoves::Update(const std::vector<std::string>& ports) {
  std::vector<Move> moves;
  auto listed = [](const std::vector<std::string>& list, const std::string& port) {
    return std::find(list.begin(), list.end(), port) != list.end();
  };
  for (const std::string& port : ports) {
    // Only ports absent from the previous list count, matched to drivers whose own port is missing
    // from the new list.
    if (listed(ports_, port)) continue;
    for (size_t d = 0; d < driverPorts_.size(); ++d) {
      const std::string& own = driverPorts_[d];
      if (own.empty() || own == port || listed(ports, own)) continue;
      // said_ keeps each driver-and-port pair reported once across all calls.
      if (said_.insert({d, port}).second) moves.push_back({d, port, seen_[d]});
    }
  }
  // seen_ stays true once a driver's port has been listed, so wasThere tells gone from never
  // present.
  for (size_t d = 0; d < driverPorts_.size(); ++d) seen_[d] = seen_[d] || listed(ports, driverPorts_[d]);
  ports_ = ports;
  return moves;
}
