// `probe find` on real pseudo-terminals: the simulator's instruments named
// with their port, in English and in French; a silent port, a missing one,
// one that another program holds, and one whose open never returns.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tool_process.h"

namespace {

// The language the probes started meanwhile take from the environment.
class ScopedLanguage {
 public:
  // Saves any existing LC_ALL, then overwrites it; the probes started while this object lives
  // inherit the new locale.
  explicit ScopedLanguage(const char* locale) {
    const char* old = std::getenv("LC_ALL");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("LC_ALL", locale, 1);
  }
  // Restores the earlier value, or removes the variable if it was unset before, so the next case
  // or test does not inherit this locale.
  ~ScopedLanguage() {
    if (had_) setenv("LC_ALL", old_.c_str(), 1);
    else unsetenv("LC_ALL");
  }

 private:
  // Separates an unset LC_ALL from one set to an empty string, which old_ alone could not.
  bool had_ = false;
  std::string old_;
};

// Both locales use the same simulators, ports and arguments; only the expected output differs.
TEST(ProbeFind, NamesEachInstrumentWithItsPortInEitherLanguage) {
  Simulator thermometer({"thermometer", "--rate", "10"});
  Simulator light({"lightmeter", "--rate", "10", "--unit", "fc"});
  const std::string t = thermometer.ConnectPath(), l = light.ConnectPath();
  SilentPort silent;
  ASSERT_FALSE(silent.path.empty());
  TempDir dir;
  // A path in a fresh temporary directory that nothing creates, so find must report it as no such
  // port.
  const std::string missing = dir / "ttyUSB7";
  const std::vector<std::string> args = {"find", t, l, silent.path, missing, "--seconds", "2"};
  // The heading names the ports in argument order, joined by ", " with " and " (" et " in French)
  // before the last one.
  const std::string ports = t + ", " + l + ", " + silent.path + " and " + missing;
  const std::string portsFr = t + ", " + l + ", " + silent.path + " et " + missing;

  struct Case {
    const char* locale;
    std::string out;
  };
  // The literal COMN and (N-1) are expected because these pseudo-terminals are not ttyS devices,
  // so no numbered twin applies.
  const std::string twinEn = "none opens this device natively (the twin for COMN opens /dev/ttyS(N-1))";
  const std::string twinFr = "aucun pilote Linux n'ouvre ce périphérique (celui de COMN ouvre /dev/ttyS(N-1))";
  const Case cases[] = {
      {"C.UTF-8",
       "Listening for 2 s on " + ports + " (receive only)...\n" +                       //
           t + ": a TM906 thermometer; its driver: " + twinEn + "\n" +                  //
           l + ": an LX105 light meter; its driver: " + twinEn + "\n" +                 //
           silent.path + ": nothing arrives\n" +                                        //
           missing + ": no such port\n"},
      {"fr_FR.UTF-8",
       "Écoute de " + portsFr + " pendant 2 s (en réception seulement)...\n" +            //
           t + " : un thermomètre TM906 ; son pilote : " + twinFr + "\n" +              //
           l + " : un luxmètre LX105 ; son pilote : " + twinFr + "\n" +                 //
           silent.path + " : aucune donnée reçue\n" +                                    //
           missing + " : ce port n'existe pas\n"},
  };
  // Each iteration's ScopedLanguage ends with that iteration, so LC_ALL is restored before the
  // next locale runs.
  for (const Case& c : cases) {
    ScopedLanguage language(c.locale);
    // Both simulators must have frames waiting before each locale's run, so find has data to
    // identify within its 2 s.
    ASSERT_TRUE(FramesQueued(t) && FramesQueued(l));
    const Result r = RunCommand(PROBE, args);
    EXPECT_EQ(r.exitCode, 0) << c.locale << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.locale;
    EXPECT_EQ(r.err, "") << c.locale;
  }
  // A clean stop (exit 0) after SIGTERM is expected; Errors() explains a failure.
  EXPECT_EQ(thermometer.Stop(SIGTERM), 0) << thermometer.Errors();
  EXPECT_EQ(light.Stop(SIGTERM), 0) << light.Errors();
}

// The held port yields no instrument and the other port is silent, so find exits 1 and adds its
// advice line.
TEST(ProbeFind, SaysWhenAnotherProgramHoldsAPortAndExitsOneWithoutAnInstrument) {
  SilentPort busy, silent;
  ASSERT_FALSE(busy.path.empty() || silent.path.empty());
  // The drivers' open holds a port exclusively, as a probe reading it does;
  // its first line says it has the port.
  Background holder(PROBE, {"line", busy.path, "--seconds", "60"});
  // Waiting for the holder's first line makes sure the port is already held before find tries it.
  ASSERT_FALSE(holder.ReadLine().empty()) << holder.Errors();

  // In French the listening time has a decimal comma.
  const struct {
    const char* locale;
    std::string out;
  } cases[] = {
      {"C.UTF-8", "Listening for 0.5 s on " + busy.path + " and " + silent.path + " (receive only)...\n" + busy.path +
                      ": in use by another program (close the host program and try again)\n" + silent.path +
                      ": nothing arrives\n" +
                      "No instrument found. Check that it is switched on and its cable plugged in, then try again.\n"},
      {"fr_FR.UTF-8", "Écoute de " + busy.path + " et " + silent.path + " pendant 0,5 s (en réception seulement)...\n" +
                          busy.path + " : occupé par un autre logiciel (fermez le logiciel d'acquisition et recommencez)\n" +
                          silent.path + " : aucune donnée reçue\n" +
                          "Aucun appareil trouvé. Vérifiez que l'appareil est allumé et que son câble est branché, "
                          "puis "
                          "recommencez.\n"},
  };
  for (const auto& c : cases) {
    ScopedLanguage language(c.locale);
    // At 0.5 s the French heading must print "0,5".
    const Result r = RunCommand(PROBE, {"find", busy.path, silent.path, "--seconds", "0.5"});
    EXPECT_EQ(r.exitCode, 1) << c.locale << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.locale;
  }
  // The holder is told to stop with SIGINT and must still exit 0.
  EXPECT_EQ(holder.Stop(SIGINT), 0) << holder.Errors();
}

// The file that finds its port is advised, under its instrument's line, for
// the one instrument of its kind where no other device sends; else the
// numbered files, and why not that one. /dev/ttyS1 stands for the
// thermometer's port (the shim sends its open to the simulator): the native
// twin that finds its port searches the ttyS devices only.
TEST(ProbeFind, AdvisesTheFileThatFindsItsPortOnlyWhereItsSearchHarmsNothing) {
  // Selects what the second port carries in each case.
  enum class Beside { Silence, Thermometer, OtherDevice };
  struct Case {
    const char* locale;
    Beside beside;
    std::string thermometerLines;  // the thermometer's, then {P}'s, the port beside, and what follows
  };
  const std::string twinEn = "its driver: thermcom2.so, the native twin of thermcom2.dll\n";
  const std::string twinFr = "son pilote : thermcom2.so, l'équivalent Linux de thermcom2.dll\n";
  const Case cases[] = {
      {"C.UTF-8", Beside::Silence,
       "/dev/ttyS1: a TM906 thermometer; " + twinEn +
           "  or one file for every PC of the lab, which finds the instrument's port by itself: thermcom.so, the "
           "native twin of thermcom.dll\n{P}: nothing arrives\n"},
      {"fr_FR.UTF-8", Beside::Silence,
       "/dev/ttyS1 : un thermomètre TM906 ; " + twinFr +
           "  ou bien un seul fichier pour tous les PC de la salle, qui trouve lui-même le port de l'appareil : "
           "thermcom.so, l'équivalent Linux de thermcom.dll\n{P} : aucune donnée reçue\n"},
      {"C.UTF-8", Beside::Thermometer,
       "/dev/ttyS1: a TM906 thermometer; " + twinEn +
           "{P}: a TM906 thermometer; its driver: none opens this device natively (the twin for COMN opens "
           "/dev/ttyS(N-1))\nThere are TM906 thermometers on /dev/ttyS1 and {P}: use the numbered driver files "
           "above, one per port. thermcom.so, which finds its port by itself, would take one of them, and which "
           "one is not promised.\n"},
      {"fr_FR.UTF-8", Beside::Thermometer,
       "/dev/ttyS1 : un thermomètre TM906 ; " + twinFr +
           "{P} : un thermomètre TM906 ; son pilote : aucun pilote Linux n'ouvre ce périphérique (celui de COMN "
           "ouvre /dev/ttyS(N-1))\nIl y a des thermomètres TM906 sur /dev/ttyS1 et {P} : utilisez les fichiers de "
           "pilote numérotés ci-dessus, un par port. thermcom.so, qui trouve lui-même son port, en prendrait un, "
           "sans qu'on puisse savoir lequel.\n"},
      {"C.UTF-8", Beside::OtherDevice,
       "/dev/ttyS1: a TM906 thermometer; " + twinEn +
           "{P}: bytes arrive that fit neither instrument (wrong speed, another device, or a faulty cable)\n"
           "Bytes that fit neither instrument arrive on {P}, perhaps from another device: use the numbered driver "
           "files above. thermcom.so, which finds its port by itself, would open {P} too, and opening a port "
           "resets some boards (microcontroller boards).\n"},
      {"fr_FR.UTF-8", Beside::OtherDevice,
       "/dev/ttyS1 : un thermomètre TM906 ; " + twinFr +
           "{P} : des données arrivent, mais elles ne correspondent à aucun des deux appareils (vitesse de "
           "transmission incorrecte, autre appareil ou câble défectueux)\nDes données qui ne correspondent à aucun des deux "
           "appareils arrivent sur {P}, peut-être d'un autre appareil : utilisez les fichiers de pilote numérotés "
           "ci-dessus. thermcom.so, qui trouve lui-même son port, ouvrirait aussi {P}, et l'ouverture d'un port "
           "fait redémarrer certaines cartes (cartes à microcontrôleur).\n"},
  };
  for (const Case& c : cases) {
    ScopedLanguage language(c.locale);
    Simulator thermometer({"thermometer", "--rate", "10"});
    const std::string t = thermometer.ConnectPath();
    // Beside it: a silent port, another thermometer, or a device whose
    // lines fit neither instrument, queued for the probe's read.
    SilentPort silent;
    // All three candidate neighbours are built in every case; beside picks the one passed to find.
    Simulator second({"thermometer", "--rate", "10"});
    const std::string secondPath = second.ConnectPath();
    PtyPair other;
    std::string device;
    // Builds 40 lines, "COUNT 1000\r\n" to "COUNT 1039\r\n", each 12 bytes, 480 in all; WaitQueued
    // waits for all 480 before find runs.
    for (int i = 0; i < 40; ++i) device += "COUNT " + std::to_string(1000 + i) + "\r\n";
    ASSERT_TRUE(other.Opened() && other.Write(device) && other.WaitQueued(device.size())) << other.Error();
    const std::string beside = c.beside == Beside::Silence       ? silent.path
                               : c.beside == Beside::Thermometer ? secondPath
                                                                 : other.SlavePath();
    ASSERT_TRUE(FramesQueued(t) && FramesQueued(secondPath));
    // "open 1-" applies from the first open onward, so every open of /dev/ttyS1 is sent to the
    // thermometer's pseudo-terminal t.
    const Result r = RunWithEnvironment(WithPortShim({"PORT_FAULTS_PORT=/dev/ttyS1", "PORT_FAULTS=open 1- as=" + t}),
                                        PROBE, {"find", "/dev/ttyS1", beside, "--seconds", "2"});
    std::string expected = c.thermometerLines;
    // Each pass searches from the start, which ends the loop because the path inserted for {P}
    // contains no {P} of its own.
    for (size_t at; (at = expected.find("{P}")) != std::string::npos;) expected.replace(at, 3, beside);
    // Only the "C.UTF-8" case starts with 'C', so the first character is enough to choose the
    // heading's language.
    const std::string heading = std::string(c.locale[0] == 'C' ? "Listening for 2 s on /dev/ttyS1 and " + beside +
                                                                     " (receive only)...\n"
                                                               : "Écoute de /dev/ttyS1 et " + beside +
                                                                     " pendant 2 s (en réception seulement)...\n");
    EXPECT_EQ(r.exitCode, 0) << c.locale << ": " << r.err;
    EXPECT_EQ(r.out, heading + expected) << c.locale;
    EXPECT_EQ(r.err, "") << c.locale;
    // Each case starts its own simulators, so both are stopped inside the loop.
    EXPECT_EQ(thermometer.Stop(SIGTERM), 0) << thermometer.Errors();
    EXPECT_EQ(second.Stop(SIGTERM), 0) << second.Errors();
  }
}

// A port whose open never returns (a Bluetooth port whose device is off can
// do this): find reports it in words once the listening time is up, hears
// the other ports all the same, and ends.
TEST(ProbeFind, EndsOnTimeWhenAPortsOpenNeverReturns) {
  Simulator thermometer({"thermometer", "--rate", "10"});
  const std::string t = thermometer.ConnectPath();
  SilentPort away;
  ASSERT_FALSE(away.path.empty());
  ASSERT_TRUE(FramesQueued(t));
  // A 100000000 ms delay (about 27.8 hours) means the open of away never returns within the test,
  // while t is opened normally.
  const Result r = RunWithEnvironment(WithPortShim({"PORT_FAULTS_PORT=" + away.path, "PORT_FAULTS=open 1- delay=100000000"}),
                                      PROBE, {"find", t, away.path, "--seconds", "2"});
  // An exit code of -1 means find did not end, as the message says; 0 means it ended on time
  // despite the stuck open.
  EXPECT_EQ(r.exitCode, 0) << "(-1: find did not end) " << r.err;
  EXPECT_EQ(r.out, "Listening for 2 s on " + t + " and " + away.path + " (receive only)...\n" +  //
                       t + ": a TM906 thermometer; its driver: none opens this device natively (the twin for COMN "
                           "opens /dev/ttyS(N-1))\n" +
                       away.path + ": did not answer in time; a Bluetooth port whose device is off can do this\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(thermometer.Stop(SIGTERM), 0) << thermometer.Errors();
}

TEST(ProbeFind, WithoutPortsListensOnTheSystemsSerialPortsOnly) {
  ScopedLanguage language("C.UTF-8");
  // A pseudo-terminal carrying an instrument is not a port the system lists.
  Simulator thermometer({"thermometer", "--rate", "10"});
  const std::string t = thermometer.ConnectPath();
  // With no ports named, find falls back to the system's serial ports.
  const Result r = RunCommand(PROBE, {"find", "--seconds", "0.5"});
  EXPECT_EQ(r.out.rfind("Listening for 0.5 s on every serial port of this computer (receive only)...\n", 0), 0u)
      << r.out;
  // No pseudo-terminal path appears, even though the thermometer simulator is running.
  EXPECT_EQ(r.out.find("/dev/pts/"), std::string::npos) << r.out;
  // The expected exit code depends on whether this computer really has a TM906 attached: 0 if find
  // reports one, else 1.
  EXPECT_EQ(r.exitCode, r.out.find("TM906") == std::string::npos ? 1 : 0) << r.out;
  EXPECT_EQ(thermometer.Stop(SIGTERM), 0) << thermometer.Errors();
}

}  // namespace
