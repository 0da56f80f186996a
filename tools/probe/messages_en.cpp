// The probe's texts in English. Plain words: what happened and what to do.
#include "messages.h"

const char* EnglishText(MessageId id) {
  switch (id) {
    // Command line
    case MessageId::UsageMissingCommand: return "missing command: info, watch or line (see --help)";
    case MessageId::UsageUnknownCommand: return "unknown command '{1}' (see --help)";
    // Find
    case MessageId::FindListening: return "Listening for {1} s on {2} (receive only)...";
    case MessageId::FindListeningEverywhere: return "Listening for {1} s on every serial port of this computer (receive only)...";
    case MessageId::FindNoPorts:
      return "No serial port on this computer. Plug in the instrument's cable or USB adapter; if the adapter is in, "
             "its own driver may be missing (Device Manager then shows it under \"Other devices\" with a yellow "
             "triangle).";
    case MessageId::FindThermometer: return "a TM906 thermometer";
    case MessageId::FindLightMeter: return "an LX105 light meter";
    case MessageId::FindThermometerDriver: return "the thermometer's driver";
    case MessageId::FindLightMeterDriver: return "the light meter's driver";
    case MessageId::FindInstrument: return "{1}: {2}; its driver: {3}";
    case MessageId::FindKitFiles: return "x86\\{1} for a 32-bit host program, x64\\{1} for a 64-bit one";
    case MessageId::FindKitFilesRenamed:
      return "copy x86\\{1} (32-bit host program) or x64\\{1} (64-bit) and rename the copy {2}";
    case MessageId::FindNoDriverFile: return "no driver file opens a port of this name (they open COM1 to COM255)";
    case MessageId::FindNativeTwin: return "{1}, the native twin of {2}";
    case MessageId::FindNoNativeTwin: return "none opens this device natively (the twin for COMN opens /dev/ttyS(N-1))";
    case MessageId::FindDamaged: return " ({1} of {2} readings garbled: check the cable)";
    case MessageId::FindSilent: return "{1}: nothing arrives";
    case MessageId::FindUnfit:
      return "{1}: bytes arrive that fit neither instrument (wrong speed, another device, or a faulty cable)";
    case MessageId::FindInUse: return "{1}: in use by another program (close the host program and try again)";
    case MessageId::FindAccessDenied: return "{1}: access denied";
    case MessageId::FindNoSuchPort: return "{1}: no such port";
    case MessageId::FindNotSerial: return "{1}: not a serial port";
    case MessageId::FindCannotOpen: return "{1}: cannot be opened";
    case MessageId::FindLineFailed: return "{1}: the port failed while listening (adapter unplugged?)";
    case MessageId::FindNoInstrument:
      return "No instrument found. Check that it is switched on and its cable plugged in, then try again.";
    case MessageId::CheckOtherInstrument: return "{1} carries {3}; {2} is {4}: use {5}";
    case MessageId::CheckSilent:
      return "nothing arrives on {1}, the port of {2}: is the instrument on this port and switched on? "
             "(probe find listens on every port)";
    case MessageId::CheckUnfit:
      return "the bytes on {1}, the port of {2}, fit neither instrument (wrong speed, another device, or a faulty "
             "cable)";
    case MessageId::CheckInUse:
      return "{1}, the port of {2}, is in use by another program: {2} reads nothing until that program is closed";
    case MessageId::CheckAccessDenied: return "{1}, the port of {2}: access denied; {2} reads nothing";
    case MessageId::CheckNoSuchPort:
      return "{1}, the port of {2}, does not exist on this computer: {2} reads nothing (probe find lists the ports "
             "there are)";
    case MessageId::CheckCannotOpen: return "{1}, the port of {2}, cannot be opened: {2} reads nothing";
    // Info and watch
    // Line
  }
  return "";
}
