#!/usr/bin/env bash
# The Windows probe on the real DLLs under Wine: its errors, the texts of
# the three deliverables in UTF-8, and readings that travel from the
# simulator through pseudo-terminals behind COM1 and COM2, bursty
# frames included; and probe line on both ports, with a recording that the
# simulator plays back. In English, and in French where the user's language
# is French (LANG=fr_FR.UTF-8 gives Wine's user its UI language): the help,
# the hints, and a CSV for a French spreadsheet.
# usage: probe_wine_test.sh WIN32_BUILD_DIR INSTRUMENT_SIM WORK_DIR
set -euo pipefail

win32="$(realpath -m "$1")" sim="$(realpath -m "$2")" work="$(realpath -m "$3")"
probe="$win32/tools/probe.exe"
drivers="$win32/drivers"
if ! command -v wine >/dev/null || [ ! -f "$probe" ] || [ ! -f "$drivers/thermcom2.dll" ]; then
  echo "skipped: needs wine and the win32 build ($probe)"
  exit 77
fi

source "$(dirname "$0")/../wine_ports.sh"
wine_ports_test_start "$work"

# expect_run NAME EXIT STDOUT_FILE ERROR_START -- COMMAND...: the exit status,
# the whole standard output, and standard error: empty when ERROR_START is,
# else one line that begins with it.
expect_run() {
  local name="$1" code="$2" out_expected="$3" err_start="$4"
  shift 5
  local status=0
  "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$code" ] || fail "$name: exit $status, expected $code"
  cmp -s "$work/out" "$out_expected" || { fail "$name: standard output differs:"; diff "$out_expected" "$work/out" || true; }
  if [ -z "$err_start" ]; then
    [ ! -s "$work/err" ] || fail "$name: standard error: $(cat "$work/err")"
  elif [ "$(wc -l <"$work/err")" -ne 1 ] || [ "$(head -c ${#err_start} "$work/err")" != "$err_start" ]; then
    fail "$name: standard error: '$(cat "$work/err")', expected one line beginning '$err_start'"
  fi
}

# Errors: nothing there, not a DLL, a DLL without the interface.
printf 'not a library\n' >"$work/notes.dll"
empty="$work/empty"; : >"$empty"
expect_run "missing file" 1 "$empty" "probe: $work/nothing.dll: no such file" -- wine "$probe" info "$work/nothing.dll"
expect_run "not a DLL" 1 "$empty" \
  "probe: $work/notes.dll cannot be loaded, as it is not a Windows library, a DLL (error 193)" \
  -- wine "$probe" info "$work/notes.dll"
system_dll="$WINEPREFIX/drive_c/windows/syswow64/version.dll"
expect_run "DLL without the interface" 1 "$empty" \
  "probe: $system_dll: not a driver for these instruments: 58 of the 58 functions a driver has are missing: ea, nea, ead, " \
  -- wine "$probe" info "$system_dll"
expect_run "bad argument" 2 "$empty" "probe: unknown command 'peek'" -- wine "$probe" peek x.dll
# Ports that do not exist, by name and from COM10 on by device path. (Wine
# does not refuse a second open of a port, so "in use" shows natively only.)
# In the probe's words alone, not the system's ("The system cannot find the
# file specified").
expect_run "line on a missing port" 1 "$empty" \
  "probe: COM9: no such port (is the adapter plugged in?); probe find lists the ports there are" \
  -- wine "$probe" line COM9 --seconds 60
expect_run "line on a missing COM12" 1 "$empty" "probe: COM12: no such port (" -- wine "$probe" line COM12 --seconds 60
status=0
LANG=fr_FR.UTF-8 wine "$probe" line COM9 --seconds 60 >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] && [ "$(cat "$work/err")" = \
  "probe : COM9 : ce port n'existe pas (l'adaptateur est-il branché ?) ; probe find donne la liste des ports présents" ] ||
  fail "line on a missing port in French: exit $status, standard error: $(cat "$work/err")"

