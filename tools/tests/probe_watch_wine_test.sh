#!/usr/bin/env bash
# probe.exe watch under Wine. With the x86 and the x64 probe: an --output
# file already there is refused before any driver loads, unless --append
# (under the same header only, with no second byte-order mark) or --replace;
# a file the probe made is gone when no row went into it. With the x64 one
# and instruments behind COM1 and COM2: the rows hold current readings
# whatever the interval, a column keeps its decimals, and values that stay
# put are named on standard error, and named again when they move. With
# both, a recording started before the instrument on COM2 speaks, into a
# new file and appended to one. With the x86 probe, where CSV files open in
# LibreOffice, its recording as Calc reads it.
# usage: probe_watch_wine_test.sh WIN32_BUILD_DIR WIN64_BUILD_DIR INSTRUMENT_SIM WORK_DIR
set -euo pipefail

win32="$(realpath -m "$1")" win64="$(realpath -m "$2")" sim="$(realpath -m "$3")" work="$(realpath -m "$4")"
for build in "$win32" "$win64"; do
  if ! command -v wine >/dev/null || [ ! -f "$build/tools/probe.exe" ] || [ ! -f "$build/drivers/thermcom2.dll" ]; then
    echo "skipped: needs wine and the win32 and win64 builds ($build)"
    exit 77
  fi
done

source "$(dirname "$0")/../wine_ports.sh"
wine_ports_test_start "$work"

bom=$'\xEF\xBB\xBF'
refusal="already exists and is left as it is: give another file name, or add --append to add the readings to it (--replace would delete what it holds and write the new readings in its place)"
# said FILE: its lines that are not the check of a driver's port before it loads.
said() { grep -v "^probe: COM[0-9]*[,:]" "$1" || true; }

for build in "$win32" "$win64"; do
  probe="$build/tools/probe.exe" drivers="$build/drivers" arch="${build##*/}"
  csv="$work/$arch mesures.csv" missing="$work/thermcom9.dll"
  watch=(wine "$probe" watch --csv --count 2 --interval 0.05 --wait 0)

  # Refused before any driver loads: a driver that is not there is not named.
  printf 'the first recording\r\n' >"$csv"
  cp "$csv" "$work/before"
  for args in "$drivers/luxcom1.dll" "$missing" "$missing --append --replace"; do
    status=0
    read -ra extra <<<"${args#* }"
    [ "$args" = "${args#* }" ] && extra=()
    "${watch[@]}" "${args%% *}" --output "$csv" "${extra[@]}" >"$work/out" 2>"$work/err" || status=$?
    expected="probe: $csv $refusal"
    [ "${#extra[@]}" -gt 0 ] && expected="probe: --append and --replace cannot go together: choose one"
    [ "$status" = 2 ] && [ "$(cat "$work/err")" = "$expected" ] ||
      fail "$arch: watch $args onto a file there: exit $status, '$(cat "$work/err")', expected '$expected'"
    cmp -s "$csv" "$work/before" || fail "$arch: watch $args changed the file there: $(cat "$csv")"
  done
  # A driver that does not load leaves no file behind, and an existing one
  # as it was.
  for mode in --append --replace; do
    status=0
    "${watch[@]}" "$missing" --output "$csv" $mode >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 1 ] && grep -q "^probe: $missing: no such file" "$work/err" || fail "$arch: missing driver $mode: exit $status, $(cat "$work/err")"
    cmp -s "$csv" "$work/before" || fail "$arch: a driver that did not load $mode changed the file: $(cat "$csv")"
  done
  rm -f "$csv"
  for mode in "" --append --replace; do
    "${watch[@]}" "$missing" --output "$csv" $mode >/dev/null 2>&1 || true
    [ ! -e "$csv" ] || { fail "$arch: a driver that did not load $mode left $(cat "$csv")"; rm -f "$csv"; }
  done

  # Appended to a file not there: made, with one mark and one header whose
  # cells hold their names only, its cells empty (no instrument here). (Rows added to
  # a file with content wait for the units: see below.)
  # A T between date and time where .csv files open in LibreOffice (below).
  row='[0-9]{4}-[0-9]{2}-[0-9]{2}[T ][0-9:]{8}\.[0-9]{3},'
  "${watch[@]}" "$drivers/luxcom1.dll" --output "$csv" --append >"$work/out" 2>"$work/err" ||
    fail "$arch: append to a file not there: $(cat "$work/err")"
  [ "$(head -c 3 "$csv")" = "$bom" ] && [ "$(grep -c $'\xEF\xBB\xBF' "$csv")" = 1 ] || fail "$arch: byte-order marks: $(od -c "$csv" | head)"
  [ "$(head -n 1 "$csv")" = "${bom}time,ch0" ] && [ "$(tail -n +2 "$csv" | grep -cxE "$row")" = 2 ] &&
    [ "$(wc -l <"$csv")" = 3 ] || { fail "$arch: appended file:"; cat "$csv"; }
  # Other columns, another kind of time: refused, the file as it was.
  cp "$csv" "$work/before"
  for args in "$drivers/thermcom2.dll" "$drivers/luxcom1.dll --utc"; do
    status=0
    read -ra extra <<<"${args#* }"
    [ "$args" = "${args#* }" ] && extra=()
    "${watch[@]}" "${args%% *}" --output "$csv" --append "${extra[@]}" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] && said "$work/err" | grep -qE "^probe: $csv has other columns than these drivers \(column [123] is " ||
      fail "$arch: append $args: exit $status, $(cat "$work/err")"
    cmp -s "$csv" "$work/before" || fail "$arch: append $args changed the file"
  done
  "${watch[@]}" "$drivers/luxcom1.dll" --output "$csv" --replace --utc >"$work/out" 2>"$work/err" ||
    fail "$arch: replace: $(cat "$work/err")"
  [ "$(head -n 1 "$csv")" = "${bom}time (UTC),ch0" ] && [ "$(wc -l <"$csv")" = 3 ] || { fail "$arch: replaced:"; cat "$csv"; }
