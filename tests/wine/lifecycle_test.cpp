// Loading and unloading the real DLLs under Wine: ports that cannot be had,
// bytes queued before the load, unload and reload, and two deliverables side
// by side.
// Whether a port is open is seen from Linux, through the descriptors of
// the pty that Wine's processes hold. Two deliverables on one port in one
// process cannot be shown here: Wine does not make serial opens exclusive,
// so both would open it; the native build's tests show the exclusive open
// (tests/unit/shared_port_test.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "expected_answers.h"
#include "loaded_deliverable.h"
#include "wine_session.h"

namespace wine_tests {
namespace {

const std::string& ThermometerFrame = ThermometerExampleFrame;

// Waits up to 30 s for what a driver's open, on a thread of its own, does.
template <typename Condition>
bool WaitUntil(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
const std::string& LightFrame = LightMeterExampleFrame;

// A port that cannot be had: how the prefix's COM links are set at load.
struct UnavailablePort {
  const char* name;
  std::function<void(WinePrefix&, int com)> set;
};

const UnavailablePort UnavailablePorts[] = {
    {"no_link", [](WinePrefix& prefix, int com) { prefix.RemovePort(com); }},
    {"link_to_a_directory", [](WinePrefix& prefix, int com) { prefix.PointPort(com, prefix.StateDir()); }},
    {"link_to_a_plain_file",
     [](WinePrefix& prefix, int com) {
       const std::string file = prefix.StateDir() + "/not-a-serial-device";
       std::ofstream(file).flush();
       prefix.PointPort(com, file);
     }},
};

void PrintTo(const UnavailablePort& port, std::ostream* out) { *out << port.name; }

class WithoutPort : public testing::TestWithParam<UnavailablePort> {};

// Each deliverable loads all the same, keeps its initial inputs and answers
// every other export as always, until the port is there.
TEST_P(WithoutPort, LoadsAndAnswersFromItsInitialState) {
  auto host = StartHost();
  for (int com = 1; com <= WinePrefix::Ports; ++com) GetParam().set(SharedPrefix(), com);
  std::vector<std::unique_ptr<DriverModule>> modules;
  for (const auto& d : Deliverables()) modules.push_back(std::make_unique<DriverModule>(*host, d.file));

  for (size_t i = 0; i < modules.size(); ++i) {
    const Deliverable& d = Deliverables()[i];
    const DeviceModel initial = InitialModel(d.device);
    for (const auto& e : DriverExports()) {
      for (int32_t n : {0, 1, 3, -1}) {
        const auto args = ProbeArguments(e, n, 0);  // psad with a null p
        EXPECT_EQ(modules[i]->Call(e.name, args), Expected(d, initial, e.name, args))
            << d.file << " " << DescribeCall(e.name, args) << " with " << GetParam().name;
      }
    }
  }

  // A line that appears after the load is opened and read within a few
  // seconds, its first frame on the way dropped (it may be a piece). Two
  // drivers of COM2 would share the pty under Wine: only thermcom2 stays.
  modules[2]->Free();
  PtyLine com1, com2;
  com1.Send(LightFrame + LightFrame);
  com2.Send(ThermometerFrame + ThermometerFrame);
  SharedPrefix().PointPort(1, com1.Device());
  SharedPrefix().PointPort(2, com2.Device());
  const std::pair<size_t, Answer> read[] = {{0, DoubleAnswer(45.6)}, {1, DoubleAnswer(12.3)}};
  for (const auto& [i, value] : read) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Answer answer;
    while ((answer = modules[i]->Call("ead", {Int(0)})) != value && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(answer, value) << Deliverables()[i].file << " did not read the port that appeared after its load";
  }
  EXPECT_GT(com1.OpenElsewhere(), 0);
  EXPECT_GT(com2.OpenElsewhere(), 0);
}

// The serial-port calls counted by the host since count-port-calls: on
// INVALID_HANDLE_VALUE (the process's own pseudo-handle), on other handles.
struct PortCalls {
  std::map<std::string, std::pair<int, int>> byFunction;
  static PortCalls Take(HostProcess& host) {
    const Reply r = host.Ok("port-calls");
    PortCalls calls;
    for (const char* f : {"SetupComm", "GetCommState", "SetCommState", "SetCommTimeouts", "ClearCommError"}) {
      const std::string& counts = r.Field(f);
      const size_t comma = counts.find(',');
      calls.byFunction[f] = {std::stoi(counts.substr(0, comma)), std::stoi(counts.substr(comma + 1))};
    }
    return calls;
  }
};

// A failed open leaves INVALID_HANDLE_VALUE, which Windows takes for the
// process itself: neither the open's set-up nor any later poll may use it.
TEST_P(WithoutPort, MakesNoSerialPortCallOnTheHandleThatDidNotOpen) {
  auto host = StartHost();
  for (int com = 1; com <= WinePrefix::Ports; ++com) GetParam().set(SharedPrefix(), com);
  host->Ok("count-port-calls");
  for (const auto& d : Deliverables()) {
    DriverModule m(*host, d.file);
    for (const char* e : {"ea", "ead", "stdead", "pead", "eadouble"}) {
      const auto args = ProbeArguments(FindExport(e), 0, 0);
      EXPECT_EQ(m.Call(e, args), Expected(d, InitialModel(d.device), e, args)) << d.file << " " << e;
    }
  }
  for (const auto& [function, counts] : PortCalls::Take(*host).byFunction) {
    EXPECT_EQ(counts.first, 0) << function << " was called on INVALID_HANDLE_VALUE with " << GetParam().name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutPort, testing::ValuesIn(UnavailablePorts),
                         [](const auto& info) { return std::string(info.param.name); });

// The host's count sees a DLL's own calls, from its load on: those of a
// DLL whose port opens, on that port's handle.
TEST(PortCallCount, SeesTheCallsOfADllFromItsLoadOn) {
  auto host = StartHost();
  PtyLine com2;
  SharedPrefix().PointPort(2, com2.Device());
  host->Ok("count-port-calls");
  DriverModule therm(*host, "thermcom2.dll");
  therm.Call("ead", {Int(0)});
  therm.Call("ead", {Int(1)});
  const PortCalls calls = PortCalls::Take(*host);
  // The counter's failed status query gives the handle up, and the reopen
  // it starts at once may be counted too.
  for (const char* f : {"SetupComm", "GetCommState", "SetCommState", "SetCommTimeouts"}) {
    EXPECT_EQ(calls.byFunction.at(f).first, 0) << f << " on INVALID_HANDLE_VALUE";
    EXPECT_GE(calls.byFunction.at(f).second, 1) << f << " on the port the load opened";
    EXPECT_LE(calls.byFunction.at(f).second, 2) << f << " on the port the load opened";
  }
  EXPECT_EQ(calls.byFunction.at("ClearCommError").first, 0);
  // The counter fails it as a handle that is not open (ERROR_INVALID_HANDLE),
  // after which the DLL no longer uses that value: one call.
  EXPECT_GE(calls.byFunction.at("ClearCommError").second, 1);
}

// What the instrument sent before the load waits in the port's queue, and
// the first call reads it: opening the port flushes nothing.
TEST(Lifecycle, BytesQueuedBeforeTheLoadAreRead) {
  auto host = StartHost();
  PtyLine com2;
  SharedPrefix().PointPort(2, com2.Device());
  com2.Send(ThermometerFrame);
  DriverModule therm(*host, "thermcom2.dll");
  EXPECT_EQ(therm.Call("ead", {Int(0)}), DoubleAnswer(45.6)) << "the load flushed what was queued on the port";
  EXPECT_EQ(com2.Queued(), 0u);
}

TEST(Lifecycle, UnloadClosesThePortAndReloadOpensItAgain) {
  LoadedDeliverable t(DeliverableNamed("thermcom2"));
  const int opened = t.line.OpenElsewhere();
  ASSERT_GT(opened, 0) << "thermcom2 loaded but its pty " << t.line.Device() << " is not open in any Wine process";
  t.line.Send(ThermometerFrame);
  EXPECT_EQ(t.module->Call("ead", {Int(0)}), DoubleAnswer(45.6));

  t.module->Free();
  EXPECT_TRUE(WaitUntil([&] { return t.line.OpenElsewhere() == 0; })) << "the port stayed open after FreeLibrary";

  DriverModule again(*t.host, "thermcom2.dll");
  EXPECT_TRUE(WaitUntil([&] { return t.line.OpenElsewhere() == opened; })) << "the reload did not open the port";
  EXPECT_EQ(again.Call("ead", {Int(0)}), DoubleAnswer(0.0)) << "the reload kept the state of the first load";
  t.line.Send("x00000000200030\r");
  EXPECT_EQ(again.Call("ead", {Int(0)}), DoubleAnswer(30.0)) << "the reloaded DLL does not read the port";
  EXPECT_EQ(again.Call("ead", {Int(1)}), DoubleAnswer(20.0));
  EXPECT_EQ(again.Call("nea", {Int(1)}), TextAnswer("T2 \xB0" "C"));
  again.Free();
  EXPECT_TRUE(WaitUntil([&] { return t.line.OpenElsewhere() == 0; }));
}

TEST(Lifecycle, LuxCom1AndThermCom2SideBySide) {
  auto host = StartHost();
  PtyLine com1, com2;
  SharedPrefix().PointPort(1, com1.Device());
  SharedPrefix().PointPort(2, com2.Device());
  DriverModule lux(*host, "luxcom1.dll");
  DriverModule therm(*host, "thermcom2.dll");
  EXPECT_TRUE(com1.WaitConfigured(30000)) << "luxcom1 did not open COM1";
  EXPECT_TRUE(com2.WaitConfigured(30000)) << "thermcom2 did not open COM2";

  com1.Send(LightFrame);
  com2.Send(ThermometerFrame);
  EXPECT_EQ(therm.Call("ead", {Int(0)}), DoubleAnswer(45.6));
  EXPECT_EQ(com1.Queued(), LightFrame.size()) << "thermcom2 read COM1";
  EXPECT_EQ(lux.Call("ead", {Int(0)}), DoubleAnswer(12.3));
  EXPECT_EQ(lux.Call("nea", {Int(0)}), TextAnswer("(Ft-cd)"));

  com2.Send("x00000000200030\r");
  com1.Send("LX 06 0000 0777\r");
  EXPECT_EQ(lux.Call("ea", {Int(0)}), IntAnswer(777));
  EXPECT_EQ(com2.Queued(), 16u) << "luxcom1 read COM2";
  EXPECT_EQ(therm.Call("ea", {Int(1)}), IntAnswer(20));
  EXPECT_NE(lux.Call("titre").address, therm.Call("titre").address);
  lux.Free();
  therm.Free();
  EXPECT_TRUE(WaitUntil([&] { return com1.OpenElsewhere() + com2.OpenElsewhere() == 0; }));
}

}  // namespace
}  // namespace wine_tests