# The help for a teacher, in the user's language; /? as on Windows. Nothing
# of what only a developer has (the simulator, the native twins), which the
# kit does not carry.
wine "$probe" /? </dev/null >"$work/help-en" 2>"$work/err" || fail "probe /?: $(cat "$work/err")"
LANG=fr_FR.UTF-8 wine "$probe" help </dev/null >"$work/help-fr" 2>"$work/err" || fail "probe help in French"
for pair in "help-en:Example:  probe find" "help-en:Example:  probe line COM4" "help-en:Example:  probe info thermcom4.dll" \
            "help-fr:Exemple :  probe find" "help-fr:Exemple :  probe line COM4" "help-fr:celle de Windows"; do
  grep -qF "${pair#*:}" "$work/${pair%%:*}" || fail "${pair%%:*}: no '${pair#*:}' in: $(cat "$work/${pair%%:*}")"
done
for word in /dev/ developers développeurs instrument_sim .so Linux pseudo-terminal; do
  ! grep -qF -- "$word" "$work/help-en" "$work/help-fr" || fail "the Windows help says '$word'"
done

# Hints: a port written loosely, a name given to the wrong command.
for given in "COM 4" 4 com04; do
  expect_run "line '$given'" 1 "$empty" "probe: $given: no such port (" -- wine "$probe" line "$given" --seconds 60
  grep -qF "; did you mean COM4?" "$work/err" || fail "line '$given': no hint in: $(cat "$work/err")"
done
LANG=fr_FR.UTF-8 expect_run "line 'COM 4' in French" 1 "$empty" "probe : COM 4 : ce port n'existe pas (" \
  -- wine "$probe" line "COM 4" --seconds 60
grep -qF " ; vouliez-vous dire COM4 ?" "$work/err" || fail "French hint: $(cat "$work/err")"
expect_run "line given a driver" 2 "$empty" \
  "probe: thermcom4.dll is a driver file, not a port: to try the driver, type  probe info thermcom4.dll" \
  -- wine "$probe" line thermcom4.dll
expect_run "info given a port" 2 "$empty" \
  "probe: COM4 is a serial port, not a driver file: to see what arrives on it, type  probe line COM4  or  probe find COM4" \
  -- wine "$probe" info COM4
# Run from the kit's root, a driver named without its folder is found in
# x86: used when it is beside the probe, else given as the path to type.
mkdir -p "$work/kit/x86"
cp "$probe" "$drivers/luxcom3.dll" "$work/kit/x86/"
(cd "$work/kit" && wine x86/probe.exe info luxcom3.dll --wait 0) >"$work/out" 2>"$work/err" ||
  fail "info luxcom3.dll from the kit's root: $(cat "$work/err")"
grep -qxF 'driver:        x86\luxcom3.dll' "$work/out" || fail "info from the kit's root: $(cat "$work/out")"
(cd "$work/kit" && wine "$probe" info luxcom3.dll) >"$work/out" 2>"$work/err" && fail "info luxcom3.dll from the kit's root loaded"
grep -qxF 'probe: luxcom3.dll: no such file here; there is one at x86\luxcom3.dll: give that path, for example  probe info x86\luxcom3.dll' \
  "$work/err" || fail "info from the kit's root with another probe: $(cat "$work/err")"

# The instruments: constant readings, so that what arrives can be compared.
"$sim" thermometer --link "$ports/com2" --rate 10 --t1 const:-12.3 --t2 const:98.6 --t2-unit F \
  >"$work/sim-thermometer.log" 2>&1 &
pids+=($!)
"$sim" lightmeter --link "$ports/com1" --rate 10 --lux const:1234 --unit fc --burst 3 \
  >"$work/sim-lightmeter.log" 2>&1 &
pids+=($!)
wine_ports_wait_links "$ports" || fail "the simulators made no links"

