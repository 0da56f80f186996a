/*
 * Runs a Windows test host under Wine and exchanges one text line per command. ParseReply splits
 * each answer into an ok flag and key=value fields, and the Reply accessors convert those fields,
 * throwing with the whole line quoted. The constructor must read the host's ready line before any
 * command is sent. Command skips note lines and turns fault lines into exceptions, Ok also rejects
 * answers that are not ok, and SetFpu keeps the control words the host reports back.
 */
#include "host_process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "wine_prefix.h"

namespace wine_tests {

const std::string& Reply::Field(const std::string& key) const {
  const auto found = fields.find(key);
  if (found == fields.end()) throw std::runtime_error("host answer has no " + key + ": " + line);
  return found->second;
}

uint64_t Reply::Hex(const std::string& key) const {
  const std::string& text = Field(key);
  size_t used = 0;
  // An empty field is rejected here so the error quotes the line; trailing non-hex characters
  // leave used short of the length, so "1F80" gives 0x1F80 but "1F8x" throws.
  const unsigned long long value = text.empty() ? 0 : std::stoull(text, &used, 16);
  if (text.empty() || used != text.size()) throw std::runtime_error("host answer: " + key + " not hex: " + line);
  return value;
}

int Reply::Decimal(const std::string& key) const {
  const std::string& text = Field(key);
  size_t used = 0;
  const int value = text.empty() ? 0 : std::stoi(text, &used, 10);
  if (text.empty() || used != text.size()) throw std::runtime_error("host answer: " + key + " not decimal: " + line);
  return value;
}

std::string Reply::Bytes(const std::string& key) const {
  const std::string& hex = Field(key);
  // Two hex digits make one byte, so an odd length cannot be whole bytes; "4142" gives "AB".
  if (hex.size() % 2 != 0) throw std::runtime_error("host answer: " + key + " not hex bytes: " + line);
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

Reply ParseReply(const std::string& line) {
  Reply reply;
  reply.line = line;
  size_t start = 0;
  bool first = true;
  while (start <= line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    const std::string token = line.substr(start, end - start);
    // The first token is only a status, and just "ok" sets ok, so "ready" and "error" lines parse
    // with ok false but keep their fields.
    if (first) {
      reply.ok = token == "ok";
      first = false;
    } else if (!token.empty()) {
      const size_t equals = token.find('=');
      if (equals == std::string::npos) reply.fields[token] = "";
      else reply.fields[token.substr(0, equals)] = token.substr(equals + 1);
    }
    start = end + 1;
  }
  return reply;
}

std::string HexBytes(const std::string& bytes) {
  std::string hex;
  char pair[3];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", c);
    hex += pair;
  }
  return hex;
}

HostProcess::HostProcess(const WinePrefix& prefix, const std::string& hostExe, const std::string& workDir)
    : process_(
          std::make_unique<ChildProcess>("wine", std::vector<std::string>{hostExe}, prefix.Environment(), workDir)) {
  std::string line;
  // The first line must be the ready announcement; a silent host fails here after 60 s instead of
  // hanging.
  if (!process_->ReadLine(&line, Milliseconds(60000))) {
    throw std::runtime_error("wine " + hostExe + ": expected 'ready' within 60 s, got nothing");
  }
  const Reply ready = ParseReply(line);
  if (line.rfind("ready ", 0) != 0) throw std::runtime_error("wine " + hostExe + ": expected 'ready', got: " + line);
  const std::string& architecture = ready.Field("arch");
  // Only "x86-64" changes the architecture; "i386" keeps the member's I386 default, and any other
  // value throws.
  if (architecture == "x86-64") architecture_ = HostArchitecture::X86_64;
  else if (architecture != "i386") throw std::runtime_error("wine " + hostExe + ": unknown architecture: " + line);
  controlWord_ = static_cast<uint16_t>(ready.Hex("cw"));
  mxcsr_ = static_cast<uint32_t>(ready.Hex("mxcsr"));
}

HostProcess::~HostProcess() {
  process_->Write("quit\n");
  process_->CloseInput();
  process_->Wait(Milliseconds(10000));
}

Reply HostProcess::Command(const std::string& command, Milliseconds timeout) {
  if (!process_->Write(command + "\n")) throw std::runtime_error("host has ended; could not send: " + command);
  // The deadline is fixed once, so note lines do not extend the timeout, and the time left is
  // clamped at zero once it has passed.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string line;
  std::string notes;
  for (;;) {
    const auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!process_->ReadLine(&line, std::max(left, Milliseconds(0)))) {
      throw std::runtime_error("'" + command + "': expected an answer within " + std::to_string(timeout.count()) +
                               " ms, got none" + (notes.empty() ? "" : "; the host said meanwhile:\n" + notes));
    }
    if (line.rfind("note ", 0) != 0) break;
    // The host's stall watch: where its threads were while this command ran.
    std::cerr << "[host] " << line << std::endl;
    notes += line + "\n";
  }
  // Lines starting with "error" come back parsed with ok false; only "fault" throws here.
  if (line.rfind("fault", 0) == 0) throw std::runtime_error("'" + command + "': the host faulted: " + line);
  return ParseReply(line);
}

Reply HostProcess::Ok(const std::string& command) {
  Reply reply = Command(command);
  if (!reply.ok) throw std::runtime_error("'" + command + "': expected ok, got: " + reply.line);
  return reply;
}

void HostProcess::SetFpu(uint16_t controlWord, uint32_t mxcsr) {
  char command[64];
  // For example, 0x037F and 0x1F80 go out as "fpu cw=037F mxcsr=00001F80".
  std::snprintf(command, sizeof command, "fpu cw=%04X mxcsr=%08X", controlWord, static_cast<unsigned>(mxcsr));
  const Reply reply = Ok(command);
  // The stored values come from the host's answer, not from the arguments.
  controlWord_ = static_cast<uint16_t>(reply.Hex("cw"));
  mxcsr_ = static_cast<uint32_t>(reply.Hex("mxcsr"));
}

}  // namespace wine_tests
