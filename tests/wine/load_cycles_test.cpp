// A host that loads and unloads a driver again and again: a thousand cycles
// in one process, each load opening the port anew and reading a frame
// through it, and nothing left behind by any of them: no Windows handle, no
// descriptor in a Wine process, no committed or resident memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>

#include "expected_answers.h"
#include "loopback_plug.h"
#include "wine_processes.h"
#include "wine_session.h"

namespace wine_tests {
namespace {

struct Census {
  int portDescriptors;  // of the pty, in every process but this one: the DLL's handles and the wineserver's
  int hostDescriptors;
  long residentKiB;
};

Census Take(const PtyLine& line, pid_t host) {
  return {line.OpenElsewhere(), OpenDescriptors(host), ResidentKiB(host)};
}

// Whether the host runs under a user-mode emulator (32-bit Wine where the
// kernel runs no 32-bit code): its VmRSS then grows with the emulator's
// translated code at each load, whatever the DLL does.
bool Emulated(pid_t pid) {
  char exe[512];
  const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
  return n > 0 && std::string(exe, static_cast<size_t>(n)).find("qemu") != std::string::npos;
}

// "B,A" of a reply field as before and after.
std::pair<long, long> BeforeAfter(const Reply& reply, const std::string& key) {
  const std::string value = reply.Field(key);
  const size_t comma = value.find(',');
  if (comma == std::string::npos) return {-1, -1};
  return {std::stol(value.substr(0, comma)), std::stol(value.substr(comma + 1))};
}

TEST(LoadCycles, AThousandLoadsEachReopenThePortAndLeaveNothingBehind) {
  const Deliverable& d = DeliverableNamed("thermcom2");
  auto host = StartHost();
  PtyLine line;
  SharedPrefix().PointPort(d.com, line.Device());
  // The host holds the port too, to write each cycle's frame; the plug sends
  // it back into the queue that the freshly loaded DLL drains.
  host->Ok("port " + std::to_string(d.com));
  LoopbackPlug plug(line);
  const std::string cycles = "cycles " + d.file + " ";
  const std::string frame = HexBytes("x00000000000000\r");  // T1's digits are the cycle number

  // The first loads settle what Wine sets up once per process.
  ASSERT_EQ(host->Ok(cycles + "20 " + frame).Decimal("read"), 20);
  // Between cycles no DLL is loaded: the pty is open only for the host's
  // own handle, and a handle left open by any load would add to that.
  const Census before = Take(line, host->Pid());
  const Reply reply = host->Command(cycles + "1000 " + frame, Milliseconds(600000));
  ASSERT_TRUE(reply.ok) << reply.line;
  const Census after = Take(line, host->Pid());
  RecordProperty("handles", reply.Field("handles"));
  RecordProperty("pty_descriptors", std::to_string(before.portDescriptors) + "," + std::to_string(after.portDescriptors));
  RecordProperty("host_descriptors", std::to_string(before.hostDescriptors) + "," + std::to_string(after.hostDescriptors));
  RecordProperty("vmrss_kib", std::to_string(before.residentKiB) + "," + std::to_string(after.residentKiB));

  EXPECT_EQ(reply.Decimal("read"), 1000) << "loads that did not read their frame through a reopened port: "
                                         << reply.line;
  const auto handles = BeforeAfter(reply, "handles");
  EXPECT_NE(handles.first, -1) << "the host could not count its handles: " << reply.line;
  EXPECT_EQ(handles.second, handles.first) << "Windows handles of the host: " << reply.line;
  EXPECT_EQ(after.portDescriptors, before.portDescriptors) << "descriptors of the pty in the Wine processes";
  EXPECT_EQ(after.hostDescriptors, before.hostDescriptors) << "descriptors of the host process";
  // One page lost per cycle would be 4000 KiB.
  const auto privateKiB = BeforeAfter(reply, "private");
  RecordProperty("private_kib", reply.Field("private"));
  ASSERT_GT(privateKiB.first, 0) << "the host could not measure its committed memory: " << reply.line;
  EXPECT_LT(privateKiB.second - privateKiB.first, 256) << "committed private memory of the host, KiB: " << reply.line;
  if (!Emulated(host->Pid())) {
    EXPECT_LT(after.residentKiB - before.residentKiB, 256)
        << "VmRSS of the host went from " << before.residentKiB << " to " << after.residentKiB << " KiB";
  }
}

// Threads with cells of their own across loads: at every load, three waves
// of 100 threads, more than the DLL keeps cells for in its own image, each
// call pead and wait, all alive at once, then end; every other load is undone
// while the last wave still lives, so the unload must give back the cells
// of threads that have not ended, and a thread that ends must give back its
// own, or each wave takes more.
TEST(LoadCycles, AtEveryLoadAHundredThreadsHaveCellsOfTheirOwnAndLeaveNothingBehind) {
  const Deliverable& d = DeliverableNamed("thermcom2");
  auto host = StartHost();
  PtyLine line;
  SharedPrefix().PointPort(d.com, line.Device());
  const std::string cycles = "thread-cycles " + d.file + " ";
  // The first cycles settle what Wine sets up once per process.
  ASSERT_EQ(host->Ok(cycles + "4 100 3").Decimal("shared"), 0);
  const Reply reply = host->Command(cycles + "20 100 3", Milliseconds(600000));
  ASSERT_TRUE(reply.ok) << reply.line;
  RecordProperty("handles", reply.Field("handles"));
  RecordProperty("heap_growth_between_waves", reply.Field("growth"));
  RecordProperty("heap_bytes", reply.Field("heap"));
  RecordProperty("private_kib", reply.Field("private"));
  EXPECT_EQ(reply.Decimal("shared"), 0) << "waves in which two threads were handed one cell: " << reply.line;
  EXPECT_LT(reply.Decimal("growth"), 1024) << "heap bytes in use with a wave alive, first wave to last: " << reply.line;
  const auto handles = BeforeAfter(reply, "handles");
  EXPECT_NE(handles.first, -1) << "the host could not count its handles: " << reply.line;
  EXPECT_EQ(handles.second, handles.first) << "Windows handles of the host: " << reply.line;
  // A cell not given back at unload is a heap block per thread beyond the
  // pool, dozens per cycle.
  const auto heap = BeforeAfter(reply, "heap");
  ASSERT_GT(heap.first, 0) << "the host could not walk its heap: " << reply.line;
  EXPECT_LT(heap.second - heap.first, 1024) << "bytes in use in the process heap: " << reply.line;
  const auto privateKiB = BeforeAfter(reply, "private");
  EXPECT_LT(privateKiB.second - privateKiB.first, 256) << "committed private memory of the host, KiB: " << reply.line;
}

}  // namespace
}  // namespace wine_tests
