// `probe line` on real pseudo-terminals: the simulator's frames decoded, the
// reasons a port cannot be had, a line that goes, and recordings played back
// by the simulator.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "line_recording.h"
#include "pty_pair.h"
#include "tool_process.h"

namespace {

// The frame lines of probe line's output, without their time column.
std::vector<std::string> FrameLines(const std::string& out) {
  static const std::regex frameLine(" *[0-9]+\\.[0-9]{3}  (\".*)");
  std::vector<std::string> lines;
  std::smatch match;
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    if (std::regex_match(line, match, frameLine)) lines.push_back(match[1]);
  }
  return lines;
}

// Every read's bytes of a recording, one after another.
std::string RecordedBytes(const std::string& path) {
  std::vector<RecordedRead> reads;
  std::string error;
  EXPECT_TRUE(ParseRecording(ReadFile(path), &reads, &error)) << path << ": " << error;
  std::string bytes;
  for (const RecordedRead& r : reads) bytes += r.bytes;
  return bytes;
}

TEST(ProbeLine, ShowsEachInstrumentsFramesWithTheirDecodedValues) {
  struct Case {
    std::vector<std::string> simulator;
    std::string frameLine;
  };
  const Case cases[] = {
      {{"thermometer", "--t1", "const:-12.3", "--t2", "const:98.6", "--t2-unit", "F"},
       "\"412011109860123\\r\"  thermometer: T1 -12.3 \xC2\xB0" "C, T2 +98.6 \xC2\xB0" "F"},
      {{"lightmeter", "--lux", "const:1234", "--unit", "fc"},
       "\"400160000001234\\r\"  light meter: 1234 Ft-cd"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.simulator;
    args.insert(args.end(), {"--rate", "20"});
    Simulator sim(args);
    const std::string port = sim.ConnectPath();
    ASSERT_EQ(port.rfind("/dev/pts/", 0), 0u) << port;
    const Result r = RunCommand(PROBE, {"line", port, "--count", "3", "--seconds", "60"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("listening on " + port + " as the drivers do, without sending anything (Ctrl-C ends)\n", 0),
              0u)
        << r.out;
    const std::vector<std::string> lines = FrameLines(r.out);
    ASSERT_GE(lines.size(), 3u) << r.out;
    for (const std::string& line : lines) EXPECT_EQ(line, c.frameLine);
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\n[0-9]+ messages? in [0-9.]+ s, [0-9]+ whole; .*; 0 fit "
                                                    "neither instrument\n$")))
        << r.out;
    EXPECT_EQ(sim.Stop(SIGTERM), 0) << sim.Errors();
  }
}

