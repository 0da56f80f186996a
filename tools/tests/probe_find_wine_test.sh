#!/usr/bin/env bash
# probe.exe find under Wine, in English and in French: a light meter behind
# COM3, thermometers behind COM4 and COM12, and nothing behind COM5, each a
# pseudo-terminal; luxcom.dll, which finds its port, advised for the one
# light meter, and why not thermcom.dll for two thermometers; the warning of info and watch when a driver's port
# carries the other instrument, or nothing; the advice for a copy named
# as its original, with the port of its instrument; and, above COM8, the
# copy asked for only in a half of the kit that lacks it.
# usage: probe_find_wine_test.sh WIN32_BUILD_DIR WIN64_BUILD_DIR INSTRUMENT_SIM WORK_DIR
set -euo pipefail

win32="$(realpath -m "$1")" win64="$(realpath -m "$2")" sim="$(realpath -m "$3")" work="$(realpath -m "$4")"
probe="$win32/tools/probe.exe"
drivers="$win32/drivers"
if ! command -v wine >/dev/null || [ ! -f "$probe" ] || [ ! -f "$drivers/thermcom4.dll" ]; then
  echo "skipped: needs wine and the win32 build ($probe)"
  exit 77
fi
if ! locale -a | grep -qix 'fr_FR.utf-\?8'; then
  echo "FAIL: no fr_FR.UTF-8 locale, which Wine needs to speak French: run scripts/install-deps"
  exit 1
fi

source "$(dirname "$0")/../wine_ports.sh"
# COM13 is named but leads nowhere, as a port whose adapter is unplugged.
wine_ports_test_start "$work" 3 4 5 12 13

# The language as LANG alone says it.
en=(env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8)
fr=(env -u LC_ALL -u LC_MESSAGES LANG=fr_FR.UTF-8)

# check NAME EXIT EXPECTED_OUT EXPECTED_ERR -- COMMAND...: the exit status and
# the whole of both outputs.
check() {
  local name="$1" code="$2" out="$3" err="$4" status=0
  shift 5
  "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$code" ] || fail "$name: exit $status, expected $code"
  [ "$(cat "$work/out")" = "$out" ] || { fail "$name: standard output differs:"; diff <(echo "$out") "$work/out" || true; }
  [ "$(cat "$work/err")" = "$err" ] || { fail "$name: standard error differs:"; diff <(echo "$err") "$work/err" || true; }
}

# frames_queued PATH: waits, 60 s at most, until three frames' bytes wait on
# the terminal, so that what a short listening hears does not hang on when
# the simulator gets to run. They stay there for the next reader.
frames_queued() {
  python3 - "$1" <<'PY'
import fcntl, os, struct, sys, termios, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
end = time.monotonic() + 60
while struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0] < 48:
    if time.monotonic() > end:
        sys.exit(1)
    time.sleep(0.02)
PY
}
all_queued() {
  for n in 3 4 12; do frames_queued "$ports/com$n" || fail "nothing queued on COM$n"; done
}

"$sim" lightmeter --link "$ports/com3" --rate 10 --lux const:450 >"$work/sim-com3.log" 2>&1 &
pids+=($!)
"$sim" thermometer --link "$ports/com4" --rate 10 >"$work/sim-com4.log" 2>&1 &
pids+=($!)
"$sim" thermometer --link "$ports/com12" --rate 10 --t1 const:-5 >"$work/sim-com12.log" 2>&1 &
pids+=($!)
# COM5: a pseudo-terminal on which nothing is ever written.
python3 - "$ports/com5" <<'PY' &
import os, pty, signal, sys, time
master, slave = pty.openpty()
os.symlink(os.ttyname(slave), sys.argv[1])
os.close(slave)
def leave(*_):
    os.unlink(sys.argv[1])
    sys.exit(0)
signal.signal(signal.SIGTERM, leave)
while True:
    time.sleep(60)
PY
pids+=($!)
wine_ports_wait_links "$ports" 3 4 5 12 || fail "the simulators made no links"

english="Listening for 3 s on COM3, COM4, COM5 and COM12 (receive only)...
COM3: an LX105 light meter; its driver: x86\\luxcom3.dll for a 32-bit host program, x64\\luxcom3.dll for a 64-bit one
  or one file for every PC of the lab, which finds the instrument's port by itself: x86\\luxcom.dll for a 32-bit host program, x64\\luxcom.dll for a 64-bit one
