// instrument_sim: plays a TM906 thermometer or an LX105 light meter on a
// serial line, sending frames on its own at the instrument's pace; or plays
// back a recording made by `probe line --record`.
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "escaped_bytes.h"
#include "frame_encoding.h"
#include "frame_stream.h"
#include "line_recording.h"
#include "project_version.h"
#include "sim_line.h"
#include "waveform.h"

namespace {

namespace fe = frame_encoding;

const char Usage[] =
    "usage: instrument_sim thermometer|lightmeter [options]\n"
    "       instrument_sim replay FILE [--device PATH] [--link PATH] [--verbose]\n"
    "       instrument_sim --version\n"
    "\n"
    "Sends the instrument's frames (15 characters and a carriage return) on its own\n"
    "at a steady pace. Without --device it creates a pseudo-terminal and prints the\n"
    "path of the end to connect (e.g. /dev/pts/3) on standard output.\n"
    "\n"
    "line:\n"
    "  --device PATH        write to this serial device, set to raw 9600 8N1\n"
    "  --link PATH          also make PATH a symbolic link to the end to connect\n"
    "                       (removed again at exit); refused if PATH exists, unless\n"
    "                       it is a link an earlier run left (to /dev/pts/N or to\n"
    "                       the --device), which is replaced\n"
    "  --rate HZ            frames per second, at most 60 (default 2)\n"
    "  --count N            stop after N sends (default: until SIGINT or SIGTERM)\n"
    "  --seed N             seed of the random walk and the noise (default 1)\n"
    "  --verbose            print every send on standard error\n"
    "\n"
    "thermometer readings (degrees; default tenths of a degree, Celsius):\n"
    "  --t1 WAVE            T1 (default sine:21.5:2.5:30)\n"
    "  --t2 WAVE            T2 (default ramp:15:25:60)\n"
    "  --t1-unit C|F        --t2-unit C|F\n"
    "  --t1-whole           --t2-whole   whole degrees instead of tenths\n"
    "\n"
    "light-meter reading (whole units, 0 to 9999):\n"
    "  --lux WAVE           the reading (default walk:450:20:0:2000)\n"
    "  --unit lux|fc        lux or foot-candles (default lux)\n"
    "\n"
    "WAVE: V | const:V | ramp:FROM:TO:SECONDS | sine:MEAN:AMPLITUDE:SECONDS\n"
    "      | walk:START:STEP[:LOW:HIGH]   (a walk steps once per frame)\n"
    "Negative temperatures go out through the sign code. A magnitude beyond four\n"
    "digits (999.9 in tenths, 9999 whole) is clamped, with a note on standard error.\n"
    "\n"
    "faults (every Nth frame; a burst counts sends):\n"
    "  --split N            send the frame in two writes (pause --split-gap MS,\n"
    "                       default a third of the frame period)\n"
    "  --noise N            random bytes before the frame (--noise-bytes K, default 3)\n"
    "  --no-cr N            leave out the frame's carriage return\n"
    "  --burst N            send several frames in one write (--burst-frames K, default 3)\n"
    "\n"
    "replay: sends the reads of a recording (probe line --record FILE) with the\n"
    "pauses between them as recorded, once a reader has opened the line; then\n"
    "waits for the reader to close it. The whole file is checked first: a file\n"
    "that is not a recording, a truncated one, one with a time that is negative,\n"
    "goes back or is more than a day after the port opened, or a file larger\n"
    "than a day of the line can fill, sends nothing (exit status 1).\n";

// Only the signal handler sets this; the sleeping loops poll it, and an interrupted sleep returns
// so they can check it.
volatile sig_atomic_t StopRequested = 0;
void RequestStop(int) { StopRequested = 1; }

// Status 2 means a usage or setup error; main returns 1 for a recording that does not load.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "instrument_sim: %s\n", message.c_str());
  std::exit(2);
}

// The whole text must be a base-10 number from low to high. Empty text, trailing characters such
// as "3x", overflow (reported through errno) and out-of-range values are refused, and *value is
// then left unchanged.
bool ParseLong(const std::string& text, long low, long high, long* value) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || n < low || n > high) return false;
  *value = n;
  return true;
}

