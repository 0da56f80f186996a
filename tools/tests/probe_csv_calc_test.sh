#!/usr/bin/env bash
# The CSV of probe watch opened in LibreOffice Calc, with French and with
# English settings: a recording of a thermometer played by the simulator,
# started before it speaks (its first rows hold only times), made by the
# native probe in each language; each cell read back as Calc took it
# (csv_in_calc.py).
# usage: probe_csv_calc_test.sh PROBE THERMCOM2_SO INSTRUMENT_SIM PORT_SHIM WORK_DIR
set -euo pipefail

probe="$(realpath -m "$1")" driver="$(realpath -m "$2")" sim="$(realpath -m "$3")" shim="$(realpath -m "$4")"
work="$(realpath -m "$5")"
if ! command -v soffice >/dev/null; then
  echo "skipped: needs LibreOffice Calc (scripts/install-deps)"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# wait_for CONDITION: 60 s at most, for a loaded machine.
wait_for() { local i; for i in $(seq 600); do eval "$1" && return 0; sleep 0.1; done; return 1; }

for language in fr en; do
  csv="$work/classe-$language.csv" link="$work/com2-$language"
  locale=C.UTF-8
  [ "$language" = fr ] && locale=fr_FR.UTF-8
  # The twin's port, /dev/ttyS1, is the simulator's link. Under
  # AddressSanitizer the preloaded shim comes before its runtime.
  env LD_PRELOAD="$shim" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" PORT_FAULTS_PORT=/dev/ttyS1 PORT_FAULTS="open 1- as=$link" LC_ALL="$locale" \
    "$probe" watch "$driver" --csv --interval 0.25 --wait 0 --output "$csv" >"$work/out" 2>"$work/err-$language" &
  watch_pid=$!
  wait_for '[ -f "$csv" ] && [ "$(wc -l <"$csv")" -ge 3 ]' || fail "$language: no rows before the thermometer spoke"
  "$sim" thermometer --link "$link" --t1 const:19.2 --t2 const:24 >"$work/sim-$language.log" 2>&1 &
  sim_pid=$!
  wait_for '[ "$(grep -c "19.2" "$csv")" -ge 3 ]' || fail "$language: no readings: $(cat "$work/err-$language")"
  kill -INT "$watch_pid"
  wait "$watch_pid" || fail "$language: watch: $(cat "$work/err-$language")"
  kill "$sim_pid"
  wait "$sim_pid" 2>/dev/null || true
  python3 "$(dirname "$0")/csv_in_calc.py" "$csv" "$language" "$work/profile" || fail "$language: as Calc read it:"$'\n'"$(cat "$csv")"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "probe watch's CSV in LibreOffice Calc, French and English: titles as named, times as dates, readings as numbers"