# probe line: every frame with both decoders' readings. Each run opens the
# port anew and may find the tail of a frame first: the first frame line is
# left out.
line_frames() { sed -n 's/^ *[0-9]*\.[0-9]\{3\}  \(".*\)$/\1/p' "$1" | tail -n +2; }
thermometer_line='"412011109860123\r"  thermometer: T1 -12.3 °C, T2 +98.6 °F'
light_line='"400160000001234\r"  light meter: 1234 Ft-cd'
for port in COM2 COM1; do
  expected="$thermometer_line"
  [ "$port" = COM1 ] && expected="$light_line"
  wine "$probe" line "$port" --count 4 --seconds 60 --record "$work/line-$port.rec" >"$work/line-$port" 2>"$work/err" ||
    fail "line $port: $(cat "$work/err")"
  [ "$(head -n 1 "$work/line-$port")" = "listening on $port as the drivers do, without sending anything (Ctrl-C ends)" ] ||
    fail "line $port: first line: $(head -n 1 "$work/line-$port")"
  frames=$(line_frames "$work/line-$port" | grep -cxF "$expected" || true)
  others=$(line_frames "$work/line-$port" | grep -cvxF "$expected" || true)
  [ "$frames" -ge 3 ] && [ "$others" = 0 ] || { fail "line $port: expected lines '$expected', got:"; cat "$work/line-$port"; }
  grep -qE '^[0-9]+ messages? in [0-9.]+ s, [0-9]+ whole; .*; 0 fit neither instrument$' "$work/line-$port" ||
    fail "line $port: no summary in: $(tail -n 1 "$work/line-$port")"
done
# Windows takes COM1.rec for the port COM1: the probe writes no recording
# there, or anywhere but to a file.
expect_run "recording into a port" 2 "$empty" "probe: cannot write COM1.rec: not a file on disk" \
  -- wine "$probe" line COM1 --seconds 60 --record COM1.rec

cat >"$work/expected-info" <<TEXT
driver:        $drivers/thermcom2.dll
title:         Thermomètre TM906 en Com2:
description:   DLL pour thermomètre TM906 en com2:, par Vandrelle, le 25 janvier 2003
analog inputs:
   0  "T1 °C"           -12.3
   1  "T2 °F"           98.6
   2  "T1*10 °C"        -123
   3  "T2*10 °F"        986
driver:        $drivers/luxcom1.dll
title:         luxmètre LX105, com1:
description:   DLL pour luxmètre  LX105 en com1:, par Vandrelle, le 22 janvier 2003
analog inputs:
   0  "(Ft-cd)"         1234
TEXT
expect_run "info thermcom2 luxcom1" 0 "$work/expected-info" "" \
  -- wine "$probe" info "$drivers/thermcom2.dll" "$drivers/luxcom1.dll" --wait 60

# luxcom2 shares COM2 with the thermometer: only its texts are compared.
wine "$probe" info "$drivers/luxcom2.dll" --wait 0 >"$work/out" 2>"$work/err" || fail "info luxcom2: $(cat "$work/err")"
for line in "title:         luxmètre LX105, com2:" \
            "description:   DLL pour luxmètre  LX105 en com2:, par Vandrelle, le 22 janvier 2003"; do
  grep -qxF "$line" "$work/out" || fail "info luxcom2: no line '$line' in: $(cat "$work/out")"
done

# Watch, as CSV into a file: the rows hold the instruments' readings. Each
# probe run opens the ports anew, and a driver decodes whatever tail of a
# frame it finds at the start of a line like any frame; so the thermometer
# sends whole frames here (split frames are covered by the Wine tests), and
# the first row is left out all the same.
# In UTC as asked, and for a French spreadsheet: semicolons, decimal
# commas, local times; both UTF-8 with the byte-order mark that tells a
# spreadsheet so.
bom=$'\xEF\xBB\xBF'
# watch never writes over a file: the files of an earlier run go first.
rm -f "$work/readings.csv" "$work/mesures.csv"
wine "$probe" watch "$drivers/thermcom2.dll" "$drivers/luxcom1.dll" --csv --utc --count 6 --interval 0.3 --wait 60 \
  --output "$work/readings.csv" >"$work/out" 2>"$work/err" || fail "watch: $(cat "$work/err")"
