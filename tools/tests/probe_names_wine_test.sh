#!/usr/bin/env bash
# probe.exe (x86 and x64) under Wine with paths outside the ANSI code page
# and names near a driver's or a port's: drivers loaded from "Mes
# documents\Élève", from "Łódź" and from a folder deeper than MAX_PATH, each
# path printed as given; a CSV and a recording written there; the probe's own
# folder there; copies whose names give no port (thermcom12.dll.dll, a
# number with a zero) named with the port they open and the name meant, by
# info, watch and find, in English and in French; a driver named without its
# extension; a driver named alone that is beside probe.exe (run from the
# kit's root); a driver as the command and a misspelt command; a port typed
# as "COM 4" or "4"; readings shown with the decimals they are sent in.
# usage: probe_names_wine_test.sh WIN32_BUILD_DIR WIN64_BUILD_DIR INSTRUMENT_SIM WORK_DIR
set -euo pipefail

win32="$(realpath -m "$1")" win64="$(realpath -m "$2")" sim="$(realpath -m "$3")" work="$(realpath -m "$4")"
if ! command -v wine >/dev/null || [ ! -f "$win32/tools/probe.exe" ] || [ ! -f "$win64/tools/probe.exe" ]; then
  echo "skipped: needs wine and the win32 and win64 builds"
  exit 77
fi

source "$(dirname "$0")/../wine_ports.sh"
wine_ports_test_start "$work" 1
rm -rf "$work/x86" "$work/x64"

# The Windows form of a Unix path, as Wine's drive Z: shows it.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

"$sim" thermometer --link "$work/ports/com1" --rate 10 --t1 const:19 --t2 const:98.6 >"$work/sim.log" 2>&1 &
pids+=($!)
wine_ports_wait_links "$work/ports" 1 || fail "the simulator made no link"

# run NAME EXIT -- COMMAND...: runs in the current folder, standard output
# in out, standard error in err, and checks the exit status.
run() {
  local name="$1" code="$2" status=0
  shift 3
  "$@" >"$here/out" 2>"$here/err" || status=$?
  [ "$status" = "$code" ] || fail "$name: exit $status, expected $code; standard error: $(cat "$here/err")"
}
has_line() {  # NAME FILE LINE
  grep -qxF -- "$3" "$2" || fail "$1: no line '$3' in: $(cat "$2")"
}

