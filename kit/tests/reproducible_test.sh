#!/usr/bin/env bash
# Builds the kit from two copies of the tree, in two directories and one
# after the other, under different time zones, with no compiler cache, and
# checks that the two zips and every file in them have the same SHA-256.
set -euo pipefail
root=$(cd "${1:?usage: reproducible_test.sh SOURCE_DIR}" && pwd)
work=$(mktemp -d /tmp/kit-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The tree as it is, local changes and untracked files included, with its
# history (the version and the entries' date come from it). A tree that git
# cannot read (an unpacked archive) is copied whole, its builds left out.
copy() {
  mkdir -p "$1"
  if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z -co --exclude-standard |
       while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
       xargs -0 cp -a --parents -t "$1")
    cp -a "$root/.git" "$1/.git"
  else
    (cd "$root" && tar --exclude=./build --exclude=./dist -cf - .) | (cd "$1" && tar -xf -)
  fi
}

build() {  # DIR TZ
  copy "$1/src"
  (cd "$1/src" && CCACHE_DISABLE=1 TZ=$2 scripts/package --build-root "$1/build" --output "$1/dist" >"$1/log" 2>&1) ||
    { echo "scripts/package failed in $1:"; tail -30 "$1/log"; exit 1; }
  ls "$1"/dist/*.zip
}

zip_a=$(build "$work/a" UTC)
zip_b=$(build "$work/second/copy/elsewhere" Pacific/Auckland)

sums() {  # the SHA-256 of every entry, by name
  python3 - "$1" <<'PY'
import hashlib, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in z.namelist():
        print(hashlib.sha256(z.read(name)).hexdigest(), name)
PY
}
sums "$zip_a" >"$work/a.sums"
sums "$zip_b" >"$work/b.sums"
status=0
if ! diff -u "$work/a.sums" "$work/b.sums"; then
  echo "FAIL: the two builds' files differ (above: - first build, + second)"
  status=1
fi
a=$(sha256sum "$zip_a" | cut -d' ' -f1)
b=$(sha256sum "$zip_b" | cut -d' ' -f1)
if [ "$(basename "$zip_a")" != "$(basename "$zip_b")" ] || [ "$a" != "$b" ]; then
  echo "FAIL: expected the same zip, got $(basename "$zip_a") $a and $(basename "$zip_b") $b"
  status=1
fi
[ $status -ne 0 ] || echo "same kit from both builds: $(basename "$zip_a") $a, $(wc -l <"$work/a.sums") files"
exit $status