struct Options {
  bool thermometer = true;
  std::string replay;  // a recording to play back instead of an instrument
  std::string device;
  std::string link;
  double rate = 2.0;
  // 0 means no limit: sends go on until a stop.
  long count = 0;
  long seed = 1;
  bool verbose = false;
  Waveform t1, t2, lux;
  fe::TemperatureUnit t1Unit = fe::TemperatureUnit::Celsius;
  fe::TemperatureUnit t2Unit = fe::TemperatureUnit::Celsius;
  bool t1Tenths = true;
  bool t2Tenths = true;
  fe::LightUnit lightUnit = fe::LightUnit::Lux;
  Faults faults;
  // Set in milliseconds from 0 to 60000; PlayInstrument turns it into seconds.
  double splitGapMs = -1;  // negative: a third of the period
};

Waveform WaveOrFail(const std::string& text) {
  Waveform wave;
  std::string error;
  if (!ParseWaveform(text, &wave, &error)) Fail(error);
  return wave;
}

// Fail never returns, so no value is needed after it.
fe::TemperatureUnit TemperatureUnitOrFail(const std::string& option, const std::string& text) {
  if (text == "C" || text == "c") return fe::TemperatureUnit::Celsius;
  if (text == "F" || text == "f") return fe::TemperatureUnit::Fahrenheit;
  Fail(option + ": expected C or F, not '" + text + "'");
}

