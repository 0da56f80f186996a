#!/usr/bin/env bash
# probe.exe under Wine (x86 and x64) on ports that hang or go: find and the
# check before info ends on time when a port's open hangs, and the driver
# still gets the port; line stops and says so when the port's status fails
# (hooked, or as Wine fails it once a terminal's other side closed), and paces
# reads that return at once with nothing. The ports misbehave
# through port_hooks.dll, which hooked_start.exe loads into probe.exe: it
# plays port-fault rules (PORT_FAULTS) on kernel32's serial calls on one
# port (PORT_FAULTS_PORT) for the probe and the drivers it loads alike.
# usage: probe_hang_wine_test.sh WIN32_BUILD_DIR WIN64_BUILD_DIR INSTRUMENT_SIM WORK_DIR
set -euo pipefail

win32="$(realpath -m "$1")" win64="$(realpath -m "$2")" sim="$(realpath -m "$3")" work="$(realpath -m "$4")"
builds=()
for build in "$win32" "$win64"; do
  [ -f "$build/tools/hooked_start.exe" ] && [ -f "$build/drivers/thermcom5.dll" ] && builds+=("$build")
done
if ! command -v wine >/dev/null || [ ${#builds[@]} = 0 ]; then
  echo "skipped: needs wine and a Windows build with its test tools ($win32, $win64)"
  exit 77
fi

source "$(dirname "$0")/../wine_ports.sh"
wine_ports_test_start "$work" 3 5 6

# An open that never returns, as far as any run here goes (milliseconds).
never=100000000

"$sim" lightmeter --link "$ports/com3" --lux const:450 >"$work/sim-com3.log" 2>&1 &
pids+=($!)
"$sim" thermometer --link "$ports/com5" --t1 const:21.5 >"$work/sim-com5.log" 2>&1 &
pids+=($!)
wine_ports_wait_links "$ports" 3 5 || fail "no links to the ports"

# hooked SETTINGS... -- COMMAND...: runs COMMAND's probe.exe through
# hooked_start.exe of its build, with the hooks' settings for COM5 or COM6.
hooked() {
  local settings=()
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  local build="$1"
  shift
  timeout 240 env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 "${settings[@]}" wine "$build/tools/hooked_start.exe" "$build/tools/probe.exe" "$@"
}

for build in "${builds[@]}"; do
  arch=$(basename "$build")
  # find: COM5's open never returns; find ends on time all the same.
  status=0
  hooked PORT_FAULTS_PORT=COM5 "PORT_FAULTS=CreateFileW 1- delay=$never" -- "$build" find COM3 COM5 --seconds 2 \
    >"$work/out" 2>"$work/err" || status=$?
  expected="Listening for 2 s on COM3 and COM5 (receive only)...
COM3: an LX105 light meter; its driver: x86\\luxcom3.dll for a 32-bit host program, x64\\luxcom3.dll for a 64-bit one
  or one file for every PC of the lab, which finds the instrument's port by itself: x86\\luxcom.dll for a 32-bit host program, x64\\luxcom.dll for a 64-bit one
COM5: did not answer in time; a Bluetooth port whose device is off can do this"
  [ "$status" = 0 ] || fail "$arch find with a hanging open: exit $status (124: it never ended): $(cat "$work/err")"
  [ "$(cat "$work/out")" = "$expected" ] || { fail "$arch find with a hanging open:"; diff <(echo "$expected") "$work/out" || true; }

  # info: the check gives up on COM5 after its 1.5 s, says the load may
  # wait as long, and the probe's own open, returning late, lets the port go
  # at once: the driver, whose open is as slow, reads the thermometer. The
  # port opens once at a time, as on Windows. Should
  # the probe's late open still hold the port when the driver's returns, the
  # driver takes the port on a later reconnect (each as slow): info waits
  # for the first frame as long as that may take.
  status=0
  hooked LANG=fr_FR.UTF-8 PORT_FAULTS_PORT=COM5 "PORT_FAULTS=CreateFileW 1- delay=4000; CreateFileW 1- deny" -- \
    "$build" info "$build/drivers/thermcom5.dll" --wait 90 >"$work/out" 2>"$work/err" || status=$?
  expected="probe : COM5, le port de thermcom5.dll, n'a pas répondu dans un délai de 1,5 s (cela peut arriver avec un port Bluetooth dont l'appareil est éteint) : thermcom5.dll ne lira rien tant que ce port ne répondra pas ; le pilote essaie de l'ouvrir de nouveau environ une fois par seconde"
  [ "$status" = 0 ] || fail "$arch info on a slow port: exit $status"
  [ "$(cat "$work/err")" = "$expected" ] || { fail "$arch info on a slow port, standard error:"; diff <(echo "$expected") "$work/err" || true; }
  grep -qE '^ +0 +"T1 .*°C" +21,5$' "$work/out" || fail "$arch info on a slow port: no reading of T1: $(cat "$work/out")"

  # line: COM5's status query fails after three good ones: gone, said, ended.
  status=0
  hooked PORT_FAULTS_PORT=COM5 "PORT_FAULTS=ClearCommError 4- fail=22" -- "$build" line COM5 --seconds 200 >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "$arch line on a port that goes: exit $status (124: it never ended)"
  grep -qxE 'probe: COM5: the port is gone \(.*\); is the adapter still plugged in, its device switched on\?' "$work/err" ||
    fail "$arch line on a port that goes, standard error: $(cat "$work/err")"
  tail -n 1 "$work/out" | grep -qE '^[0-9]+ messages? in ' || fail "$arch line on a port that goes: no summary: $(cat "$work/out")"

  # line: every read of COM5 returns at once with nothing, while its status
  # answers: the probe reads at the pace of a read that waits (a tenth of a
  # second), never in a busy loop, which makes thousands of reads a second.
  status=0
  rm -f "$work/reads"
  hooked PORT_FAULTS_PORT=COM5 "PORT_FAULTS=ReadFile 1- empty" PORT_FAULTS_READS="$(winepath -w "$work/reads" 2>/dev/null)" -- \
    "$build" line COM5 --seconds 3 >"$work/out" 2>"$work/err" || status=$?
  reads=$(cat "$work/reads" 2>/dev/null || echo none)
  [ "$status" = 0 ] || fail "$arch line on empty reads: exit $status: $(cat "$work/err")"
  [ "$reads" != none ] && [ "$reads" -ge 1 ] && [ "$reads" -le 45 ] ||
    fail "$arch line on reads that return at once with nothing: $reads reads in 3 s (at most 45 when paced)"
  tail -n 1 "$work/out" | grep -q '^0 messages in ' || fail "$arch line on empty reads: no summary: $(cat "$work/out")"

  # line: COM6's other side closes; Wine then fails its status query by
  # itself: the probe says the port is gone and stops, without a busy loop.
  rm -f "$work/reader" "$work/reads" "$work/out"
  # COM6: a terminal whose other side closes once a reader has it open (the
  # file "reader" appears), as a pulled adapter's does.
  python3 - "$ports/com6" "$work/reader" <<'PY' &
import os, pty, signal, sys, time
master, slave = pty.openpty()
os.symlink(os.ttyname(slave), sys.argv[1])
def leave(*_):
    os.unlink(sys.argv[1])
    sys.exit(0)
signal.signal(signal.SIGTERM, leave)
while not os.path.exists(sys.argv[2]):
    time.sleep(0.05)
os.close(master)
while True:
    time.sleep(60)
PY
  helper=$!
  pids+=($helper)
  wine_ports_wait_links "$ports" 6 || fail "no link to COM6"
  status=0
  hooked PORT_FAULTS_PORT=COM6 PORT_FAULTS_READS="$(winepath -w "$work/reads" 2>/dev/null)" -- "$build" line COM6 --seconds 3 \
    >"$work/out" 2>"$work/err" &
  line=$!
  for _ in $(seq 1200); do grep -q '^listening on COM6' "$work/out" 2>/dev/null && break; sleep 0.1; done
  touch "$work/reader"
  wait "$line" || status=$?
  grep -q '^listening on COM6' "$work/out" || fail "$arch line COM6 did not start: $(cat "$work/err")"
  grep -qE '^probe: COM6: the port is gone \(' "$work/err" || fail "$arch line COM6 after its other side closed: $(cat "$work/err")"
  reads=$(cat "$work/reads" 2>/dev/null || echo none)
  [ "$reads" != none ] && [ "$reads" -le 45 ] ||
    fail "$arch line on a terminal whose other side closed: $reads reads in 3 s (exit $status: $(cat "$work/err"))"
  kill "$helper"
  wait "$helper" 2>/dev/null || true
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "probe under Wine: find and info end on time on a hanging open; line says a gone port and paces empty reads"
