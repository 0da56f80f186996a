// The probe's texts in English. Plain words: what happened and what to do.
#include "messages.h"

// Every case returns a fixed pattern for Text. Only {N} and {N:singular|plural} are filled; any
// other brace or bar is printed as written, so the '|' in the help's "fr|en" stays as it is.
const char* EnglishText(MessageId id) {
  switch (id) {
    // Command line
    case MessageId::HelpForTeachers:
      // {2}, the example driver file, is filled in two places and {1}, the example port, in one;
      // the rest is shown as written, line ends included.
      return "probe: which serial port an instrument is on, which driver file serves it,\n"
             "and whether a driver reads it.\n"
             "\n"
             "  probe find [PORT...] [--seconds N]\n"
             "      Listens on every serial port (or on the ports named) for a few seconds\n"
             "      and says what each one carries: a TM906 thermometer, an LX105 light\n"
             "      meter, nothing, or bytes that fit neither; and for each instrument, the\n"
             "      driver file to copy. probe with nothing after it does the same.\n"
             "      Example:  probe find\n"
             "\n"
             "  probe info DRIVER... [--wait SECONDS]\n"
             "      Loads a driver file (the file you copy for the host program) and\n"
             "      shows the driver's title, its inputs and their values; the driver\n"
             "      opens its port as it loads.\n"
             "      Example:  probe info {2}\n"
             "\n"
             "  probe watch DRIVER... [--interval SECONDS] [--count N] [--csv] [--output FILE]\n"
             "      Reads every input of the drivers every second and shows them in a\n"
             "      table, or saves them into a file for a spreadsheet (--csv with\n"
             "      --output).\n"
             "      Example:  probe watch {2} --csv --output readings.csv\n"
             "\n"
             "  probe line PORT [--seconds N] [--count N]\n"
             "      Opens the port as the drivers do, without a driver, and shows each\n"
             "      message of the instrument as it arrives, with what it reads. It never\n"
             "      sends anything to the instrument.\n"
             "      Example:  probe line {1}\n"
             "\n"
             "  probe help           this text (also: probe /?, -h, --help)\n"
             "  probe --version      the version of the probe\n"
             "\n"
             "Options:\n"
             "  --seconds N          find: listen this long; line: stop after N seconds\n"
             "  --wait SECONDS       info, watch: wait at most this long for the instrument's\n"
             "                       first message (default 2)\n"
             "  --interval SECONDS   watch: the time between two rows (default 1); probe reads\n"
             "                       the drivers twice a second, whatever the interval\n"
             "  --count N            watch: stop after N readings; line: after N messages\n"
             "  --csv                watch: for a spreadsheet, in this computer's format\n"
             "                       (list separator, decimal sign), with the local date\n"
             "                       and time of each reading; add --output FILE to save\n"
             "                       it into a file\n"
             "  --utc                with --csv: the time in UTC (2026-05-04T09:30:00.120Z)\n"
             "  --output FILE        watch: write into FILE instead of on the screen\n"
             "                       (a file that is already there is left as it is, unless:)\n"
             "  --append             watch --output: add the readings to the file\n"
             "  --replace            watch --output: write over the file\n"
             "  --lang fr|en         the language of the messages (default: that of Windows)\n"
             "\n"
             "Ctrl-C ends watch and line. Exit status: 0 done (find: an instrument was\n"
             "found), 1 no instrument found, a driver that cannot be loaded or a port that\n"
             "cannot be opened, 2 a mistake on the command line or a file that cannot be\n"
             "written.\n";
    case MessageId::HelpForDevelopers:
      // Starts with a line end, so it stands apart from what comes before it. It has no
      // placeholder, so any arguments given are left unused.
      return "\n"
             "For developers:\n"
             "  probe line PORT --record FILE\n"
             "      also writes every read with its time into FILE, which\n"
             "      instrument_sim replay FILE plays back on a pseudo-terminal.\n"
             "  The native build loads the drivers' Linux twins (thermcom2.so) the same\n"
             "  way. The line settings are those of the drivers: 9600 bits/s, 8 data bits,\n"
             "  no parity, 1 stop bit, receive only.\n";
    // The usage texts quote what was typed and point to probe help.
    case MessageId::UsageUnknownCommand: return "unknown command '{1}' (see probe help)";
    case MessageId::UsageUnknownOption: return "unknown option '{1}' (see probe help)";
    case MessageId::UsageNeedsValue: return "{1} needs a value (see probe help)";
    case MessageId::UsageWatchOnly: return "{1} applies to watch only (see probe help)";
    case MessageId::UsageLineOnly: return "{1} applies to line only (see probe help)";
    case MessageId::UsageFindAndLineOnly: return "{1} applies to find and line only (see probe help)";
    case MessageId::UsageWatchAndLineOnly: return "{1} applies to watch and line only (see probe help)";
    case MessageId::UsageInfoAndWatchOnly: return "{1} applies to info and watch only (see probe help)";
    case MessageId::UsageCsvOnly: return "{1} applies to watch --csv only (see probe help)";
    // {1} is the option that takes seconds and {2} what was typed after it.
    case MessageId::UsageExpectedSeconds: return "{1}: expected a number of seconds, not '{2}'";
    case MessageId::UsageExpectedCount: return "--count: expected a whole number above 0, not '{1}'";
    case MessageId::UsageUnknownLanguage: return "--lang: expected fr or en, not '{1}'";
    case MessageId::UsageLineOnePort: return "line: give one port, for example  probe line {1}";
    case MessageId::UsageMissingDriver:
      // {1}, the command, is filled twice: once alone and once inside the example command line.
      return "{1}: give the driver file, for example  probe {1} {2}  (probe find says which one)";
    case MessageId::HintDriverGivenToLine:
      // The file typed is put into a ready command, so the user can type that command as shown.
      return "{1} is a driver file, not a port: to try the driver, type  probe info {1}";
    case MessageId::HintPortGivenToDriverCommand:
      // {1}, the command, is not used here; the port, {2}, is written three times.
      return "{2} is a serial port, not a driver file: to see what arrives on it, type  probe line {2}  "
             "or  probe find {2}";
    case MessageId::HintDriverAsCommand:
      return "unknown command '{1}': to try this driver, type  probe info {1}";
    case MessageId::HintPortAsCommand:
      return "unknown command '{1}': to see what arrives on this port, type  probe line {1}  or  probe find {1}";
    // The leading line end leaves a blank line between the last output and this request.
    case MessageId::PressEnterToClose: return "\nPress Enter to close this window.";
    // Find
    case MessageId::FindListening: return "Listening for {1} s on {2} (receive only)...";
    case MessageId::FindListeningEverywhere: return "Listening for {1} s on every serial port of this computer (receive only)...";
    case MessageId::FindNoPorts:
      return "No serial port on this computer. Plug in the instrument's cable or USB adapter; if the adapter is in, "
             "its own driver may be missing (Device Manager then shows it under \"Other devices\" with a yellow "
             "triangle).";
    // The instrument names carry their article, so they can follow "carries" in
    // CheckOtherInstrument or stand as a line's {2}.
    case MessageId::FindThermometer: return "a TM906 thermometer";
    case MessageId::FindLightMeter: return "an LX105 light meter";
    case MessageId::FindThermometerDriver: return "the thermometer's driver";
    case MessageId::FindLightMeterDriver: return "the light meter's driver";
    case MessageId::FindInstrument: return "{1}: {2}; its driver: {3}";
    // The doubled backslash gives one backslash in the text, so {1} reads as a path inside each
    // folder.
    case MessageId::FindKitFiles: return "x86\\{1} for a 32-bit host program, x64\\{1} for a 64-bit one";
    case MessageId::FindKitFilesRenamed:
      // {1} appears twice and {2}, the name to give the copy, once.
      return "copy x86\\{1} (32-bit host program) or x64\\{1} (64-bit) and rename the copy {2}";
    case MessageId::FindKitFilesCopied:
      return "x86\\{2} (already there) for a 32-bit host program, x64\\{2} (already there) for a 64-bit one";
    case MessageId::FindKitFilesCopiedX86:
      // This text and the next mirror each other: the half that already holds the copy names it,
      // and the other says to copy {1} and rename it {2}.
      return "x86\\{2} (already there) for a 32-bit host program; for a 64-bit one, copy x64\\{1} and rename "
             "the copy {2}";
    case MessageId::FindKitFilesCopiedX64:
      return "for a 32-bit host program, copy x86\\{1} and rename the copy {2}; x64\\{2} (already there) for a "
             "64-bit one";
    case MessageId::FindNoDriverFile: return "no driver file opens a port of this name (they open COM1 to COM255)";
    case MessageId::FindNativeTwin: return "{1}, the native twin of {2}";
    case MessageId::FindNoNativeTwin: return "none opens this device natively (the twin for COMN opens /dev/ttyS(N-1))";
    // Starts with a space and opens a bracket, so it is added straight after another line's text.
    // {2:reading|readings} agrees with the total, as in " (1 of 3 readings garbled: check the
    // cable)".
    case MessageId::FindDamaged: return " ({1} of {2} {2:reading|readings} garbled: check the cable)";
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
    case MessageId::FindFindingFile:
      // Starts with two spaces and "or", so it reads as an indented alternative under the line it
      // follows.
      return "  or one file for every PC of the lab, which finds the instrument's port by itself: {1}";
    case MessageId::FindThermometers: return "TM906 thermometers";
    case MessageId::FindLightMeters: return "LX105 light meters";
    case MessageId::FindFindingTwoOfAKind:
      return "There are {1} on {2}: use the numbered driver files above, one per port. {3}, which finds its port by "
             "itself, would take one of them, and which one is not promised.";
    case MessageId::FindFindingOtherDevice:
      // {3:finds its|find their} agrees with the number of files: with one the text reads "which
      // finds its port", with two "which find their port".
      return "Bytes that fit neither instrument arrive on {1}, perhaps from another device: use the numbered driver "
             "files above. {2}, which {3:finds its|find their} port by itself, would open {1} too, and opening a port "
             "resets some boards (microcontroller boards).";
    // The driver texts above carry "the", so "{2} is {4}" reads as a sentence.
    case MessageId::CheckOtherInstrument: return "{1} carries {3}; {2} is {4}: use {5}";
    case MessageId::CheckUnfit:
      return "the bytes on {1}, the port of {2}, fit neither instrument (wrong speed, another device, or a faulty "
             "cable)";
    case MessageId::CheckInUse:
      // CheckInUse, CheckAccessDenied, CheckNoSuchPort and CheckCannotOpen each say that the
      // driver reads nothing in the meantime.
      return "{1}, the port of {2}, is in use by another program: {2} reads nothing until that program is closed";
    case MessageId::CheckAccessDenied: return "{1}, the port of {2}: access denied; {2} reads nothing";
    case MessageId::CheckNoSuchPort:
      return "{1}, the port of {2}, is not on this computer now: {2} reads nothing until {1} is there. Plug the "
             "adapter into the same USB socket as when it got {1} (probe find lists the ports there are)";
    case MessageId::CheckCannotOpen:
      return "{1}, the port of {2}, cannot be opened now ({3}): {2} reads nothing until it can (it tries again "
             "every second)";
    // Info and watch
    case MessageId::LoadNoSuchFile: return "{1}: no such file";
    case MessageId::LoadNoSuchFileButThere:
      // {2} is filled twice, the second time inside a ready probe info command.
      return "{1}: no such file here; there is one at {2}: give that path, for example  probe info {2}";
    case MessageId::LoadNoSuchFileNearName:
      return "{1}: no such file, but there is {2}: did you mean  probe info {2}?";
    case MessageId::LoadNotLoadable: return "{1}: cannot be loaded: {2}";
    case MessageId::LoadOnlyThirtyTwoBit:
      // This text and the next mirror each other: each names the folder of the running probe.exe
      // and offers both ways out, the other file or the other probe.exe.
      return "{1} cannot be loaded, as this probe.exe (from x86) loads 32-bit files only (error 193); take the "
             "file from the x86 folder, or use the probe.exe of the x64 folder";
    case MessageId::LoadOnlySixtyFourBit:
      return "{1} cannot be loaded, as this probe.exe (from x64) loads 64-bit files only (error 193); take the "
             "file from the x64 folder, or use the probe.exe of the x86 folder";
    case MessageId::LoadNotWindowsLibrary:
      return "{1} cannot be loaded, as it is not a Windows library, a DLL (error 193)";
    case MessageId::LoadNotADriver:
      // {2:is|are} agrees with the count: "1 of the 58 functions a driver has is missing", but "3
      // of the 58 ... are missing"; {3} gives their names.
      return "{1}: not a driver for these instruments: {2} of the 58 functions a driver has {2:is|are} missing: {3}";
    // The four labels end in a colon, as the field names of info's output.
    case MessageId::InfoDriver: return "driver:";
    case MessageId::InfoTitle: return "title:";
    case MessageId::InfoDescription: return "description:";
    case MessageId::InfoInputs: return "analog inputs:";
    case MessageId::InfoNoNameYet: return "(no name yet)";
    case MessageId::InfoNoInput: return "none";
    case MessageId::NothingArrived:
      return "nothing came from the instrument within {1} s: the names and values shown are those from "
             "before any reading. Is the instrument on, its cable in, and on this driver's port? "
             "(probe find says where it is)";
    case MessageId::NothingArrivedFinding:
      // The choice on {3} covers the whole clause: one driver "finds its instrument's port by
      // itself", two "find their instruments' ports by themselves".
      return "nothing came from the instrument within {1} s: the names and values shown are those from before any "
             "reading. {2} {3:finds its instrument's port by itself|find their instruments' ports by themselves}, "
             "which takes about 3 s from the first reading: give more time (--wait 10). Is the instrument on and its "
             "cable in? (probe find says where it is)";
    case MessageId::WatchNoInput: return "the drivers have no analog input to watch";
    case MessageId::WatchTimeColumn: return "time";
    case MessageId::CannotWrite: return "cannot write {1}";
    case MessageId::NotADiskFile: return "cannot write {1}: not a file on disk (a device?)";
    // Line
    case MessageId::LineListening:
      return "listening on {1} as the drivers do, without sending anything (Ctrl-C ends)";
    case MessageId::LineSilence:
      return "(nothing for {1} s: is the instrument on, its cable in, and on this port?)";
    case MessageId::FrameThermometer: return "thermometer: {1}";
    case MessageId::FrameLightMeter: return "light meter: {1}";
    case MessageId::FrameNeither: return "FITS NEITHER INSTRUMENT (wrong speed, faulty cable, other instrument or noise)";
    // FrameNeitherReadings, FrameNoEnd and FrameTooShort start with "; ", so each extends a
    // frame's line rather than standing alone.
    case MessageId::FrameNeitherReadings: return "; a driver would read: thermometer {1}; light meter {2}";
    case MessageId::FrameNoEnd: return "; no end of line: nothing read";
    case MessageId::FrameTooShort: return "; too short: nothing read";
    case MessageId::PortNoSuchPort:
      return "{1}: no such port (is the adapter plugged in?); probe find lists the ports there are";
    case MessageId::PortInUse:
      return "{1}: in use by another program ({2}); close the program that holds it (often the host "
             "program) and try again";
    case MessageId::PortAccessDenied:
      // PortAccessDenied names the right to ask for. PortAccessDeniedOrInUse, which OpenLinePort
      // picks for access denied on Windows, says instead to close the program that holds the port.
      return "{1}: access denied ({2}); ask for the right to use serial ports (on Linux, the dialout group)";
    case MessageId::PortAccessDeniedOrInUse:
      return "{1}: in use by another program, or access denied ({2}); close the program that holds it "
             "(often the host program) and try again";
    // {3}, an example port, is offered as a correct name to give.
    case MessageId::PortNotSerial: return "{1}: not a serial port ({2}); give a port's name, such as {3}";
    case MessageId::PortCannotOpen: return "{1}: cannot be opened ({2})";
    // Names 9600 bits/s, the rate that OpenLinePort sets.
    case MessageId::PortCannotSet: return "{1}: cannot be set to 9600 bits/s ({2})";
    // {2} follows "hung up" with no space or bracket of its own, so whatever fills it brings its
    // own separator, and an empty {2} leaves "the line hung up;".
    case MessageId::PortHungUp: return "{1}: the line hung up{2}; is the adapter still plugged in?";
    case MessageId::PortFailed: return "{1}: the line failed ({2}); is the adapter still plugged in?";
    // Ends the system's message in SystemMessage: the system's text, a comma, then this.
    case MessageId::SystemErrorNumber: return "error {1}";
    // Starts with "; " so that it follows a port message.
    case MessageId::PortDidYouMean: return "; did you mean {1}?";
    // Watch: an --output file already there, and readings that stay put
    case MessageId::UsageAppendOrReplace: return "--append and --replace cannot go together: choose one";
    case MessageId::UsageOutputOnly: return "{1} applies to watch --output only (see probe help)";
    case MessageId::OutputExists:
      return "{1} already exists and is left as it is: give another file name, or add --append to add the "
             "readings to it (--replace would delete what it holds and write the new readings in its place)";
    case MessageId::OutputOtherColumns:
      // {5} comes right after "added to it" and before the colon; OutputHolds starts with a space
      // and a bracket to fit there, and an empty {5} lets the sentence go straight on.
      return "{1} has other columns than these drivers (column {2} is \"{3}\" there, \"{4}\" here), so nothing "
             "was added to it{5}: give another file name, for example {6}";
    case MessageId::OutputOtherTimes:
      // {4} here takes OutputHolds or nothing, as {5} does in OutputOtherColumns.
      return "{1} writes its times another way (\"{2}\" there, \"{3}\" here), so nothing was added to it{4}: "
             "give another file name, for example {5}";
    case MessageId::WatchReadingsStill:
      return "{1}: none of its readings has changed for {2} s. Is the instrument still on, and its cable "
             "plugged in? (A steady bath can hold a value that long.)";
    case MessageId::WatchLightStill:
      return "{1}: its reading has not changed for {2} s. Is the instrument still on, and its cable plugged in? "
             "(A steady light can hold a value that long.)";
    case MessageId::WatchReadingsMoving: return "{1}: its readings are changing again.";
    // Watch: a recording started before the instrument speaks, a unit that
    // changes, a port that goes while another appears
    case MessageId::OutputHolds: return " (the file, unchanged, holds {1} {1:reading|readings}, from {2} to {3})";
    case MessageId::WatchAppendWaiting:
      return "nothing is added to {1} until the readings of {2} have come, so that their units can be checked "
             "against the file's columns; waiting for them (Ctrl-C ends)";
    case MessageId::WatchSilentAtStart:
      return "{1}: nothing has come from its instrument within {2} s. Its columns stay empty until the instrument "
             "sends, and watch goes on; the units are added to the columns' names then.";
    case MessageId::WatchNothingYet:
      return "{1}: nothing has come from its instrument for {2} s, since watch started, so its columns are empty. "
             "Is the instrument switched on, and its cable and adapter plugged in? (probe find says which port it "
             "is on)";
    case MessageId::WatchFirstReadings:
      return "{1}: its instrument has started sending; its readings are recorded from now on.";
    case MessageId::WatchUnitChanged:
      // {2} is filled twice: as the unit now sent and as the new header's text.
      return "{1}: the instrument now sends \"{2}\" where it sent \"{3}\": the rows from here on come under a new "
             "header that says \"{2}\".";
    case MessageId::WatchUnitChangedNewFile:
      // {4} is the file that ends here and {5} the one the recording goes on in; {3} is filled
      // twice.
      return "{1}: the instrument now sends \"{2}\" where it sent \"{3}\". So that no value stands under "
             "another unit, {4} ends here with the readings in \"{3}\", and the recording goes on in {5}.";
    case MessageId::WatchPortGone:
      // {1}, the driver's port, appears three times and {2}, the new port, twice.
      return "{1} is gone and {2} has appeared: if the adapter is on {2}, use {4} ({3} reads {1} only; its readings "
             "stay at their last values until {1} is back)";
    case MessageId::WatchPortStillMissing:
      return "{1}, the port of {3}, is still not there, and {2} has appeared: if the adapter is on {2}, use {4}";
    // Watch: a file that cannot be written while recording (a full disk)
    case MessageId::WatchCannotStart:
      return "cannot write to {1}: the disk is full, or the file cannot be written there, so nothing was "
             "recorded. Free some space, or record into another folder (--output)";
    case MessageId::WatchCannotWrite:
      return "cannot write to {1}: the disk is full, or the file cannot be written there, so the readings are "
             "not being recorded. Free some space, or record into another folder (--output); watch goes on, and "
             "records them again as soon as it can";
    case MessageId::WatchWritingAgain:
      // The choice carries the verb as well, so "1 reading was" and "3 readings were" both agree.
      return "{1} can be written again: the readings are recorded from now on ({2} {2:reading was|readings were} "
             "not recorded)";
    case MessageId::WatchHeaderNotWritten:
      return "cannot write the units into the header of {1}: the disk is full, or the file cannot be written "
             "there, so its columns are named without their units. Free some space, or record into another "
             "folder (--output)";
    case MessageId::WatchHeaderHeld:
      return "cannot write the units into the header of {1}: another program has the file open (a spreadsheet?). "
             "The readings go on into {1}, under columns named without their units; close the file in that "
             "program, and watch adds the units when the next one is known or when it ends";
    case MessageId::WatchReadingsLost:
      // As in WatchWritingAgain, the choice on {1} carries its verb.
      return "{1} {1:reading was|readings were} not recorded, as the file could not be written (a full disk, or a "
             "folder where files cannot be written)";
    // Names near a driver's or a port's
    case MessageId::NameMissOpensBuiltPort:
      return "{1} opens {2}: its name gives no port, so it opens the port it was made for; to open {3}, rename it {4}";
    case MessageId::NameMissOpensOtherPort:
      return "{1} does not open {2}: its name gives no port, so it opens the port it was made for; to open {2}, "
             "rename it {3}";
    case MessageId::NameMissExtensionHidden:
      // Starts with a space and a bracket, so it can be joined straight after either of the two
      // texts above.
      return " (its name ends in the extension twice, as happens where Windows hides extensions: in Explorer, type "
             "{1} alone)";
    case MessageId::HintPortMeantAsCommand:
      return "unknown command '{1}': to see what arrives on {2}, type  probe line {2}  or  probe find {2}";
    // Ports that do not answer or go away; the summary of line
    case MessageId::FindLate:
      return "{1}: did not answer in time; a Bluetooth port whose device is off can do this";
    case MessageId::CheckLate:
      // {3} is the number of seconds the port was given to answer.
      return "{1}, the port of {2}, did not answer within {3} s (a Bluetooth port whose device is off can do "
             "this): {2} reads nothing until the port answers, and tries it again about once a second";
    case MessageId::PortGone:
      return "{1}: the port is gone ({2}); is the adapter still plugged in, its device switched on?";
    case MessageId::LineSummaryRate:
      // {1:message|messages} and {6:fits|fit} each agree with their own count, as in "1 message
      // ... 0 fit neither instrument" or "12 messages ... 1 fits neither instrument".
      return "{1} {1:message|messages} in {2} s, {3} whole; from the first whole message to the last, {4} s: "
             "{5} per second (an instrument sends about 2); {6} {6:fits|fit} neither instrument";
    case MessageId::LineSummaryNoRate:
      // Same agreement as above, with {5} the count that fits neither; {4} is how many whole
      // messages a rate needs.
      return "{1} {1:message|messages} in {2} s, {3} whole; no rate below {4} whole messages; {5} {5:fits|fit} "
             "neither instrument";
    // Slips: a misspelt command, a driver beside the probe, a copy named as its original
    case MessageId::UsageCommandMeant:
      // {2}, the command meant, appears twice: in the question and in what to type.
      return "unknown command '{1}': did you mean {2}? Nothing was run: type the command again with {2}.";
    case MessageId::DriverBesideProbe: return "{1} is not in this folder: using {2}, the one beside probe.exe.";
    case MessageId::NameCopyOpensBuiltPort:
      // {3} and {4}, a driver's name and the port it opens, stand as the example of the naming
      // rule.
      return "{1} opens {2}, as the file it was copied from does: its name gives no port, so it opens the port it "
             "was made for. The number in a driver's name is its port ({3} opens {4}), and no instrument of its "
             "kind was found on the ports: once its instrument is plugged in and on, name the copy for that "
             "instrument's port.";
    case MessageId::NameCopyForHeardPort:
      // {5}, an instrument with its article, comes after "there is", and {3} is the name to give
      // the copy for it.
      return "{1} opens {2}, as the file it was copied from does: its name gives no port, so it opens the port it "
             "was made for. The number in a driver's name is its port: there is {5} on {4}; for it, rename the "
             "copy {3}.";
    case MessageId::NameMissNameTaken:
      return "{1} does not open {2}: its name gives no port, so it opens the port it was made for; {3}, the name "
             "that opens {2}, is already another file's in this folder.";
    case MessageId::NameCopyNotNeeded:
      return "{1} opens {2}, as the file it was copied from does: its name gives no port, so it opens the port it "
             "was made for. This copy is not needed: the instruments of its kind that were found have their "
             "drivers beside it ({3}); you can delete it.";
    // ListText passes the items before the last, already joined by commas, as {1}, so there is no
    // comma before "and".
    case MessageId::ListLast: return "{1} and {2}";
  }
  // Reached only for an id that no case above names; Text then gives an empty text.
  return "";
}