// The defaults are set first so that options replace them. --help and --version are found anywhere
// in the arguments before anything else is checked, so "instrument_sim bogus --help" still prints
// the usage.
Options ParseOptions(int argc, char** argv) {
  Options o;
  o.t1 = WaveOrFail("sine:21.5:2.5:30");
  o.t2 = WaveOrFail("ramp:15:25:60");
  o.lux = WaveOrFail("walk:450:20:0:2000");

  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(Usage, stdout);
      std::exit(0);
    }
    if (a == "--version") {
      std::printf("instrument_sim %s\n", PROJECT_VERSION_TEXT);
      std::exit(0);
    }
  }
  if (args.empty()) Fail("missing the instrument: thermometer or lightmeter, or replay (see --help)");
  size_t first = 1;
  if (args[0] == "thermometer") {
    o.thermometer = true;
  } else if (args[0] == "lightmeter") {
    o.thermometer = false;
  } else if (args[0] == "replay") {
    // A second argument that starts with "--" counts as a missing file, so "replay --verbose" is
    // refused instead of being read as a file name.
    if (args.size() < 2 || args[1].rfind("--", 0) == 0) Fail("replay: missing the recording file (see --help)");
    o.replay = args[1];
    first = 2;
  } else {
    Fail("unknown instrument '" + args[0] + "': expected thermometer, lightmeter or replay");
  }
  const bool replay = !o.replay.empty();

  for (size_t i = first; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool hasValue = false;
    const size_t equals = name.find('=');
    // Both --name=value and --name value are accepted; an '=' is split off only in an argument
    // that starts with "--".
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      hasValue = true;
    }
    // take() advances i past the value it consumes. Fail exits, so no path falls through without a
    // value.
    auto take = [&]() -> std::string {
      if (hasValue) return value;
      if (i + 1 >= args.size()) Fail(name + " needs a value");
      return args[++i];
    };
    auto takeCount = [&](long low, long high) {
      long n = 0;
      const std::string text = take();
      if (!ParseLong(text, low, high, &n)) {
        Fail(name + ": expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
             text + "'");
      }
      return n;
    };
    auto flag = [&]() {
      if (hasValue) Fail(name + " takes no value");
    };
    const bool forThermometer = name.rfind("--t1", 0) == 0 || name.rfind("--t2", 0) == 0;
    const bool forLightMeter = name == "--lux" || name == "--unit";
    const bool forReplay = name == "--device" || name == "--link" || name == "--verbose";
    // Each option is checked against the mode before it is used. Replay takes only --device,
    // --link and --verbose; --t1 and --t2 options belong to the thermometer; --lux and --unit
    // belong to the light meter. Other options, such as --rate and the faults, serve both
    // instruments; "lightmeter --t1 5" is refused.
    if (replay ? !forReplay : (forThermometer && !o.thermometer) || (forLightMeter && o.thermometer)) {
      Fail(name + " does not apply to " + (replay ? std::string("replay") : "the " + args[0]));
    }

    if (name == "--device") {
      o.device = take();
    } else if (name == "--link") {
      o.link = take();
    } else if (name == "--rate") {
      const std::string text = take();
      char* end = nullptr;
      o.rate = std::strtod(text.c_str(), &end);
      // The negated test also refuses NaN, which strtod accepts from the text "nan".
      if (text.empty() || *end != '\0' || !(o.rate > 0 && o.rate <= 60)) {
        Fail("--rate: expected frames per second above 0 and at most 60 (what 9600 bits/s carries), not '" + text + "'");
      }
    } else if (name == "--count") {
      o.count = takeCount(1, 1000000000);
    } else if (name == "--seed") {
      o.seed = takeCount(0, 2147483647);
    } else if (name == "--verbose") {
      flag();
      o.verbose = true;
    } else if (name == "--t1") {
      o.t1 = WaveOrFail(take());
    } else if (name == "--t2") {
      o.t2 = WaveOrFail(take());
    } else if (name == "--t1-unit") {
      o.t1Unit = TemperatureUnitOrFail(name, take());
    } else if (name == "--t2-unit") {
      o.t2Unit = TemperatureUnitOrFail(name, take());
    } else if (name == "--t1-whole") {
      flag();
      o.t1Tenths = false;
    } else if (name == "--t2-whole") {
      flag();
      o.t2Tenths = false;
    } else if (name == "--lux") {
      o.lux = WaveOrFail(take());
    } else if (name == "--unit") {
      const std::string unit = take();
      if (unit == "lux") {
        o.lightUnit = fe::LightUnit::Lux;
      } else if (unit == "fc" || unit == "ft-cd") {
        o.lightUnit = fe::LightUnit::FootCandles;
      } else {
        Fail("--unit: expected lux or fc, not '" + unit + "'");
      }
    } else if (name == "--split") {
      o.faults.splitEvery = static_cast<int>(takeCount(1, 1000000));
    } else if (name == "--split-gap") {
      o.splitGapMs = static_cast<double>(takeCount(0, 60000));
    } else if (name == "--noise") {
      o.faults.noiseEvery = static_cast<int>(takeCount(1, 1000000));
    } else if (name == "--noise-bytes") {
      o.faults.noiseBytes = static_cast<int>(takeCount(1, 64));
    } else if (name == "--no-cr") {
      o.faults.noCrEvery = static_cast<int>(takeCount(1, 1000000));
    } else if (name == "--burst") {
      o.faults.burstEvery = static_cast<int>(takeCount(1, 1000000));
    } else if (name == "--burst-frames") {
      // At least 2, since FramesInNextSend only makes a burst of more than one frame.
      o.faults.burstFrames = static_cast<int>(takeCount(2, 64));
    } else {
      Fail("unknown option '" + args[i] + "' (see --help)");
    }
  }
  return o;
}

// Says once per reading that a value had to be clamped.
struct ClampNote {
  const char* reading;
  bool said = false;
  void Check(bool clamped, double value, double sent) {
    if (!clamped || said) return;
    said = true;
    std::fprintf(stderr, "instrument_sim: %s %g does not fit the frame's four digits; sending %g\n", reading, value, sent);
  }
};

// options is declared first, so it is already bound when the wave copies are initialised from it.
struct Instrument {
  const Options& options;
  std::mt19937 random;
  Waveform t1Wave = options.t1, t2Wave = options.t2, luxWave = options.lux;  // a walk keeps its state here
  ClampNote t1Note{"T1"}, t2Note{"T2"}, luxNote{"illuminance"};

