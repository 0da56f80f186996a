#include "find/find_command.h"


#include "drivers/driver_files.h"
#include "drivers/driver_name_check.h"
#include "find/find_platform.h"
#include "find/line_content.h"
#include "find/port_listening.h"
#include "messages.h"
#include "probe_platform.h"

namespace {

// Two frames of either instrument, which sends about two a second, with
// time to spare for the one under way when the port is opened.
constexpr double DefaultSeconds = 3.0;

// A port's name as the user reads it: COM12 rather than \\.\com12.
std::string Shown(const std::string& port) {
  const unsigned number = ComNumber(port);
  return number != 0 ? "COM" + std::to_string(number) : port;
}

std::string InstrumentLine(Instrument instrument, const std::string& port, const LineVerdict& verdict) {
  const std::string name =
      Text(instrument == Instrument::Thermometer ? MessageId::FindThermometer : MessageId::FindLightMeter);
  std::string line = Text(MessageId::FindInstrument, {Shown(port), name, DriverFileAdvice(instrument, port)});
  if (verdict.damaged > 0) {
    line += Text(MessageId::FindDamaged, {std::to_string(verdict.damaged), std::to_string(verdict.frames)});
  }
  return line;
}

// The line for a port that did not open; empty when a port the system named
// turns out not to be there, or not to be usable at all, which the list
// leaves out.
std::string RefusalLine(const PortListening& port, bool named) {
  const std::string shown = Shown(port.name);
  // A port named loosely ("COM 4", "4") gets the one meant, as line gives it.
  const std::string meant = named ? PortNameMeant(port.name) : "";
  const std::string hint = meant.empty() ? "" : Text(MessageId::PortDidYouMean, {meant});
  switch (port.refusal) {
    case PortRefusal::InUse: return Text(MessageId::FindInUse, {shown});
    case PortRefusal::AccessDenied: return Text(MessageId::FindAccessDenied, {shown});
    case PortRefusal::NoSuchPort: return named ? Text(MessageId::FindNoSuchPort, {shown}) + hint : "";
    case PortRefusal::NotSerial: return named ? Text(MessageId::FindNotSerial, {shown}) + hint : "";
    case PortRefusal::Other: return named ? Text(MessageId::FindCannotOpen, {shown}) : "";
    case PortRefusal::None: break;
  }
  return "";
}

}  // namespace

int RunFind(const FindOptions& options) {
  const bool named = !options.ports.empty();
  const std::vector<std::string> ports = named ? options.ports : SystemSerialPorts();
  if (ports.empty()) {
    WriteStandardOutput(Text(MessageId::FindNoPorts) + "\n");
    return 1;
  }
  const double seconds = options.seconds > 0 ? options.seconds : DefaultSeconds;
  std::vector<std::string> shown;
  for (const std::string& port : ports) shown.push_back(Shown(port));
  WriteStandardOutput((named ? Text(MessageId::FindListening, {SecondsText(seconds), ListText(shown)})
                             : Text(MessageId::FindListeningEverywhere, {SecondsText(seconds)})) +
                      "\n");

  const std::vector<PortListening> heard = ListenOnPorts(ports, seconds, 0);
  // Whether the driver that finds its port suits this PC depends on every
  // port: weighed first, said under each instrument's line.
  std::vector<LineVerdict> verdicts;
  std::vector<std::string> thermometers, lightMeters, others;
  for (const PortListening& port : heard) {
    const bool opened = !port.late && port.refusal == PortRefusal::None;
    verdicts.push_back(opened ? ClassifyLine(port.frames, port.held) : LineVerdict{LineContent::Silent, 0, 0});
    if (verdicts.back().content == LineContent::Thermometer) thermometers.push_back(Shown(port.name));
    if (verdicts.back().content == LineContent::LightMeter) lightMeters.push_back(Shown(port.name));
    if (verdicts.back().content == LineContent::Unfit) others.push_back(Shown(port.name));
  }
  auto ofKind = [&](Instrument instrument) -> const std::vector<std::string>& {
    return instrument == Instrument::Thermometer ? thermometers : lightMeters;
  };
  auto findingFile = [](Instrument instrument) { return Family(instrument) + std::string(DriverExtension()); };

  bool found = false;
  std::string answer;
  for (size_t i = 0; i < heard.size(); ++i) {
    const PortListening& port = heard[i];
    const LineVerdict& verdict = verdicts[i];
    std::string line;
    if (port.late) {
      line = Text(MessageId::FindLate, {Shown(port.name)});
    } else if (port.refusal != PortRefusal::None) {
      line = RefusalLine(port, named);
    } else if (verdict.content == LineContent::Thermometer || verdict.content == LineContent::LightMeter) {
      const Instrument instrument =
          verdict.content == LineContent::Thermometer ? Instrument::Thermometer : Instrument::LightMeter;
      line = InstrumentLine(instrument, port.name, verdict);
      // The search would open the ports of other devices, and which of two
      // instruments of a kind it takes is not promised.
      const std::string finding =
          others.empty() && ofKind(instrument).size() == 1 ? FindingFileAdvice(instrument, port.name) : "";
      if (!finding.empty()) line += "\n" + Text(MessageId::FindFindingFile, {finding});
      found = true;
    } else if (verdict.content == LineContent::Unfit) {
      line = Text(MessageId::FindUnfit, {Shown(port.name)});
    } else {
      line = Text(port.failed ? MessageId::FindLineFailed : MessageId::FindSilent, {Shown(port.name)});
    }
    if (!line.empty()) answer += line + "\n";
  }
  std::vector<std::string> findingFiles;
  for (const Instrument instrument : {Instrument::Thermometer, Instrument::LightMeter}) {
    if (!ofKind(instrument).empty()) findingFiles.push_back(findingFile(instrument));
  }
  if (!others.empty() && !findingFiles.empty()) {
    answer += Text(MessageId::FindFindingOtherDevice,
                   {ListText(others), ListText(findingFiles), std::to_string(findingFiles.size())}) +
              "\n";
  } else {
    for (const Instrument instrument : {Instrument::Thermometer, Instrument::LightMeter}) {
      if (ofKind(instrument).size() < 2) continue;
      const MessageId several =
          instrument == Instrument::Thermometer ? MessageId::FindThermometers : MessageId::FindLightMeters;
      answer += Text(MessageId::FindFindingTwoOfAKind,
                     {Text(several), ListText(ofKind(instrument)), findingFile(instrument)}) +
                "\n";
    }
  }
  if (!found) answer += Text(MessageId::FindNoInstrument) + "\n";
  // Copies that will not open the port their name was meant to give.
  for (const std::string& warning : NearMissWarningsNearby(InstrumentsHeard(heard))) answer += warning + "\n";
  WriteStandardOutput(answer);
  return found ? 0 : 1;
}
