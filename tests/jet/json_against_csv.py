#!/usr/bin/env python3
"""json_against_csv.py JSON CSV: a table's `export --format=json` parsed by
Python's json module (strict UTF-8, RFC 8259) against its `export` as CSV
(parsed by Python's csv module): an array of one object per row, keyed by the
CSV's header in its order, numbers as JSON numbers with the CSV's digits,
true/false for 1/0, null where the CSV field is empty, every other value a
string equal to the CSV field. Exit status 1 with a line on a difference."""
import csv
import io
import json
import sys
from decimal import Decimal


def main():
    raw = open(sys.argv[1], "rb").read()
    try:
        rows = json.loads(raw.decode("utf-8"), parse_float=Decimal)
    except (UnicodeDecodeError, json.JSONDecodeError) as e:
        print(f"DIFF {sys.argv[1]}: not valid JSON in UTF-8: {e}")
        return 1
    table = list(csv.reader(io.StringIO(open(sys.argv[2], "rb").read().decode("utf-8"), newline="")))
    header, body = table[0], table[1:]
    if not isinstance(rows, list) or len(rows) != len(body):
        print(f"DIFF {sys.argv[1]}: {len(rows)} objects against {len(body)} CSV rows")
        return 1
    for n, (obj, fields) in enumerate(zip(rows, body)):
        if list(obj.keys()) != header:
            print(f"DIFF row {n}: keys {list(obj.keys())} against {header}")
            return 1
        for key, field in zip(header, fields):
            v = obj[key]
            if v is None:
                text = ""
            elif v is True or v is False:
                text = "1" if v else "0"
            elif isinstance(v, (int, Decimal)):
                text = str(v)
            elif isinstance(v, str):
                text = v
            else:
                print(f"DIFF row {n}, {key}: unexpected JSON value {v!r}")
                return 1
            if text != field:
                print(f"DIFF row {n}, {key}: JSON {v!r} against CSV {field!r}")
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