TEST(ProbeLine, MarksNoiseAndSaysHowOftenFramesCame) {
  Simulator sim({"lightmeter", "--lux", "const:450", "--rate", "20", "--noise", "2"});
  const std::string port = sim.ConnectPath();
  const Result r = RunCommand(PROBE, {"line", port, "--count", "6", "--seconds", "60"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = FrameLines(r.out);
  ASSERT_GE(lines.size(), 6u) << r.out;
  const long unfit = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("FITS NEITHER INSTRUMENT (wrong speed, faulty cable, other instrument or noise)") != std::string::npos;
  });
  // Every second frame carries noise; which of the first two does depends
  // on when the probe came.
  EXPECT_GE(unfit, 2) << r.out;
  EXPECT_LE(unfit, static_cast<long>(lines.size() + 1) / 2) << r.out;
  std::smatch rate;
  ASSERT_TRUE(std::regex_search(r.out, rate, std::regex(", [0-9.]+ s: ([0-9.]+) per second \\([^)]*\\); " +
                                                        std::to_string(unfit) + " fits? neither instrument\n$")))
      << r.out;
  EXPECT_GT(std::stod(rate[1]), 0.0);
  EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(ProbeLine, TellsWhyAPortCannotBeHadAndLeavesNothingBehind) {
  TempDir dir;
  const std::string file = dir / "notes.txt";
  std::ofstream(file) << "not a port\n";
  SilentPort busyPort;
  ASSERT_FALSE(busyPort.path.empty()) << busyPort.pty.Error();
  const std::string& busy = busyPort.path;
  // Another program holds the port: a probe already reading it.
  Background holder(PROBE, {"line", busy, "--seconds", "60"});
  ASSERT_EQ(holder.ReadLine().rfind("listening on ", 0), 0u) << holder.Errors();

  struct Case {
    std::string port;
    std::string message;
  };
  // The system's message follows in brackets, then what to do; a busy
  // terminal gives EBUSY or EWOULDBLOCK depending on who asks, so only the
  // reason and the advice are compared there.
  const std::string notSerial = "; give a port's name, such as /dev/ttyUSB0\n";
  const std::string inUse = "; close the program that holds it (often the host program) and try again\n";
  const Case cases[] = {
      {dir / "ttyUSB7",
       "probe: " + (dir / "ttyUSB7") + ": no such port (is the adapter plugged in?); probe find lists the ports "
                                       "there are\n"},
      {busy, "probe: " + busy + ": in use by another program ("},
      {file, "probe: " + file + ": not a serial port (Inappropriate ioctl for device)" + notSerial},
      {dir / "", "probe: " + (dir / "") + ": not a serial port (Is a directory)" + notSerial},
  };
  for (const Case& c : cases) {
    const std::string record = dir / "line.rec";
    const Result r = RunCommand(PROBE, {"line", c.port, "--seconds", "60", "--record", record});
    EXPECT_EQ(r.exitCode, 1) << c.port;
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message);
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    if (c.port == busy) {
      EXPECT_EQ(r.err.substr(r.err.size() - inUse.size()), inUse) << r.err;
    }
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::ifstream(record).good()) << "a recording was started for " << c.port;
  }
  // The refused probe took nothing from the one that holds the port.
  EXPECT_EQ(holder.Stop(SIGINT), 0) << holder.Errors();
  // Once the holder is gone, the port opens again: nothing kept it.
  const Result after = RunCommand(PROBE, {"line", busy, "--seconds", "0.2"});
  EXPECT_EQ(after.exitCode, 0) << after.err;
  // A recording goes to a file, never to a device.
  const Result device = RunCommand(PROBE, {"line", busy, "--seconds", "60", "--record", "/dev/null"});
  EXPECT_EQ(device.exitCode, 2);
  EXPECT_EQ(device.err, "probe: cannot write /dev/null: not a file on disk (a device?)\n");
}

// The other side of the terminal closes, as an adapter pulled out hangs up
// its line: the probe says so in words and stops.
TEST(ProbeLine, SaysALineThatHungUpAndStops) {
  SilentPort silent;
  ASSERT_FALSE(silent.path.empty()) << silent.pty.Error();
  const std::string& port = silent.path;
  Background line(PROBE, {"line", port, "--seconds", "600"});
  ASSERT_EQ(line.ReadLine().rfind("listening on ", 0), 0u) << line.Errors();
  silent.pty.CloseMaster();
  EXPECT_EQ(line.Wait(), 1) << "(-1: it went on) " << line.Errors();
  // A hung-up terminal reads as the end of its file, or fails with EIO.
  EXPECT_TRUE(std::regex_match(line.Errors(), std::regex("probe: " + port +
                                                         ": the line hung up( \\(Input/output error\\))?; is "
                                                         "the adapter still plugged in\\?\n")))
      << line.Errors();
  std::string last;
  for (std::string text; !(text = line.ReadLine()).empty();) last = text;
  EXPECT_EQ(last.rfind("0 messages in ", 0), 0u) << last;
}