done

# A recording started before the instrument speaks, with both probes: the
# thermometer on COM2 only once watch runs (the simulator makes the port's
# link then). Into a new file: rows with empty cells, never 0, then values
# with the decimals of the frames (whole degrees sent in tenths: 18.0, heard
# once the thermometer speaks), and the header's names get their units.
# Appended to a file whose header has the units: nothing until the units are
# known, then rows under it.
degC=$'\xC2\xB0C' degF=$'\xC2\xB0F'
time_re='[0-9]{4}-[0-9]{2}-[0-9]{2}[T ][0-9:]{8}\.[0-9]{3}'
# wait_for CONDITION: 60 s at most, for a loaded machine.
wait_for() { local i; for i in $(seq 600); do eval "$1" && return 0; sleep 0.1; done; return 1; }
for build in "$win32" "$win64"; do
  probe="$build/tools/probe.exe" drivers="$build/drivers" arch="${build##*/}"
  for mode in new append; do
    csv="$work/$arch classe.csv"
    rm -f "$csv" "$ports/com2"
    extra=()
    if [ "$mode" = append ]; then
      printf '%stime,T1 %s,T2 %s,T1*10 %s,T2*10 %s\r\n2026-05-04 08:00:00.000,19.5,70.1,195,701\r\n' \
        "$bom" "$degC" "$degF" "$degC" "$degF" >"$csv"
      cp "$csv" "$work/before"
      extra=(--append --count 6)
    fi
    wine "$probe" watch "$drivers/thermcom2.dll" --csv --interval 0.25 --wait 0 --output "$csv" "${extra[@]}" \
      >"$work/out" 2>"$work/err" &
    watch_pid=$!
    if [ "$mode" = new ]; then
      wait_for '[ -f "$csv" ] && [ "$(wc -l <"$csv")" -ge 3 ]' || fail "$arch: no rows while COM2 was silent: $(cat "$work/err")"
    else
      wait_for 'grep -q "^probe: nothing is added to $csv until the readings of thermcom2.dll have come" "$work/err"' ||
        fail "$arch: --append before the instrument spoke said: $(cat "$work/err")"
      cmp -s "$csv" "$work/before" || fail "$arch: --append wrote before the units were known: $(cat "$csv")"
    fi
    "$sim" thermometer --link "$ports/com2" --t1 const:18 --t2 const:70 --t2-unit F >"$work/sim-late.log" 2>&1 &
    sim_pid=$!
    if [ "$mode" = new ]; then
      wait_for 'grep -q ",18\.0,70\.0,180,700" "$csv"' || fail "$arch: no values once COM2 spoke: $(cat "$work/err")"
      kill "$watch_pid" 2>/dev/null || true
    fi
    wait "$watch_pid" 2>/dev/null || [ "$mode" = new ] || fail "$arch: watch --append: $(cat "$work/err")"
    kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true
    rows=$(tail -n +2 "$csv" | tr -d '\r' | grep -v '^2026-05-04 08:00:00.000,19.5' | sed -E "s/^$time_re,/T,/" | uniq | tr '\n' ' ')
    header="${bom}time,T1 $degC,T2 $degF,T1*10 $degC,T2*10 $degF"
    if [ "$mode" = new ]; then
      expected="T,,,, T,18.0,70.0,180,700 "
    else
      expected="T,18.0,70.0,180,700 "
      [ "$(sed -n 2p "$csv")" = $'2026-05-04 08:00:00.000,19.5,70.1,195,701\r' ] || fail "$arch: the appended file's first row changed"
    fi
    [ "$(head -n 1 "$csv" | tr -d '\r')" = "$header" ] || fail "$arch $mode: header $(head -n 1 "$csv"), expected $header"
    [ "$rows" = "$expected" ] || { fail "$arch $mode: rows, repeats left out: '$rows', expected '$expected'"; cat "$csv"; }
  done
