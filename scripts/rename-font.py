#!/usr/bin/env python3
"""rename-font.py SOURCE.ttf TARGET.ttf FAMILY STYLE: copies a TrueType font
under another family and style name (the name table's family, style, unique,
full and PostScript names; the typographic names are dropped), so that the
system lists it as that face. Every other table is copied unchanged."""
import struct
import sys

REPLACED = {1, 2, 3, 4, 6, 16, 17, 18, 21, 22}


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def renamed(name, family, style):
    _, count, strings_at = struct.unpack(">HHH", name[:6])
    records = []
    for i in range(count):
        pid, eid, lid, nid, length, offset = struct.unpack(">6H", name[6 + 12 * i:18 + 12 * i])
        if nid not in REPLACED:
            text = name[strings_at + offset:strings_at + offset + length]
            records.append(((pid, eid, lid, nid), text))
    full = family + " " + style
    new = {1: family, 2: style, 3: full, 4: full, 6: (family + "-" + style).replace(" ", "")}
    for nid, text in new.items():
        records.append(((3, 1, 0x409, nid), text.encode("utf-16-be")))
        records.append(((1, 0, 0, nid), text.encode("latin-1")))
    records.sort()
    head, strings = b"", b""
    for key, text in records:
        head += struct.pack(">6H", *key, len(text), len(strings))
        strings += text
    return struct.pack(">HHH", 0, len(records), 6 + 12 * len(records)) + head + strings


def main(source, target, family, style):
    font = open(source, "rb").read()
    version, count = struct.unpack(">IH", font[:6])
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables[tag] = font[offset:offset + length]
    tables[b"name"] = renamed(tables[b"name"], family, style)
    tags = sorted(tables)
    n = len(tags)
    power = 1
    while power * 2 <= n:
        power *= 2
    out = bytearray(struct.pack(">IHHHH", version, n, power * 16, power.bit_length() - 1, n * 16 - power * 16))
    offset, body, head_at = 12 + 16 * n, b"", None
    for tag in tags:
        data = tables[tag]
        if tag == b"head":
            data = data[:8] + b"\0\0\0\0" + data[12:]
            head_at = offset
        out += struct.pack(">4sIII", tag, checksum(data), offset, len(data))
        data += b"\0" * (-len(data) % 4)
        body += data
        offset += len(data)
    out += body
    if head_at is not None:
        out[head_at + 8:head_at + 12] = struct.pack(">I", (0xB1B0AFBA - checksum(bytes(out))) & 0xFFFFFFFF)
    with open(target, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit("usage: rename-font.py SOURCE.ttf TARGET.ttf FAMILY STYLE")
    main(*sys.argv[1:])