for bits in x86 x64; do
  build=$win32 other=$win64 only="32-bit"
  [ "$bits" = x64 ] && build=$win64 other=$win32 only="64-bit"
  here="$work/$bits"
  long="$here/$(printf 'Dossier des mesures de physique-chimie %02d/' $(seq 1 7))"
  mkdir -p "$here/Mes documents/Élève" "$here/Łódź" "$long" "$here/ailleurs"
  cp "$build/drivers/thermcom1.dll" "$build/drivers/luxcom2.dll" "$here/Mes documents/Élève/"
  cp "$build/drivers/thermcom1.dll" "$build/tools/probe.exe" "$here/Łódź/"
  cp "$build/drivers/thermcom1.dll" "$long/"
  cp "$other/drivers/luxcom2.dll" "$here/Łódź/luxcom2.dll"
  cp "$build/drivers/thermcom1.dll" "$here/Łódź/thermcom12.dll.dll"
  cp "$build/drivers/luxcom2.dll" "$here/Łódź/luxcom012.dll"
  probe="$here/Łódź/probe.exe"
  cd "$here"

  # Loaded from each folder, the path printed as given; without its
  # extension, the driver's file.
  for given in 'Mes documents\Élève\thermcom1.dll' 'Łódź\thermcom1.dll' "$long/thermcom1.dll" 'Łódź\thermcom1'; do
    run "$bits info $given" 0 -- wine "$probe" info "$given" --wait 0
    shown="$given"
    [ "$given" = 'Łódź\thermcom1' ] && shown='Łódź\thermcom1.dll'
    has_line "$bits info $given" out "driver:        $shown"
    has_line "$bits info $given" out "title:         Thermomètre TM906 en Com1:"
  done
  # The other word size's file: the first bytes checked there say so, in
  # the probe's words, the file named once.
  other_bits=x64
  [ "$bits" = x64 ] && other_bits=x86
  run "$bits info the other word size's file" 1 -- wine "$probe" info 'Łódź\luxcom2.dll' --wait 0
  has_line "$bits other word size" err \
    "probe: Łódź\luxcom2.dll cannot be loaded, as this probe.exe (from $bits) loads $only files only (error 193); take the file from the $bits folder, or use the probe.exe of the $other_bits folder"
  run "$bits info the other word size's file, French" 1 -- env LANG=fr_FR.UTF-8 wine "$probe" info 'Łódź\luxcom2.dll' --wait 0
  has_line "$bits other word size, French" err \
    "probe : impossible de charger Łódź\luxcom2.dll, car ce probe.exe (celui du dossier $bits) ne charge que des fichiers ${only%-bit} bits (erreur 193) ; prenez le fichier du dossier $bits, ou bien le probe.exe du dossier $other_bits"
  # A name typed with the extension twice, where the file is there once.
  run "$bits info thermcom1.dll.dll" 1 -- wine "$probe" info 'Łódź\thermcom1.dll.dll' --wait 0
  has_line "$bits info thermcom1.dll.dll" err \
    "probe: Łódź\thermcom1.dll.dll: no such file, but there is Łódź\thermcom1.dll: did you mean  probe info Łódź\thermcom1.dll?"
  # A driver named without a folder, not here but beside probe.exe: that
  # one, said by its path from here (the kit's root: x86\thermcom1.dll), or
  # its whole path.
  mkdir -p "kit/$bits"
  cp "$build/tools/probe.exe" "$build/drivers/thermcom1.dll" "kit/$bits/"
  (cd kit && wine "$bits/probe.exe" info thermcom1.dll --wait 0) >out 2>err || fail "$bits info from the kit's root: $(cat err)"
  has_line "$bits kit's root" err "probe: thermcom1.dll is not in this folder: using $bits\thermcom1.dll, the one beside probe.exe."
  has_line "$bits kit's root" out "driver:        $bits\thermcom1.dll"
  (cd ailleurs && wine "$probe" info thermcom1.dll --wait 0) >out 2>err || fail "$bits info from elsewhere: $(cat err)"
  has_line "$bits own folder" err \
    "probe: thermcom1.dll is not in this folder: using $(windows_path "$here/Łódź/thermcom1.dll"), the one beside probe.exe."
  # A driver as the command is shown by info; a misspelt command runs nothing.
  run "$bits probe Łódź\thermcom1" 0 -- wine "$probe" 'Łódź\thermcom1' --wait 0
  has_line "$bits probe Łódź\thermcom1" out 'driver:        Łódź\thermcom1.dll'
  echo "the morning's readings" >matin.csv
  run "$bits probe wacth" 2 -- wine "$probe" wacth 'Łódź\thermcom1.dll' --csv --output matin.csv --replace
  has_line "$bits probe wacth" err \
    "probe: unknown command 'wacth': did you mean watch? Nothing was run: type the command again with watch."
  [ "$(cat matin.csv)" = "the morning's readings" ] || fail "$bits probe wacth changed matin.csv"
  run "$bits probe fnd, French" 2 -- env LANG=fr_FR.UTF-8 wine "$probe" fnd
  has_line "$bits probe fnd, French" err \
    "probe : commande inconnue « fnd » : vouliez-vous dire find ? Rien n'a été lancé : retapez la commande avec find."
  # Each reading with the decimals it is sent in: tenths, 19.0 and not 19,
  # on line and from watch's first row on (T1*10 whole).
  run "$bits line, tenths" 0 -- wine "$probe" line COM1 --count 4 --seconds 60
  [ "$(sed -n 's/^ *[0-9.]*  "[0-9]*\\r"  //p' out | tail -n +2 | sort -u)" = "thermometer: T1 +19.0 °C, T2 +98.6 °C" ] ||
    fail "$bits line, tenths: $(cat out)"
  run "$bits watch, tenths" 0 -- wine "$probe" watch 'Mes documents\Élève\thermcom1.dll' --csv --count 4 \
    --interval 0.1 --wait 60 --output 'dixièmes.csv'
  rows=$(tail -n +2 dixièmes.csv)
  [ "$(grep -cvE '^[^,]+,-?[0-9]+\.[0-9],-?[0-9]+\.[0-9],-?[0-9]+,-?[0-9]+\r?$' <<<"$rows")" = 0 ] &&
    [ "$(grep -cE ',19\.0,98\.6,190,986\r?$' <<<"$rows")" -ge 3 ] || fail "$bits watch, tenths: $rows"

  # A near miss, loaded with another driver from Élève: warned, and the CSV
  # written into Łódź.
  near="probe: thermcom12.dll.dll opens COM1: its name gives no port, so it opens the port it was made for; to open COM12, rename it thermcom12.dll (its name ends in the extension twice, as happens where Windows hides extensions: in Explorer, type thermcom12 alone)"
  run "$bits watch" 0 -- wine "$probe" watch 'Łódź\thermcom12.dll.dll' 'Mes documents\Élève\luxcom2.dll' \
    --csv --count 2 --interval 0.1 --wait 0 --output 'Łódź\mesures élèves.csv'
  has_line "$bits watch" err "$near"
  head -n 1 'Łódź/mesures élèves.csv' | grep -qF 'thermcom12.dll.dll:T1' || fail "$bits watch: no CSV in Łódź"
  run "$bits info, French" 0 -- env LANG=fr_FR.UTF-8 wine "$probe" info 'Łódź\luxcom012.dll' --wait 0
  has_line "$bits info, French" err \
    "probe : luxcom012.dll ouvre COM2 : son nom ne désigne aucun port, le pilote ouvre donc le port prévu à l'origine ; pour qu'il ouvre COM12, renommez-le en luxcom12.dll"
  # find, run in Łódź: the near misses there by their full paths.
  (cd Łódź && wine ./probe.exe find COM1 --seconds 1) >out 2>err || fail "$bits find: $(cat err)"
  has_line "$bits find" out "COM1: a TM906 thermometer; its driver: x86\\thermcom1.dll for a 32-bit host program, x64\\thermcom1.dll for a 64-bit one"
  folder=$(windows_path "$here/Łódź/")
  has_line "$bits find" out "$folder${near#probe: }"
  has_line "$bits find" out "${folder}luxcom012.dll opens COM2: its name gives no port, so it opens the port it was made for; to open COM12, rename it luxcom12.dll"

  # A recording written into Łódź.
  run "$bits line --record" 0 -- wine "$probe" line COM1 --count 2 --seconds 60 --record 'Łódź\ligne élève.rec'
  sed -n 2p 'Łódź/ligne élève.rec' | grep -q '^# probe ' || fail "$bits line: no recording in Łódź"
  cd "$work"
done

# A port typed loosely, as a command or to find: the port meant.
here="$work/x64"
probe="$win64/tools/probe.exe"
for typed in "COM 4" 4; do
  read -ra words <<<"$typed"
  run "probe $typed" 2 -- wine "$probe" "${words[@]}"
  has_line "probe $typed" "$here/err" \
    "probe: unknown command '$typed': to see what arrives on COM4, type  probe line COM4  or  probe find COM4"
done
run "find COM 4" 1 -- wine "$probe" find COM 4 --seconds 1
has_line "find COM 4" "$here/out" "COM 4: no such port; did you mean COM4?"
run "line COM 4" 1 -- wine "$probe" line COM 4 --seconds 1
grep -qF "; did you mean COM4?" "$here/err" || fail "line COM 4: $(cat "$here/err")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "probe names under Wine: paths outside the code page, misnamed copies and loose port names understood"
