#!/usr/bin/env python3
"""Opens a CSV file of probe watch in LibreOffice Calc (headless) as a user
of the language given would, and checks each cell as Calc took it: the
header's cells as text holding exactly their names, the time column as a
date and time equal to the one written, every other non-empty cell as a
number equal to the one written, with its decimals.

usage: csv_in_calc.py CSV fr|en PROFILE_DIR
Exit status 0 when every cell is right, 1 otherwise (saying which)."""
import datetime
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"

# The Text Import dialog's settings: separator, quote, UTF-8, from line 1,
# no column types, the language, quoted fields not forced to text, and
# "detect special numbers" off, as Calc comes.
SETTINGS = {"fr": ("59", "1036", ","), "en": ("44", "1033", ".")}


def read_cells(fods):
    """Each row's cells as (type, value, text)."""
    rows = []
    for row in ET.parse(fods).getroot().iter("{%s}table-row" % TABLE):
        cells = []
        for cell in row.iter("{%s}table-cell" % TABLE):
            repeat = int(cell.get("{%s}number-columns-repeated" % TABLE, "1"))
            kind = cell.get("{%s}value-type" % OFFICE)
            value = cell.get("{%s}date-value" % OFFICE) or cell.get("{%s}value" % OFFICE)
            text = "\n".join("".join(p.itertext()) for p in cell.iter("{%s}p" % TEXT))
            cells.extend([(kind, value, text)] * min(repeat, 64))
        while cells and cells[-1][0] is None:
            cells.pop()
        if cells:
            rows.append(cells)
    return rows


def csv_rows(path, separator):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return [line.rstrip("\r\n").split(separator) for line in f if line.strip()]


def when(text):
    """The time written in the file ("2026-05-04T11:30:00,120" or with a blank)."""
    m = re.fullmatch(r"(\d{4})-(\d\d)-(\d\d)[T ](\d\d):(\d\d):(\d\d)[,.](\d{3})", text)
    if not m:
        return None
    y, mo, d, h, mi, s, ms = (int(g) for g in m.groups())
    return datetime.datetime(y, mo, d, h, mi, s, ms * 1000)


def main():
    csv, language, profile = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    separator_code, language_id, decimal = SETTINGS[language]
    separator = chr(int(separator_code))
    with tempfile.TemporaryDirectory() as out:
        options = "CSV:%s,34,76,1,,%s,false,false" % (separator_code, language_id)
        subprocess.run(["soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + profile,
                        "--infilter=" + options, "--convert-to", "fods", "--outdir", out, csv],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        fods = os.path.join(out, os.path.splitext(os.path.basename(csv))[0] + ".fods")
        sheet = read_cells(fods)
    written = csv_rows(csv, separator)
    faults = []
    if len(sheet) != len(written):
        faults.append("%d rows in Calc, %d in the file" % (len(sheet), len(written)))
    for r, (cells, fields) in enumerate(zip(sheet, written)):
        for c, field in enumerate(fields):
            kind, value, text = cells[c] if c < len(cells) else (None, None, "")
            where = "%s, row %d, column %d (%r): " % (language, r + 1, c + 1, field)
            if r == 0:
                if kind != "string" or text != field or field != field.strip():
                    faults.append(where + "a title that is not exactly its name: %s %r" % (kind, text))
            elif c == 0:
                wanted = when(field)
                got = datetime.datetime.fromisoformat(value) if kind == "date" and value else None
                if wanted is None or got is None or abs((got - wanted).total_seconds()) > 0.01:
                    faults.append(where + "not the date and time written: %s %r" % (kind, value))
            elif field == "":
                if kind is not None:
                    faults.append(where + "an empty cell came in as %s %r" % (kind, value))
            elif kind != "float" or float(value) != float(field.replace(decimal, ".")):
                faults.append(where + "not the number written: %s %r" % (kind, value))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
