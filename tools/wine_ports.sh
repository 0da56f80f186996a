# Shell functions for a private Wine prefix whose COM ports lead to
# pseudo-terminals: the one way a prefix is made, for scripts/demo, the
# probe's Wine tests and the Wine test harness (which runs wine_ports_make).
#
# Wine links COMn to the serial devices it detects each time a prefix
# starts, unless HKLM\Software\Wine\Ports names a device for COMn. The key
# names stable symbolic links (PORTS_DIR/com1, PORTS_DIR/com2, ...) that a
# simulator or a test points at its pseudo-terminals, so the registry is
# written once per prefix.
#
# Making a prefix (wineboot) costs about half a minute of both cores. When
# WINE_PORTS_TEMPLATE names a folder, the first caller makes one prefix
# there and every prefix after it is a copy: its files hard links to the
# template's (Wine only reads them, and writes its registry files anew
# rather than in place), the registry files copies of their own.

# wine_ports_env PREFIX: the environment for running Wine in PREFIX.
wine_ports_env() {
  WINEPREFIX="$(realpath -m "$1")"  # Wine takes only an absolute path
  export WINEPREFIX
  # 64-bit: it runs the 64-bit programs, and the 32-bit ones beside them.
  export WINEARCH=win64
  export WINEDEBUG=-all
  # No Mono or Gecko installer dialogs when the prefix is made.
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# wine_ports_template DIR LOG: makes DIR/prefix once, whoever asks first;
# the others wait for it.
wine_ports_template() {
  local dir log="$2"
  dir="$(realpath -m "$1")"
  mkdir -p "$dir"
  (
    flock 9
    if [ ! -f "$dir/prefix/.complete" ]; then
      rm -rf "$dir/prefix"
      (wine_ports_env "$dir/prefix" && wineboot -i && wineserver -w) >>"$log" 2>&1 ||
        { echo "wine_ports: wineboot failed in $dir/prefix (see $log)" >&2; exit 1; }
      : >"$dir/prefix/.complete"
    fi
  ) 9>"$dir/lock"
}

# wine_ports_prefix LOG: makes the prefix unless it exists; Wine's output to LOG.
wine_ports_prefix() {
  local log="$1" template f
  [ ! -f "$WINEPREFIX/system.reg" ] || return 0
  if [ -n "${WINE_PORTS_TEMPLATE:-}" ]; then
    wine_ports_template "$WINE_PORTS_TEMPLATE" "$log" || return 1
    template="$(realpath -m "$WINE_PORTS_TEMPLATE")/prefix"
    rm -rf "$WINEPREFIX" "$WINEPREFIX.partial"
    mkdir -p "$(dirname "$WINEPREFIX")"
    cp -al "$template" "$WINEPREFIX.partial"
    for f in "$template"/*.reg; do cp --remove-destination "$f" "$WINEPREFIX.partial/"; done
    rm -f "$WINEPREFIX.partial/.complete"
    mv "$WINEPREFIX.partial" "$WINEPREFIX"
  else
    mkdir -p "$WINEPREFIX"
    wineboot -i >>"$log" 2>&1
    wineserver -w
  fi
}

# wine_ports_name PORTS_DIR LOG [N...]: COMN leads to PORTS_DIR/comN from
# the prefix's next start on, for each N (default 1 2), written in one
# registry import; the prefix's server is ended, so that the next start
# takes them.
wine_ports_name() {
  local dir log="$2" n numbers reg
  dir="$(realpath -m "$1")"
  shift 2
  numbers=("$@")
  [ ${#numbers[@]} -gt 0 ] || numbers=(1 2)
  mkdir -p "$dir"
  reg="$dir/ports.reg"
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
    for n in "${numbers[@]}"; do printf '"COM%s"="%s"\r\n' "$n" "$dir/com$n"; done
  } >"$reg"
  wine reg import "Z:${reg//\//\\}" >>"$log" 2>&1 || { echo "wine_ports: cannot name the ports (see $log)" >&2; return 1; }
  wineserver -k 2>/dev/null || true
  wineserver -w
}

# wine_ports_point PORTS_DIR LOG [N...]: the ports named as above, no link
# left from an earlier run, and the prefix's server started.
wine_ports_point() {
  local dir log="$2" n numbers
  dir="$(realpath -m "$1")"
  wine_ports_name "$@" || return 1
  shift 2
  numbers=("$@")
  [ ${#numbers[@]} -gt 0 ] || numbers=(1 2)
  for n in "${numbers[@]}"; do rm -f "$dir/com$n"; done
  # The server writes to the standard error of the process that started it,
  # at length when it is ended: start it here, writing to the log, rather
  # than from a program whose errors the user reads. It stays 10 s after its
  # last client; wineserver -k ends it sooner.
  wineserver -p10 >>"$log" 2>&1 || true
}

# wine_ports_make PREFIX PORTS_DIR LOG [N...]: a new prefix in PREFIX (any
# there is removed) whose COMN lead to PORTS_DIR/comN; no server left.
wine_ports_make() {
  local log="$3"
  wine_ports_env "$1"
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  wine_ports_prefix "$log" || return 1
  wine_ports_name "$2" "$log" "${@:4}"
}

# wine_ports_wait_links PORTS_DIR [N...]: waits for the links of COMN (default
# COM1 and COM2), 60 s at most: a loaded machine may take long to start a
# simulator, a healthy one never.
wine_ports_wait_links() {
  local dir="$1" i n all numbers
  shift
  numbers=("$@")
  [ ${#numbers[@]} -gt 0 ] || numbers=(1 2)
  for i in $(seq 600); do
    all=1
    for n in "${numbers[@]}"; do [ -L "$dir/com$n" ] || all=0; done
    [ "$all" = 1 ] && return 0
    sleep 0.1
  done
  return 1
}

# wine_ports_test_start WORK [N...]: the start of a Wine test script:
# English messages unless a check says otherwise; WORK made; log
# (WORK/wine.log, emptied) and ports (WORK/ports) set; the prefix WORK/prefix
# made and its COMN (default 1 2) pointed at ports/comN; pids=(), whose
# processes and the prefix's server end when the script exits; failures=0,
# which fail counts.
wine_ports_test_start() {
  work="$(realpath -m "$1")"
  shift
  export LANG=C.UTF-8
  unset LC_ALL LC_MESSAGES LC_NUMERIC
  mkdir -p "$work"
  log="$work/wine.log"
  : >"$log"
  ports="$work/ports"
  wine_ports_env "$work/prefix"
  pids=()
  failures=0
  trap wine_ports_test_end EXIT
  wine_ports_prefix "$log"
  wine_ports_point "$ports" "$log" "$@"
}

# fail TEXT: a failure of the test script, said and counted.
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

wine_ports_test_end() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  wineserver -k 2>/dev/null || true
}