COM4: a TM906 thermometer; its driver: x86\\thermcom4.dll for a 32-bit host program, x64\\thermcom4.dll for a 64-bit one
COM5: nothing arrives
COM12: a TM906 thermometer; its driver: copy x86\\thermcom1.dll (32-bit host program) or x64\\thermcom1.dll (64-bit) and rename the copy thermcom12.dll
There are TM906 thermometers on COM4 and COM12: use the numbered driver files above, one per port. thermcom.dll, which finds its port by itself, would take one of them, and which one is not promised."
french="Écoute de COM3, COM4, COM5 et COM12 pendant 3 s (en réception seulement)...
COM3 : un luxmètre LX105 ; son pilote : x86\\luxcom3.dll pour un logiciel d'acquisition 32 bits, x64\\luxcom3.dll pour un logiciel 64 bits
  ou bien un seul fichier pour tous les PC de la salle, qui trouve lui-même le port de l'appareil : x86\\luxcom.dll pour un logiciel d'acquisition 32 bits, x64\\luxcom.dll pour un logiciel 64 bits
COM4 : un thermomètre TM906 ; son pilote : x86\\thermcom4.dll pour un logiciel d'acquisition 32 bits, x64\\thermcom4.dll pour un logiciel 64 bits
COM5 : aucune donnée reçue
COM12 : un thermomètre TM906 ; son pilote : une copie de x86\\thermcom1.dll (logiciel d'acquisition 32 bits) ou de x64\\thermcom1.dll (64 bits), renommée en thermcom12.dll
Il y a des thermomètres TM906 sur COM4 et COM12 : utilisez les fichiers de pilote numérotés ci-dessus, un par port. thermcom.dll, qui trouve lui-même son port, en prendrait un, sans qu'on puisse savoir lequel."

all_queued
check "find, English" 0 "$english" "" -- "${en[@]}" wine "$probe" find COM3 COM4 COM5 COM12 --seconds 3
all_queued
check "find, French" 0 "$french" "" -- "${fr[@]}" wine "$probe" find com3 COM4: COM5 '\\.\COM12' --seconds 3
if [ -f "$win64/tools/probe.exe" ]; then
  all_queued
  check "find, 64-bit probe" 0 "$english" "" -- "${en[@]}" wine "$win64/tools/probe.exe" find COM3 COM4 COM5 COM12 --seconds 3
else
  echo "note: no win64 build ($win64/tools/probe.exe): the 64-bit probe is not run"
fi

# Without ports: every port the system knows, the four among them (Wine
# adds COM ports of its own for the host's serial devices).
all_queued
status=0
"${en[@]}" wine "$probe" find >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || fail "find without ports: exit $status: $(cat "$work/err")"
[ "$(head -n 1 "$work/out")" = "Listening for 3 s on every serial port of this computer (receive only)..." ] ||
  fail "find without ports: first line: $(head -n 1 "$work/out")"
while IFS= read -r line; do
  case "$line" in Listening*) continue ;; esac
  grep -qxF "$line" "$work/out" || fail "find without ports: no line '$line' in: $(cat "$work/out")"
done <<<"$english"

# The wrong driver, heard before it loads; the right one says nothing.
cp "$drivers/thermcom1.dll" "$work/thermcom12.dll"
cp "$drivers/luxcom1.dll" "$work/luxcom12.dll"
cp "$drivers/luxcom4.dll" "$work/LUXCOM4.DLL"
# A port that no COM name of this prefix leads to, whatever the host's
# serial devices: Wine numbers those from COM1 on.
cp "$drivers/luxcom1.dll" "$work/luxcom200.dll"
cp "$drivers/thermcom1.dll" "$work/thermcom13.dll"
info_warnings() {  # LANG DRIVER: what info says on standard error
  env -u LC_ALL -u LC_MESSAGES LANG="$1" wine "$probe" info "$2" --wait 0 2>"$work/err" >/dev/null && cat "$work/err"
}
while IFS='|' read -r language file expected; do
  all_queued
  status=0
  got=$(info_warnings "$language" "$file") || status=$?
  [ "$status" = 0 ] || fail "info $file: exit $status: $(cat "$work/err")"
  # What the port carries is said again under the readings it explains.
  case "$expected" in *" carries "* | *" est branché sur "*) expected="$expected"$'\n'"$expected" ;; esac
  [ "$got" = "$expected" ] || fail "info $(basename "$file") ($language): standard error '$got', expected '$expected'"