// Every read returns at once with nothing while the port seems well, as
// some drivers of a vanished adapter answer: the probe reads at the pace of
// a read that waits a tenth of a second, where a busy loop reads thousands
// of times a second.
TEST(ProbeLine, ReadsAPortThatAnswersAtOnceWithNothingWithoutABusyLoop) {
  SilentPort silent;
  ASSERT_FALSE(silent.path.empty()) << silent.pty.Error();
  const std::string& port = silent.path;
  TempDir dir;
  const std::string reads = dir / "reads";
  const Result r =
      RunWithEnvironment(WithPortShim({"PORT_FAULTS_PORT=" + port, "PORT_FAULTS=read 1- empty",
                                       "PORT_FAULTS_READS=" + reads}),
                         PROBE, {"line", port, "--seconds", "3"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const long count = std::atol(ReadFile(reads).c_str());
  EXPECT_GE(count, 1) << "no read counted: " << r.out << r.err;
  EXPECT_LE(count, 45) << "reads in 3 s";
  EXPECT_NE(r.out.find("\n0 messages in "), std::string::npos) << r.out;
}

TEST(LineRecording, RecordReplayRecordGivesTheSameBytesInTheSameOrder) {
  TempDir dir;
  const std::string first = dir / "first.rec", second = dir / "second.rec";
  {
    // Split frames, noise and bursts: reads that end anywhere in a frame.
    Simulator sim({"lightmeter", "--rate", "20", "--split", "2", "--noise", "3", "--burst", "4"});
    const std::string port = sim.ConnectPath();
    const Result r = RunCommand(PROBE, {"line", port, "--count", "12", "--seconds", "60", "--record", first});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
  }
  const std::string recorded = RecordedBytes(first);
  ASSERT_GE(std::count(recorded.begin(), recorded.end(), '\r'), 12) << ReadFile(first);

  Simulator replay({"replay", first});
  const std::string port = replay.ConnectPath();
  ASSERT_EQ(port.rfind("/dev/pts/", 0), 0u) << port << replay.Errors();
  Background probe(PROBE, {"line", port, "--seconds", "600", "--record", second});
  // Every byte has come once the probe has shown as many frames as the first
  // run did, the last of them cut short by the quiet after the replay.
  const size_t frames = std::count(recorded.begin(), recorded.end(), '\r') + (recorded.back() != '\r' ? 1 : 0);
  size_t shown = 0;
  for (std::string line; shown < frames && !(line = probe.ReadLine()).empty();) {
    if (!FrameLines(line + "\n").empty()) ++shown;
  }
  EXPECT_EQ(shown, frames);
  EXPECT_EQ(probe.Stop(SIGINT), 0) << probe.Errors();
  EXPECT_EQ(replay.Wait(), 0) << replay.Errors();
  EXPECT_EQ(RecordedBytes(second), recorded);
}

TEST(LineRecording, ReplayOfAFileThatIsNotWholeSendsNothing) {
  TempDir dir;
  const std::string whole = "serial-line-recording 1\n0.1 \"400150000000450\\r\"\nend 1 reads 16 bytes\n";
  struct Case {
    std::string name;
    std::string text;
    std::string reason;
    off_t size = 0;  // made this large (sparse) when not 0
  };
  const Case cases[] = {
      {"truncated.rec", whole.substr(0, whole.size() - 21), "truncated: no end line after line 2"},
      {"cut.rec", whole.substr(0, whole.size() - 30), "line 2: cut short: the file ends inside this line (truncated)"},
      {"readings.csv", "timestamp,T1\n", "not a recording: it does not begin with 'serial-line-recording 1'"},
      // A wait this long would never end; the first read is sent at once.
      {"late.rec", "serial-line-recording 1\n0.1 \"4\"\n1000000000000000 \"5\"\nend 2 reads 2 bytes\n",
       "line 3: a time more than a day after the port opened: '1000000000000000'"},
      {"back.rec", "serial-line-recording 1\n0.2 \"4\"\n0.1 \"5\"\nend 2 reads 2 bytes\n", "line 3: the time goes back"},
      {"huge.rec", whole, "larger than a recording can be (more than 331776000 bytes, a day of a 9600-baud line with every byte escaped)",
       RecordingFileBytesMax + 1},
  };
  PtyPair pty;
  ASSERT_TRUE(pty.Opened()) << pty.Error();
  const std::string device = pty.SlavePath();
  for (const Case& c : cases) {
    const std::string path = dir / c.name;
    std::ofstream(path, std::ios::binary) << c.text;
    if (c.size != 0) {
      ASSERT_EQ(truncate(path.c_str(), c.size), 0) << path;
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"replay", path}, std::vector<std::string>{"replay", path, "--device", device}}) {
      const Result r = RunCommand(INSTRUMENT_SIM, args);
      EXPECT_EQ(r.exitCode, 1) << Describe(args);
      EXPECT_EQ(r.err, "instrument_sim: " + path + ": " + c.reason + "; nothing sent\n");
      EXPECT_EQ(r.out, "") << "a line was opened for" << Describe(args);
    }
  }
  // The first byte to reach the device's other end is one written after
  // the refusals: they sent nothing before it.
  ASSERT_EQ(write(pty.Slave(), "!", 1), 1);
  char first = 0;
  pollfd p{pty.Master(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, static_cast<int>(GenerousSeconds * 1000)), 1);
  ASSERT_EQ(read(pty.Master(), &first, 1), 1);
  EXPECT_EQ(first, '!');
}

}  // namespace
