#!/usr/bin/env python3
"""roundtrip_compare.py SQLITE_DB MDB TABLE...: the rows that `jetdump schema
--ddl=sqlite` and `jetdump export --format=sql` loaded into SQLITE_DB (by the
sqlite3 program) against what mdb-export, an independent reader, gives of
each TABLE of MDB: the same row count and every value, text exactly, numbers
as numbers (reals to 12 significant digits), binary as hex. Rows compare as
sorted sets, since mdbtools lists moved rows where their data now lies.

Explained differences, counted but not failed, as in jet_compare: a date
mdbtools cannot show (its day reads "00"), a replication id (mdbtools writes
one hyphen fewer), a text or binary value cut at its first zero, and a
character outside the Basic Multilingual Plane, which mdbtools writes "??".
Prints one line per table; exit status 1 on a difference."""
import csv
import io
import re
import sqlite3
import struct
import subprocess
import sys
from decimal import Decimal, InvalidOperation

DATE = "%Y-%m-%d %H:%M:%S"


def canonical(text):
    """A value's text as both sides compare it: a number as a number (a
    whole one exactly, a real to 12 significant digits), other text as it is."""
    try:
        d = Decimal(text)
    except InvalidOperation:
        return text
    if not d.is_finite():
        return text
    if d == d.to_integral_value() and abs(d) < 2**63:
        return str(int(d))
    return format(float(d), ".12g")


def ours_text(v):
    if v is None:
        return ""
    if isinstance(v, bytes):
        return v.hex().upper()
    if isinstance(v, float):
        return repr(v)
    return str(v)


def same_single(a, b):
    """Two numbers the same once held as single precision (mdbtools writes a
    Single with the digits of its double, we with its own shortest ones)."""
    try:
        x, y = float(a), float(b)
    except ValueError:
        return False
    pack = lambda v: struct.pack("<f", v) if abs(v) < 3.4e38 else None
    return pack(x) is not None and pack(x) == pack(y)


def explained(ours, theirs):
    if isinstance(theirs, str) and theirs[8:10] == "00" and len(theirs) == 19:
        return True  # a date mdbtools cannot show
    if isinstance(ours, str) and ours.startswith("{") and ours.endswith("}"):
        return ours.replace("-", "").upper() == theirs.replace("-", "").upper().replace("{", "").replace("}", "") \
            or theirs.replace("-", "") in (ours.replace("-", ""), ours.replace("-", "").encode().hex().upper())
    if isinstance(ours, str) and (ours.startswith(theirs) or "??" in theirs):
        return True  # cut at a zero, or outside the BMP
    return False


def unescaped(name):
    """A name as `jetdump tables` writes it, back to the name itself."""
    return re.sub(r"\\(\\|x[0-9A-F]{2})", lambda m: "\\" if m.group(1) == "\\" else chr(int(m.group(1)[1:], 16)), name)


def main():
    db, mdb = sys.argv[1], sys.argv[2]
    tables = [unescaped(t) for t in sys.argv[3:]]
    con = sqlite3.connect(db)
    failures = 0
    for table in tables:
        out = subprocess.run(["mdb-export", "-b", "hex", "-D", DATE, "-T", DATE, mdb, table],
                             capture_output=True, check=True).stdout.decode("utf-8", "replace")
        theirs = list(csv.reader(io.StringIO(out, newline="")))[1:]
        quoted = '"' + table.replace('"', '""') + '"'
        ours = con.execute("SELECT * FROM " + quoted).fetchall()
        if len(ours) != len(theirs):
            print(f"DIFF {table}: {len(ours)} rows in sqlite, {len(theirs)} from mdb-export")
            failures += 1
            continue
        a = sorted(tuple(canonical(ours_text(v)) for v in row) for row in ours)
        b = sorted(tuple(canonical(v) for v in row) for row in theirs)
        diffs = known = 0
        for x, y in zip(a, b):
            bad = 0
            for o, th in zip(x, y):
                if o == th or same_single(o, th):
                    continue
                if explained(o, th):
                    known += 1
                else:
                    bad += 1
            if bad or len(x) != len(y):
                diffs += 1
                if diffs <= 3:
                    print(f"DIFF {table}: sqlite row {x!r} against mdb-export {y!r}")
        if diffs:
            failures += 1
            print(f"DIFF {table}: {diffs} of {len(ours)} rows differ")
        else:
            print(f"same {table}: {len(ours)} rows" + (f" ({known} values mdbtools cannot show)" if known else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