header="${bom}time (UTC),thermcom2.dll:T1 °C,thermcom2.dll:T2 °F,thermcom2.dll:T1*10 °C,thermcom2.dll:T2*10 °F,luxcom1.dll:(Ft-cd)"
[ "$(head -n 1 "$work/readings.csv")" = "$header" ] || fail "CSV header: $(head -n 1 "$work/readings.csv")"
rows=$(tail -n +3 "$work/readings.csv" | grep -cE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]{12}Z,-12\.3,98\.6,-123,986,1234$' || true)
[ "$rows" = 5 ] || { fail "CSV rows:"; cat "$work/readings.csv"; }
LANG=fr_FR.UTF-8 wine "$probe" watch "$drivers/thermcom2.dll" "$drivers/luxcom1.dll" --csv --count 6 --interval 0.3 \
  --wait 60 --output "$work/mesures.csv" >"$work/out" 2>"$work/err" || fail "watch in French: $(cat "$work/err")"
header="${bom}heure;thermcom2.dll:T1 °C;thermcom2.dll:T2 °F;thermcom2.dll:T1*10 °C;thermcom2.dll:T2*10 °F;luxcom1.dll:(Ft-cd)"
[ "$(head -n 1 "$work/mesures.csv")" = "$header" ] || fail "French CSV header: $(head -n 1 "$work/mesures.csv")"
rows=$(tail -n +3 "$work/mesures.csv" |
       grep -cE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]{3};-12,3;98,6;-123;986;1234$' || true)
[ "$rows" = 5 ] || { fail "French CSV rows:"; cat "$work/mesures.csv"; }

# A driver whose port is silent: watch says so once, not on every row, and
# its cells are empty.
wine "$probe" watch "$drivers/luxcom3.dll" --count 3 --interval 0.1 --wait 1 >"$work/out" 2>"$work/err" ||
  fail "watch luxcom3: $(cat "$work/err")"
[ "$(grep -c . "$work/err")" = 1 ] && grep -q '^probe: luxcom3.dll: nothing has come from its instrument within 1 s\. Its columns stay empty ' "$work/err" ||
  fail "watch on a silent port: standard error '$(cat "$work/err")', expected one warning"
[ "$(grep -c '^[0-9]' "$work/out")" = 3 ] && ! grep '^[0-9]' "$work/out" | grep -qE ' 0( |$)' ||
  fail "watch on a silent port: rows: $(cat "$work/out")"

# The recording of COM2, played back natively through COM2 and recorded
# again by probe.exe: the same bytes in the same order, up to the last whole
# frame the first recording holds.
recorded_bytes() { sed -n '3,$s/^[0-9.]* "\(.*\)"$/\1/p' "$1" | tr -d '\n'; }
upto_frame() { awk -v n="$2" 'BEGIN { RS = "\\\\r"; ORS = "\\r" } NR <= n { print }' <<<"$1"; }
first=$(recorded_bytes "$work/line-COM2.rec")
frames=$(grep -o '\\r' <<<"$first" | wc -l)
tail -n 1 "$work/line-COM2.rec" | grep -qE '^end [0-9]+ reads [0-9]+ bytes$' || fail "line-COM2.rec has no end line"
kill "${pids[0]}"; wait "${pids[0]}" 2>/dev/null || true
"$sim" replay "$work/line-COM2.rec" --link "$ports/com2" >"$work/sim-replay.log" 2>&1 &
pids+=($!)
wine_ports_wait_links "$ports" || fail "the replay made no link"
wine "$probe" line COM2 --count "$frames" --seconds 120 --record "$work/again-COM2.rec" >"$work/out" 2>"$work/err" ||
  fail "line COM2 on the replay: $(cat "$work/err")"
again=$(recorded_bytes "$work/again-COM2.rec")
[ "$frames" -ge 4 ] && [ "$(upto_frame "$again" "$frames")" = "$(upto_frame "$first" "$frames")" ] ||
  fail "replayed through COM2, $frames frames: recorded '$first', then '$again'"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "probe under Wine: errors, texts, readings, probe line and a replayed recording as expected"