  // T1 is drawn before T2 from the shared generator, so a given seed repeats the same values. The
  // note reports the value actually sent: 1234.5 in tenths clamps to 9999 digits and is noted as
  // 999.9.
  std::string NextFrame(double seconds) {
    if (options.thermometer) {
      const double v1 = NextValue(t1Wave, seconds, random);
      const double v2 = NextValue(t2Wave, seconds, random);
      const fe::QuantizedTemperature t1 = fe::QuantizeTemperature(v1, options.t1Tenths, options.t1Unit);
      const fe::QuantizedTemperature t2 = fe::QuantizeTemperature(v2, options.t2Tenths, options.t2Unit);
      t1Note.Check(t1.clamped, v1, fe::TemperatureValue(t1.temperature));
      t2Note.Check(t2.clamped, v2, fe::TemperatureValue(t2.temperature));
      return fe::EncodeThermometerFrame(t1.temperature, t2.temperature);
    }
    const double value = NextValue(luxWave, seconds, random);
    const fe::QuantizedReading reading = fe::QuantizeIlluminance(value);
    // The note shows the digits as sent, so a negative illuminance is noted as 0.
    luxNote.Check(reading.clamped, value, reading.digits);
    return fe::EncodeLightFrame(reading.digits, options.lightUnit);
  }
};

double Seconds(const timespec& t) { return t.tv_sec + t.tv_nsec / 1e9; }

// floor keeps the fraction in [0, 1), so one carry is enough, and a negative time still leaves
// tv_nsec non-negative. A tv_nsec of 0.8e9 plus 0.5 s gives 1.3e9, which carries to one more
// second and 0.3e9.
timespec After(timespec t, double seconds) {
  const double whole = std::floor(seconds);
  t.tv_sec += static_cast<time_t>(whole);
  t.tv_nsec += static_cast<long>((seconds - whole) * 1e9);
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

// Sleeps until `when`; false when a stop was requested meanwhile.
bool SleepUntil(const timespec& when) {
  // The deadline is absolute on the monotonic clock, so a sleep that a signal interrupts resumes
  // toward the same instant without drift. Any error other than EINTR ends the wait.
  while (!StopRequested) {
    const int result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr);
    if (result == 0) return !StopRequested;
    if (result != EINTR) return false;
  }
  return false;
}

// The target of the symbolic link at path; false for anything else.
bool LinkTarget(const std::string& path, std::string* target) {
  char buffer[4096];
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
  // readlink does not add a terminating NUL, and a result that fills the buffer may be cut short,
  // so that case is refused.
  if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) return false;
  target->assign(buffer, static_cast<size_t>(n));
  return true;
}

// A link that an earlier run left when it could not clean up (killed): one
// to a pseudo-terminal's slave, /dev/pts/N, or to the device this run is
// given. Replacing it loses nothing, since a link holds no data and its
// target is not touched. Anything else at the path is someone's.
bool StaleSimulatorLink(const std::string& path, const std::string& device) {
  std::string target;
  if (!LinkTarget(path, &target)) return false;
  if (!device.empty() && target == device) return true;
  // Matches "/dev/pts/" followed by digits only: /dev/pts/3 matches, but "/dev/pts/" alone or
  // /dev/pts/ptmx does not.
  const std::string pts = "/dev/pts/";
  return target.size() > pts.size() && target.compare(0, pts.size(), pts) == 0 &&
         target.find_first_not_of("0123456789", pts.size()) == std::string::npos;
}

// Whether --link may use the path: nothing is there, or a stale link.
// Refuses (exit 2) before anything is opened otherwise.
bool CheckLinkPath(const std::string& path, const std::string& device) {
  struct stat status {};
  // lstat examines the link itself, not what it points to.
  if (lstat(path.c_str(), &status) != 0) {
    // Nothing at the path: it is free, and false means there is no stale link to replace.
    if (errno == ENOENT) return false;
    Fail("--link " + path + ": " + std::strerror(errno));
  }
  if (S_ISLNK(status.st_mode) && StaleSimulatorLink(path, device)) return true;
  const char* what = S_ISREG(status.st_mode)   ? "a file"
                     : S_ISDIR(status.st_mode) ? "a directory"
                     : S_ISLNK(status.st_mode) ? "a symbolic link that is not the simulator's"
                                               : "a device or other special file";
  Fail("--link " + path + ": " + what +
       " is there; only a link of an earlier run (to /dev/pts/N or to the --device) is replaced");
}

