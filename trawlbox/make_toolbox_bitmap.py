#!/usr/bin/env python3
"""Draws the toolbox picture of the Trawler control: a 16x15, 16-colour
bitmap of a folder under a magnifying glass. Writes toolbox.bmp beside this
script; the build uses the committed file and does not run this."""
import os
import struct

W, H = 16, 15
# The 16 standard colours, index: (blue, green, red)
PALETTE = [(0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0),
           (128, 0, 128), (128, 128, 0), (192, 192, 192), (128, 128, 128),
           (0, 0, 255), (0, 255, 0), (0, 255, 255), (255, 0, 0),
           (255, 0, 255), (255, 255, 0), (255, 255, 255)]
# Rows from the top. '.' background grey, 'k' black, 'y' yellow, 'o' olive,
# 'w' white, 'c' cyan, 'g' dark grey.
ART = [
    "................",
    ".kkkk...........",
    "kyyyyk..........",
    "kyyyyykkkkkk....",
    "kyyyyyyyyyyyk...",
    "kyoooooooooyk...",
    "kyoooooooookkk..",
    "kyooooooookwcck.",
    "kyoooooooookccck",
    "kyooooooooookcck",
    "kyoooooooooook.k",
    "kkkkkkkkkkkkkkgk",
    "..............gg",
    "...............g",
    "................",
]
COLOURS = {'.': 7, 'k': 0, 'y': 11, 'o': 3, 'w': 15, 'c': 14, 'g': 8}


def main():
    assert len(ART) == H and all(len(r) == W for r in ART)
    stride = ((W * 4 + 31) // 32) * 4
    pixels = b""
    for row in reversed(ART):  # bottom-up
        line = bytearray(stride)
        for x, ch in enumerate(row):
            idx = COLOURS[ch]
            line[x // 2] |= idx << (4 if x % 2 == 0 else 0)
        pixels += bytes(line)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for b, g, r in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(pixels), 3780, 3780, 16, 0)
    offset = 14 + len(info) + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "toolbox.bmp")
    with open(out, "wb") as f:
        f.write(head + info + palette + pixels)


if __name__ == "__main__":
    main()
