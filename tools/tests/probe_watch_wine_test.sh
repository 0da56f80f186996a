#!/usr/bin/env bash
# probe.exe watch under Wine. With the x86 and the x64 probe: an --output
# file already there is refused before any driver loads, unless --append
# (under the same header only, with no second byte-order mark) or --replace;
# a file the probe made is gone when no row went into it. With the x64 one
# and instruments behind COM1 and COM2: the rows hold current readings
# whatever the interval, a column keeps its decimals, and values that stay
# put are named on standard error, and named again when they move.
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
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES LC_NUMERIC
mkdir -p "$work"
log="$work/wine.log"
: >"$log"
ports="$work/ports"
wine_ports_env "$work/prefix"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

wine_ports_prefix "$log"
wine_ports_point "$ports" "$log"

bom=$'\xEF\xBB\xBF'
refusal="already exists and is left as it is: give another file name, or add --append to add the readings to it, or --replace to write over it"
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

  # Appended twice: one mark, one header, the rows of both runs.
  row='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\.[0-9]{3},0'
  for run in 1 2; do
    "${watch[@]}" "$drivers/luxcom1.dll" --output "$csv" --append >"$work/out" 2>"$work/err" ||
      fail "$arch: append run $run: $(cat "$work/err")"
  done
  [ "$(head -c 3 "$csv")" = "$bom" ] && [ "$(grep -c $'\xEF\xBB\xBF' "$csv")" = 1 ] || fail "$arch: byte-order marks: $(od -c "$csv" | head)"
  [ "$(head -n 1 "$csv")" = "${bom}time,ch0" ] && [ "$(tail -n +2 "$csv" | grep -cxE "$row")" = 4 ] &&
    [ "$(wc -l <"$csv")" = 5 ] || { fail "$arch: appended file:"; cat "$csv"; }
  # Other columns, another kind of time: refused, the file as it was.
  cp "$csv" "$work/before"
  for args in "$drivers/thermcom2.dll" "$drivers/luxcom1.dll --utc"; do
    status=0
    read -ra extra <<<"${args#* }"
    [ "$args" = "${args#* }" ] && extra=()
    "${watch[@]}" "${args%% *}" --output "$csv" --append "${extra[@]}" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] && said "$work/err" | grep -qE "^probe: $csv has other columns than these drivers \(column [12] is " ||
      fail "$arch: append $args: exit $status, $(cat "$work/err")"
    cmp -s "$csv" "$work/before" || fail "$arch: append $args changed the file"
  done
  "${watch[@]}" "$drivers/luxcom1.dll" --output "$csv" --replace --utc >"$work/out" 2>"$work/err" ||
    fail "$arch: replace: $(cat "$work/err")"
  [ "$(head -n 1 "$csv")" = "${bom}time (UTC),ch0" ] && [ "$(wc -l <"$csv")" = 3 ] || { fail "$arch: replaced:"; cat "$csv"; }
done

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

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "probe watch under Wine: output files refused, appended and replaced as asked; current rows, decimals and still values as expected"