// A symbolic link at `path` to `target`. A stale link is replaced in one
// step; otherwise the path must still be free (symlink never replaces).
bool PointLink(const std::string& path, const std::string& target, bool replaceStale) {
  // symlink fails when the path is already taken, so a path that something took after
  // CheckLinkPath is refused.
  if (!replaceStale) return symlink(target.c_str(), path.c_str()) == 0;
  // The new link is made under a temporary name and renamed over the stale one, so the path is
  // replaced in one step. The process id keeps the temporary names of concurrent runs apart.
  const std::string temporary = path + ".new" + std::to_string(getpid());
  if (symlink(target.c_str(), temporary.c_str()) != 0) return false;
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    // errno is saved across the cleanup because main reports it.
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
  }
  return true;
}

// Removes the link if it still points at target (another run may own it now).
void RemoveLink(const std::string& path, const std::string& target) {
  std::string now;
  if (LinkTarget(path, &now) && now == target) unlink(path.c_str());
}

// The instrument's frames at its pace, until the count or a stop.
void PlayInstrument(const Options& options, const SimLine& line) {
  // Both generators start from the seed, but the noise generator's seed is mixed with a fixed
  // constant, so adding noise faults leaves the readings unchanged.
  Instrument instrument{options, std::mt19937(static_cast<uint32_t>(options.seed))};
  FrameStream stream;
  stream.faults = options.faults;
  std::mt19937 noiseRandom(static_cast<uint32_t>(options.seed) ^ 0x5EEDu);
  const double period = 1.0 / options.rate;
  // At the default rate of 2, the period is 0.5 s and the default split gap is about 0.167 s.
  const double splitGap = options.splitGapMs >= 0 ? options.splitGapMs / 1000.0 : period / 3;

  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (long send = 0; options.count == 0 || send < options.count; ++send) {
    // Each due time is counted from start, not from the previous send, so a late send does not
    // delay the ones after it. At a rate of 2, send 3 is due at 1.5 s.
    const timespec due = After(start, send * period);
    if (!SleepUntil(due)) break;
    std::vector<std::string> frames;
    // Every frame of a burst is read at the same time, send × period, but NextFrame still advances
    // a walk once per frame.
    for (int i = FramesInNextSend(stream); i > 0; --i) frames.push_back(instrument.NextFrame(send * period));
    const std::vector<LineWrite> writes = PlanSend(stream, frames, noiseRandom);
    timespec at = due;
    for (const LineWrite& write : writes) {
      if (write.pauseBefore) {
        // Split pauses add up from the send's due time.
        at = After(at, splitGap);
        // This break leaves only the inner loop; after a stop, the outer loop's next SleepUntil
        // returns false at once.
        if (!SleepUntil(at)) break;
      }
      const bool listening = ReaderPresent(line);
      // Bytes are written only while a reader has the line; otherwise they are dropped. --verbose
      // reports "no reader" for that case and "lost" for a write that fails with a reader present.
      const bool sent = listening && WriteLine(line, write.bytes);
      if (options.verbose) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "%8.3f %s \"%s\"\n", Seconds(now) - Seconds(start),
                     sent ? "sent" : listening ? "lost" : "no reader", EscapeBytes(write.bytes).c_str());
      }
    }
  }
}

