# What the scripts that run tests again and again (flaky, soak) share.
# Sourced; the script's name is $0.

# usage: the script's header comment (from its second line up to its
# "set -uo" line) on standard error, and exit status 2.
usage() { sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2; }

# build_presets: configures and builds native, win32 and win64 quietly;
# exits 1 naming the build that failed.
build_presets() {
  local preset
  for preset in native win32 win64; do
    cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" >/dev/null ||
      { echo "${0##*/}: the $preset build failed" >&2; exit 1; }
  done
}
