#!/usr/bin/env python3
"""Makes the Windows kit zip from the win32 and win64 builds' file lists.

The zip holds x86/ and x64/ (the files as built, byte for byte), README.txt
and LISEZMOI.txt (the same in French; CRLF, UTF-8 with a byte-order mark)
and SHA256SUMS. Its bytes depend only on its contents: entries in a
fixed order, every entry dated with the given time, no file-system
attributes, one compression level.
"""
import argparse
import hashlib
import os
import sys
import time
import zipfile


def read_list(build_dir):
    path = os.path.join(build_dir, "kit_files.txt")
    try:
        with open(path, encoding="utf-8") as f:
            files = [line.strip() for line in f if line.strip()]
    except OSError as e:
        sys.exit(f"make_kit: {path}: {e.strerror} (configure and build this tree first)")
    missing = [f for f in files if not os.path.isfile(f)]
    if missing:
        sys.exit("make_kit: not built: " + ", ".join(missing))
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("--epoch", type=int, required=True, help="the entries' time, seconds since 1970")
    parser.add_argument("--x86", required=True, help="the win32 build tree")
    parser.add_argument("--x64", required=True, help="the win64 build tree")
    parser.add_argument("--readme", required=True, action="append",
                        help="a text template (UTF-8, LF), NAME.in giving NAME; once per text")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    entries = {}
    for folder, build in (("x86", args.x86), ("x64", args.x64)):
        for path in read_list(build):
            with open(path, "rb") as f:
                entries[f"{folder}/{os.path.basename(path)}"] = f.read()

    for template in args.readme:
        with open(template, encoding="utf-8") as f:
            text = f.read().replace("@VERSION@", args.version)
        # Notepad's line ends, and the byte-order mark by which Notepad (from
        # Windows 7 on) shows the accents right whatever the code page.
        text = text.replace("\r\n", "\n").replace("\n", "\r\n")
        entries[os.path.basename(template)[: -len(".in")]] = b"\xef\xbb\xbf" + text.encode("utf-8")

    sums = "".join(f"{hashlib.sha256(entries[name]).hexdigest()} *{name}\n" for name in sorted(entries))
    entries["SHA256SUMS"] = sums.encode("ascii")

    # Zip times are local, 2-second steps, from 1980.
    stamp = time.gmtime(max(args.epoch, 315532800))[:6]
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    partial = args.output + ".partial"
    with zipfile.ZipFile(partial, "w") as z:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 0  # MS-DOS: no Unix mode or owner
            info.external_attr = 0
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, entries[name], compresslevel=9)
    os.replace(partial, args.output)


if __name__ == "__main__":
    main()