done
rm -f "$ports/com2"

# The instruments, for the x64 probe: a light meter whose reading climbs by
# one each frame behind COM1, and behind COM2 a thermometer played back:
# T1 at 23.9 for 5 s, then at 24.0.
probe="$win64/tools/probe.exe" drivers="$win64/drivers"
"$sim" lightmeter --link "$ports/com1" --rate 10 --lux ramp:0:9000:900 >"$work/sim-lightmeter.log" 2>&1 &
pids+=($!)
{
  echo "serial-line-recording 1"
  for i in $(seq 50); do printf '%d.%d "402011109860239\\r"\n' $((i / 10)) $((i % 10)); done
  for i in $(seq 50 90); do printf '%d.%d "402011109860240\\r"\n' $((i / 10)) $((i % 10)); done
  echo "end 91 reads $((91 * 16)) bytes"
} >"$work/bath.rec"
"$sim" replay "$work/bath.rec" --link "$ports/com2" >"$work/sim-replay.log" 2>&1 &
pids+=($!)
wine_ports_wait_links "$ports" || fail "the simulators made no links"

# Read twice a second whatever the interval: the second row, 4 s after the
# first, holds a reading of about then (some 35 frames on), not the frame
# that followed the first row's.
wine "$probe" watch "$drivers/luxcom1.dll" --csv --interval 4 --count 2 --wait 60 >"$work/out" 2>"$work/err" ||
  fail "watch luxcom1: $(cat "$work/err")"
mapfile -t lux < <(tail -n +2 "$work/out" | cut -d, -f2 | tr -d '\r')
[ "${#lux[@]}" = 2 ] && [ $((lux[1] - lux[0])) -ge 10 ] ||
  fail "watch --interval 4: rows $(tail -n +2 "$work/out" | tr '\n' ' '), expected the second at least 10 frames on"

# The bath: 23.9, then 24.0 written with its decimal; the span shortened
# for the test, said once when still, once when moving, and again. The
# recording of an earlier run goes first: watch never writes over a file.
rm -f "$work/bath.csv"
wine "$probe" watch "$drivers/thermcom2.dll" --csv --interval 0.25 --count 40 --wait 60 --quiet-after 1 \
  --output "$work/bath.csv" >"$work/out" 2>"$work/err" || fail "watch thermcom2: $(cat "$work/err")"
still="probe: thermcom2.dll: none of its readings has changed for 1 s. Is the instrument still on, and its cable plugged in? (A steady bath can hold a value that long.)"
moving="probe: thermcom2.dll: its readings are changing again."
[ "$(said "$work/err")" = "$still"$'\n'"$moving"$'\n'"$still" ] || { fail "watch thermcom2: standard error:"; cat "$work/err"; }
rows=$(tail -n +2 "$work/bath.csv" | cut -d, -f2- | tr -d '\r' | uniq | tr '\n' ' ')
[ "$rows" = "23.9,98.6,239,986 24.0,98.6,240,986 " ] || fail "the bath's rows, repeats left out: $rows"

# The kit's CSV in LibreOffice Calc, French and English: where Calc opens
# CSV files (scalc.exe answers for .csv), the x86 probe writes its times in
# the form Calc takes for a date and time.
if command -v soffice >/dev/null; then
  calc='C:\Program Files\LibreOffice\program\scalc.exe'
  mkdir -p "$WINEPREFIX/drive_c/Program Files/LibreOffice/program"
  : >"$WINEPREFIX/drive_c/Program Files/LibreOffice/program/scalc.exe"
  # HKCR: Wine's shell reads its associations there only.
  wine reg add 'HKCR\.csv' /ve /d LibreOffice.CalcCsv.1 /f >>"$log" 2>&1
  wine reg add 'HKCR\LibreOffice.CalcCsv.1\shell\open\command' /ve /d "\"$calc\" -o \"%1\"" /f >>"$log" 2>&1
  for language in fr en; do
    locale=C.UTF-8
    [ "$language" = fr ] && locale=fr_FR.UTF-8
    csv="$work/kit-$language.csv"
    rm -f "$csv"
    LC_ALL="$locale" wine "$win32/tools/probe.exe" watch "$win32/drivers/luxcom1.dll" --csv --interval 0.25 --count 6 \
      --wait 60 --output "$csv" >"$work/out" 2>"$work/err" || fail "kit's CSV, $language: $(cat "$work/err")"
    grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T' "$csv" || fail "kit's CSV, $language: times without a T: $(head -n 2 "$csv")"
    python3 "$(dirname "$0")/csv_in_calc.py" "$csv" "$language" "$work/calc-profile" ||
      fail "kit's CSV, $language, as Calc read it:"$'\n'"$(cat "$csv")"
  done
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "probe watch under Wine: output files refused, appended and replaced as asked; current rows, decimals and still values as expected"