// The whole recording, or false with the reason: nothing is sent from a
// file that is not entirely a recording. A file larger than a recording can
// be is refused unread, and a stream (a pipe, a device) once it is.
bool LoadRecording(const std::string& path, std::vector<RecordedRead>* reads, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  const std::string tooLarge = path + ": larger than a recording can be (more than " +
                               std::to_string(RecordingFileBytesMax) +
                               " bytes, a day of a 9600-baud line with every byte escaped)";
  struct stat status {};
  // Only a regular file has a size worth checking before reading; a pipe or device is checked as
  // its bytes arrive.
  if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > RecordingFileBytesMax) {
    std::fclose(file);
    *error = tooLarge;
    return false;
  }
  std::string text;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, n);
    // Reading stops one chunk past the limit, so an endless stream ends, and the size check below
    // then refuses it.
    if (text.size() > static_cast<size_t>(RecordingFileBytesMax)) break;
  }
  // ferror tells a read error apart from a normal end of file.
  const bool readAll = std::ferror(file) == 0;
  std::fclose(file);
  if (!readAll) {
    *error = path + ": cannot be read";
    return false;
  }
  if (text.size() > static_cast<size_t>(RecordingFileBytesMax)) {
    *error = tooLarge;
    return false;
  }
  // The parser's reason is prefixed with the path.
  if (!ParseRecording(text, reads, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

// Waits until a reader has the line; false on a stop.
bool AwaitReader(const SimLine& line) {
  while (!StopRequested) {
    if (ReaderPresent(line)) return true;
    // Polls every 10 ms.
    timespec pause{0, 10000000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

// The recorded reads with the pauses between them, from the first on, once a
// reader is there; then holds the line until the reader leaves, since
// closing a pseudo-terminal would take from the reader what it has not read.
void PlayRecording(const std::vector<RecordedRead>& reads, const SimLine& line, bool verbose) {
  if (!AwaitReader(line)) return;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  size_t bytes = 0;
  for (const RecordedRead& read : reads) {
    // Times are measured from the first read, so playback begins at once. Reads recorded at 2.0 s
    // and 2.5 s go out at 0 s and 0.5 s after a reader is found.
    if (!SleepUntil(After(start, read.seconds - reads.front().seconds))) return;
    const bool sent = WriteLine(line, read.bytes);
    // Only bytes actually written count toward the total.
    bytes += sent ? read.bytes.size() : 0;
    if (verbose) {
      std::fprintf(stderr, "%8.3f %s \"%s\"\n", read.seconds, sent ? "sent" : "lost", EscapeBytes(read.bytes).c_str());
    }
  }
  std::fprintf(stderr, "instrument_sim: replayed %zu reads, %zu bytes\n", reads.size(), bytes);
  // On a device, tcdrain waits until the output has been sent before the line is closed. A
  // pseudo-terminal is instead held open, polled every 20 ms, until the reader leaves or a stop
  // comes.
  if (!line.pseudoTerminal) {
    tcdrain(line.fd);
    return;
  }
  while (!StopRequested && ReaderPresent(line)) {
    timespec pause{0, 20000000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  // The link path is checked, and the recording loaded, before any line is opened, so a refusal
  // leaves nothing behind.
  const bool staleLink = !options.link.empty() && CheckLinkPath(options.link, options.device);
  std::vector<RecordedRead> recording;
  std::string error;
  if (!options.replay.empty() && !LoadRecording(options.replay, &recording, &error)) {
    std::fprintf(stderr, "instrument_sim: %s; nothing sent\n", error.c_str());
    return 1;
  }

  // sa_flags stays zero, so a caught signal interrupts clock_nanosleep with EINTR and the loops
  // see the stop.
  struct sigaction stop {};
  stop.sa_handler = RequestStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGHUP, &stop, nullptr);
  // With SIGPIPE ignored, a write to a line nobody reads returns an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);

  SimLine line;
  if (!OpenSimLine(options.device, &line, &error)) Fail(error);
  if (!options.link.empty() && !PointLink(options.link, line.connectPath, staleLink)) {
    // errno is taken right after PointLink, before CloseSimLine can change it.
    const std::string reason = std::strerror(errno);
    CloseSimLine(&line);
    Fail("cannot make the link " + options.link + ": " + reason);
  }
  std::printf("%s\n", line.connectPath.c_str());
  // The flush lets a process reading standard output through a pipe get the path at once.
  std::fflush(stdout);

  if (options.replay.empty()) {
    PlayInstrument(options, line);
  } else {
    PlayRecording(recording, line, options.verbose);
  }

  // Only the link this run made, and only while it still leads to this line.
  if (!options.link.empty()) RemoveLink(options.link, line.connectPath);
  CloseSimLine(&line);
  return 0;
}