done <<CASES
C.UTF-8|$drivers/luxcom4.dll|probe: COM4 carries a TM906 thermometer; luxcom4.dll is the light meter's driver: use thermcom4.dll
fr_FR.UTF-8|$drivers/luxcom4.dll|probe : un thermomètre TM906 est branché sur COM4, mais luxcom4.dll est le pilote du luxmètre : utilisez thermcom4.dll
C.UTF-8|$work/LUXCOM4.DLL|probe: COM4 carries a TM906 thermometer; LUXCOM4.DLL is the light meter's driver: use thermcom4.dll
C.UTF-8|$drivers/thermcom3.dll|probe: COM3 carries an LX105 light meter; thermcom3.dll is the thermometer's driver: use luxcom3.dll
C.UTF-8|$work/luxcom12.dll|probe: COM12 carries a TM906 thermometer; luxcom12.dll is the light meter's driver: use thermcom12.dll
C.UTF-8|$drivers/thermcom4.dll|
C.UTF-8|$drivers/luxcom3.dll|
C.UTF-8|$work/thermcom12.dll|
C.UTF-8|$drivers/thermcom5.dll|
fr_FR.UTF-8|$drivers/thermcom5.dll|
C.UTF-8|$work/luxcom200.dll|probe: COM200, the port of luxcom200.dll, is not on this computer now: luxcom200.dll reads nothing until COM200 is there. Plug the adapter into the same USB socket as when it got COM200 (probe find lists the ports there are)
C.UTF-8|$work/thermcom13.dll|probe: COM13, the port of thermcom13.dll, is not on this computer now: thermcom13.dll reads nothing until COM13 is there. Plug the adapter into the same USB socket as when it got COM13 (probe find lists the ports there are)
fr_FR.UTF-8|$work/thermcom13.dll|probe : COM13, le port de thermcom13.dll, n'existe pas sur cet ordinateur pour le moment : thermcom13.dll ne lira rien tant que COM13 ne sera pas là. Branchez l'adaptateur USB-série sur la même prise USB que lorsqu'il a reçu le numéro COM13 (probe find donne la liste des ports présents).
CASES
# A copy named as its original (thermcom1 - Copie.dll) opens COM1 as the
# original does: the rule, with a port where a thermometer is, never a name
# another file beside the copy has; with a driver beside it for every
# thermometer found, the copy is not needed. Both probes; find says the same
# of the copies in its folder.
copy_opens="probe: thermcom1 - Copie.dll opens COM1, as the file it was copied from does: its name gives no port, so it opens the port it was made for."
copy_advice="$copy_opens The number in a driver's name is its port"
not_needed="$copy_opens This copy is not needed: the instruments of its kind that were found have their drivers beside it (thermcom4.dll and thermcom12.dll); you can delete it."
for probe_exe in "$probe" "$win64/tools/probe.exe"; do
  [ -f "$probe_exe" ] || continue
  build_dir=$(dirname "$(dirname "$probe_exe")")
  bits=$(basename "$build_dir")
  while IFS='|' read -r language beside expected; do
    folder="$work/copies-$bits-${beside// /-}"
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$build_dir/drivers/thermcom1.dll" "$folder/thermcom1.dll"
    cp "$build_dir/drivers/thermcom1.dll" "$folder/thermcom1 - Copie.dll"
    for name in ${beside#-}; do cp "$build_dir/drivers/thermcom1.dll" "$folder/$name"; done
    all_queued
    status=0
    got=$(cd "$folder" && env -u LC_ALL -u LC_MESSAGES LANG="$language" wine "$probe_exe" info "thermcom1 - Copie.dll" \
          --wait 0 2>&1 >/dev/null) || status=$?
    [ "$status" = 0 ] && [ "$got" = "$expected" ] ||
      fail "$bits info copy beside '$beside' ($language): exit $status, standard error '$got', expected '$expected'"
  done <<CASES
C.UTF-8|-|$copy_advice: there is a TM906 thermometer on COM4; for it, rename the copy thermcom4.dll.
fr_FR.UTF-8|-|probe : thermcom1 - Copie.dll ouvre COM1, comme le fichier dont il est la copie : son nom ne désigne aucun port, il ouvre donc le port prévu à l'origine. Le numéro qui figure dans le nom d'un pilote est celui de son port : il y a un thermomètre TM906 sur COM4 ; pour cet appareil, renommez la copie en thermcom4.dll.
C.UTF-8|thermcom4.dll|$copy_advice: there is a TM906 thermometer on COM12; for it, rename the copy thermcom12.dll.
C.UTF-8|thermcom4.dll thermcom12.dll|$not_needed
fr_FR.UTF-8|thermcom4.dll thermcom12.dll|probe : thermcom1 - Copie.dll ouvre COM1, comme le fichier dont il est la copie : son nom ne désigne aucun port, il ouvre donc le port prévu à l'origine. Cette copie n'est pas nécessaire : les appareils de ce type qui ont été trouvés ont déjà leur pilote à côté d'elle (thermcom4.dll et thermcom12.dll) ; vous pouvez la supprimer.
CASES
  all_queued
  (cd "$work/copies-$bits--" && "${en[@]}" wine "$probe_exe" find COM3 COM4 COM5 COM12 --seconds 3) >"$work/out" 2>"$work/err" ||
    fail "$bits find beside a copy: $(cat "$work/err")"
  grep -qxF "$(printf 'Z:%s' "${work//\//\\}")\\copies-$bits--\\${copy_advice#probe: }: there is a TM906 thermometer on COM4; for it, rename the copy thermcom4.dll." \
    "$work/out" || fail "$bits find beside a copy: $(cat "$work/out")"
  all_queued
  (cd "$work/copies-$bits-thermcom4.dll-thermcom12.dll" && "${en[@]}" wine "$probe_exe" find COM3 COM4 COM5 COM12 --seconds 3) \
    >"$work/out" 2>"$work/err" || fail "$bits find beside a copy not needed: $(cat "$work/err")"
  grep -qxF "$(printf 'Z:%s' "${work//\//\\}")\\copies-$bits-thermcom4.dll-thermcom12.dll\\${not_needed#probe: }" \
    "$work/out" || fail "$bits find beside a copy not needed: $(cat "$work/out")"
done

# Above COM8, find run from a half of the kit asks for the copy only in a
# half that lacks it: thermcom12.dll already in both halves, in one, or in
# neither. Both probes, from their own halves.
kit="$work/kit"
rm -rf "$kit"
mkdir -p "$kit/x86" "$kit/x64"
cp "$probe" "$kit/x86/"
[ ! -f "$win64/tools/probe.exe" ] || cp "$win64/tools/probe.exe" "$kit/x64/"
thermometer_on_12="COM12: a TM906 thermometer; its driver:"
while IFS='|' read -r halves language expected; do
  rm -f "$kit/x86/thermcom12.dll" "$kit/x64/thermcom12.dll"
  for half in ${halves#-}; do cp "$drivers/thermcom1.dll" "$kit/$half/thermcom12.dll"; done
  for half in x86 x64; do
    [ -f "$kit/$half/probe.exe" ] || continue
    frames_queued "$ports/com12" || fail "nothing queued on COM12"
    status=0
    (cd "$kit" && env -u LC_ALL -u LC_MESSAGES LANG="$language" wine "$half/probe.exe" find COM12 --seconds 3) \
      >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 0 ] && [ "$(sed -n 2p "$work/out")" = "$expected" ] ||
      fail "find from the kit's $half, thermcom12.dll in '$halves' ($language): exit $status, '$(cat "$work/out" "$work/err")', expected '$expected'"
  done
done <<CASES
x86 x64|C.UTF-8|$thermometer_on_12 x86\thermcom12.dll (already there) for a 32-bit host program, x64\thermcom12.dll (already there) for a 64-bit one
x86 x64|fr_FR.UTF-8|COM12 : un thermomètre TM906 ; son pilote : x86\thermcom12.dll (déjà présent) pour un logiciel d'acquisition 32 bits, x64\thermcom12.dll (déjà présent) pour un logiciel 64 bits
x86|C.UTF-8|$thermometer_on_12 x86\thermcom12.dll (already there) for a 32-bit host program; for a 64-bit one, copy x64\thermcom1.dll and rename the copy thermcom12.dll
x64|C.UTF-8|$thermometer_on_12 for a 32-bit host program, copy x86\thermcom1.dll and rename the copy thermcom12.dll; x64\thermcom12.dll (already there) for a 64-bit one
x64|fr_FR.UTF-8|COM12 : un thermomètre TM906 ; son pilote : pour un logiciel d'acquisition 32 bits, une copie de x86\thermcom1.dll, renommée en thermcom12.dll ; x64\thermcom12.dll (déjà présent) pour un logiciel 64 bits
-|C.UTF-8|$thermometer_on_12 copy x86\thermcom1.dll (32-bit host program) or x64\thermcom1.dll (64-bit) and rename the copy thermcom12.dll
CASES

# A port named but whose device is gone, as find and line say it.
check "find COM13" 1 "Listening for 1 s on COM13 (receive only)...
COM13: no such port
No instrument found. Check that it is switched on and its cable plugged in, then try again." "" -- "${en[@]}" wine "$probe" find COM13 --seconds 1
check "line COM13" 1 "" "probe: COM13: no such port (is the adapter plugged in?); probe find lists the ports there are" \
  -- "${en[@]}" wine "$probe" line COM13 --seconds 60

# watch warns as info does before its rows, and again only with a new
# header (none here: two rows in 0.2 s, no unit taken).
all_queued
status=0
"${en[@]}" wine "$probe" watch "$drivers/luxcom4.dll" --count 2 --interval 0.1 --wait 0 >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] && [ "$(cat "$work/err")" = \
  "probe: COM4 carries a TM906 thermometer; luxcom4.dll is the light meter's driver: use thermcom4.dll" ] ||
  fail "watch luxcom4.dll: exit $status, standard error: $(cat "$work/err")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "probe find under Wine: each port's instrument and driver file in English and French; wrong drivers warned"
