// thermcom.dll, the thermometer's driver that finds its port, under Wine
// with every COM port of the prefix pointed at a pseudo-terminal of the
// test's or at nothing: its load opens nothing, the first reading starts a
// search that takes the thermometer's port and leaves every other one,
// an open that hangs holds up nothing, and the driver follows its adapter
// to a port that appears, never to another thermometer that was there.
#include <gtest/gtest.h>

#include <string>

#include "finding_ports.h"
#include "import_hook.h"

namespace wine_tests {
namespace {

const char File[] = "thermcom.dll";

// ead(0) until it answers value; the longest call meanwhile.
struct Reading {
  bool reached = false;
  Milliseconds took{0}, longest{0};
};
Reading PollUntil(DriverModule& m, double value, Clock::duration deadline = Generous) {
  Reading r;
  const auto start = Clock::now();
  r.reached = WaitFor([&] {
    const auto call = Clock::now();
    const double answer = m.Call("ead", {Int(0)}).AsDouble();
    r.longest = std::max(r.longest, Since(call));
    return answer == value;
  }, deadline);
  r.took = Since(start);
  return r;
}

TEST(FindingDriver, ALoadOpensNothingAndStartsNothing) {
  auto host = StartHost();
  PrefixPorts ports;
  auto thermometer = Play(ports.Plug(3), [](unsigned) { return StrictThermometerFrame(234, 456); });
  ImportHook hook(*host, File);
  DriverModule m(*host, File);
  EXPECT_EQ(m.Call("titre"), TextAnswer("Thermom\xE8" "tre TM906, port auto"));
  EXPECT_EQ(m.Call("detail"), TextAnswer("DLL pour thermom\xE8" "tre TM906, port auto, par Vandrelle, le 25 janvier 2003"));
  m.Free();
  EXPECT_EQ(hook.Calls("CreateFileA"), 0) << "a load opened a port" << TraceText(hook);
  EXPECT_EQ(hook.Calls("CreateThread"), 0) << "a load started a thread" << TraceText(hook);
  EXPECT_EQ(HeldBy(ports[3].Device()), 0);
}

// A light meter, a silent port and the thermometer: the thermometer's
// readings come, the driver holds its port and no other, and no call waits
// on the search.
TEST(FindingDriver, TakesTheThermometersPortAndLeavesEveryOther) {
  auto host = StartHost();
  PrefixPorts ports;
  auto lightMeter = Play(ports.Plug(1), [](unsigned) { return StrictLightMeterFrame; });
  PtyLine& silent = ports.Plug(2);
  auto thermometer = Play(ports.Plug(5), [](unsigned k) { return StrictThermometerFrame(200 + k % 50, 456); });
  DriverModule m(*host, File);
  EXPECT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(0.0)) << "a reading before any search";
  Reading r;
  const auto start = Clock::now();
  const bool found = WaitFor([&] {
    const auto call = Clock::now();
    const double t1 = m.Call("ead", {Int(0)}).AsDouble();
    r.longest = std::max(r.longest, Since(call));
    return t1 >= 20.0 && t1 < 25.0;
  });
  RecordProperty("first_reading_ms", std::to_string(Since(start).count()));
  ASSERT_TRUE(found) << "no reading of the thermometer";
  EXPECT_EQ(m.Call("ead", {Int(1)}), DoubleAnswer(45.6));
  EXPECT_EQ(m.Call("nead", {Int(0)}), TextAnswer("T1 \xB0" "C"));
  EXPECT_LT(r.longest, CallBound) << "a call waited on the search";
  EXPECT_TRUE(WaitFor([&] { return HeldBy(ports[1].Device()) == 0 && HeldBy(silent.Device()) == 0; }))
      << "a port of the search is still held";
  EXPECT_GT(HeldBy(ports[5].Device()), 0) << "the thermometer's port is not held";
  m.Free();
  EXPECT_TRUE(WaitFor([&] { return HeldBy(ports[5].Device()) == 0; })) << "the port is held after the unload";
}

// An open that never returns (a Bluetooth port whose device is away) on
// the first port tried: the thermometer is found on a port plugged in
// later, the host's calls never wait, and the unload returns at once.
TEST(FindingDriver, AnOpenThatHangsHoldsUpNothing) {
  auto host = StartHost();
  PrefixPorts ports;
  ports.Plug(1);
  ImportHook hook(*host, File);
  DriverModule m(*host, File);
  hook.Rule("CreateFileA 1 hold");
  m.Call("ead", {Int(0)});
  ASSERT_TRUE(WaitFor([&] { return hook.Holding() == 1; })) << "no open was held" << TraceText(hook);
  auto thermometer = Play(ports.Plug(4), [](unsigned) { return StrictThermometerFrame(234, 456); });
  const Reading r = PollUntil(m, 23.4);
  EXPECT_TRUE(r.reached) << "the held open held up the search" << TraceText(hook);
  EXPECT_LT(r.longest, CallBound) << "a call waited on the held open";
  const auto start = Clock::now();
  m.Free();
  EXPECT_LT(Since(start), CallBound) << "FreeLibrary waited on the held open";
  hook.Release();
  EXPECT_TRUE(WaitFor([&] { return HeldBy(ports[1].Device()) == 0 && HeldBy(ports[4].Device()) == 0; }))
      << "a port is held after the unload and the held open's return";
}

// The adapter moved to another USB socket: its port goes (the line hangs
// up, its name leads nowhere) and another appears with the thermometer.
// Meanwhile another group's thermometer has been switched on on a port that
// was there all along: it is never read.
TEST(FindingDriver, FollowsItsAdapterToAPortThatAppearedAndNoOther) {
  auto host = StartHost();
  PrefixPorts ports;
  auto own = Play(ports.Plug(3), [](unsigned) { return StrictThermometerFrame(234, 456); });
  PtyLine& neighbours = ports.Plug(4);
  DriverModule m(*host, File);
  ASSERT_TRUE(PollUntil(m, 23.4).reached) << "the thermometer was not found";
  auto other = Play(neighbours, [](unsigned) { return StrictThermometerFrame(999, 999); });
  // Reading on, so that the ports there are noted while it delivers.
  ASSERT_TRUE(PollUntil(m, 23.4).reached);

  own.reset();
  ports[3].Hangup();
  Unplug(3);
  auto moved = Play(ports.Plug(6), [](unsigned) { return StrictThermometerFrame(345, 456); });
  bool neighbourRead = false;
  const auto start = Clock::now();
  const bool followed = WaitFor([&] {
    const double t1 = m.Call("ead", {Int(0)}).AsDouble();
    neighbourRead = neighbourRead || t1 == 99.9;
    return t1 == 34.5;
  });
  RecordProperty("moved_ms", std::to_string(Since(start).count()));
  EXPECT_TRUE(followed) << "the driver did not follow its adapter";
  EXPECT_FALSE(neighbourRead) << "the neighbours' thermometer was read";
  EXPECT_EQ(HeldBy(neighbours.Device()), 0) << "the neighbours' port is held";
  m.Free();
}

// Both drivers that find their port in one host, loaded in either order,
// each reading while the other searches: each finds its own instrument,
// though it may meet the other listening on its port.
class BothFindingDrivers : public testing::TestWithParam<bool> {};

TEST_P(BothFindingDrivers, EachFindsItsOwnInstrument) {
  const bool thermometerFirst = GetParam();
  auto host = StartHost();
  PrefixPorts ports;
  auto lightMeter = Play(ports.Plug(2), [](unsigned) { return StrictLightMeterFrame; });
  auto thermometer = Play(ports.Plug(5), [](unsigned) { return StrictThermometerFrame(234, 456); });
  std::unique_ptr<DriverModule> first = std::make_unique<DriverModule>(*host, thermometerFirst ? File : "luxcom.dll");
  std::unique_ptr<DriverModule> second = std::make_unique<DriverModule>(*host, thermometerFirst ? "luxcom.dll" : File);
  DriverModule& thermcom = thermometerFirst ? *first : *second;
  DriverModule& luxcom = thermometerFirst ? *second : *first;
  bool thermometerRead = false, lightMeterRead = false;
  const auto start = Clock::now();
  const bool both = WaitFor([&] {
    thermometerRead = thermometerRead || thermcom.Call("ead", {Int(0)}).AsDouble() == 23.4;
    lightMeterRead = lightMeterRead || luxcom.Call("ead", {Int(0)}).AsDouble() == 450.0;
    return thermometerRead && lightMeterRead;
  });
  RecordProperty("both_ms", std::to_string(Since(start).count()));
  EXPECT_TRUE(both) << "thermometer read: " << thermometerRead << ", light meter read: " << lightMeterRead;
  EXPECT_EQ(thermcom.Call("nead", {Int(0)}), TextAnswer("T1 \xB0" "C"));
  EXPECT_EQ(luxcom.Call("nead", {Int(0)}), TextAnswer("(lux)"));
}

INSTANTIATE_TEST_SUITE_P(Orders, BothFindingDrivers, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "thermometer_first" : "light_meter_first"); });

}  // namespace
}  // namespace wine_tests
