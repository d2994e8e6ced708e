#!/usr/bin/env python3
"""bmp2png.py IN.bmp OUT.png: converts an uncompressed 24- or 32-bit BMP
into a PNG, with nothing but the standard library."""
import struct
import sys
import zlib


def convert(src, dst):
    d = open(src, "rb").read()
    if d[:2] != b"BM":
        sys.exit("bmp2png: %s is not a BMP file" % src)
    offset = struct.unpack("<I", d[10:14])[0]
    w, h = struct.unpack("<ii", d[18:26])
    bpp = struct.unpack("<H", d[28:30])[0]
    if bpp not in (24, 32):
        sys.exit("bmp2png: %d bits per pixel are not handled" % bpp)
    bottom_up, h, step = h > 0, abs(h), bpp // 8
    stride = (w * step + 3) & ~3
    raw = bytearray()
    for y in range(h):
        row_at = offset + (h - 1 - y if bottom_up else y) * stride
        row = d[row_at:row_at + w * step]
        raw.append(0)
        for i in range(0, w * step, step):
            raw += bytes((row[i + 2], row[i + 1], row[i]))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(dst, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: bmp2png.py IN.bmp OUT.png")
    convert(sys.argv[1], sys.argv[2])
