#!/usr/bin/env python3
"""Draws the start-up forms' background pictures and writes them as 24-bit
BMP files: splash.bmp (379x201), agreement.bmp (600x700) and about.bmp
(792x365, with the maker's web address near its bottom-left, where the About
box's address label underlines it). Run it again after changing a drawing;
the outputs are kept in the tree."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
WEB_ADDRESS = "https://www.kelvarin.example/"  # as in dorvane/build_settings.h

# A 5x7 pixel font for the few texts drawn into the pictures.
GLYPHS = {
    "a": ".....|.....|.###.|....#|.####|#...#|.####", "b": "#....|#....|####.|#...#|#...#|#...#|####.",
    "c": ".....|.....|.###.|#....|#....|#....|.###.", "d": "....#|....#|.####|#...#|#...#|#...#|.####",
    "e": ".....|.....|.###.|#...#|#####|#....|.###.", "h": "#....|#....|####.|#...#|#...#|#...#|#...#",
    "i": "..#..|.....|.##..|..#..|..#..|..#..|.###.", "k": "#....|#....|#..#.|#.#..|##...|#.#..|#..#.",
    "l": ".##..|..#..|..#..|..#..|..#..|..#..|.###.", "m": ".....|.....|##.#.|#.#.#|#.#.#|#.#.#|#.#.#",
    "n": ".....|.....|####.|#...#|#...#|#...#|#...#", "o": ".....|.....|.###.|#...#|#...#|#...#|.###.",
    "p": ".....|.....|####.|#...#|####.|#....|#....", "r": ".....|.....|#.##.|##..#|#....|#....|#....",
    "s": ".....|.....|.####|#....|.###.|....#|####.", "t": ".#...|.#...|####.|.#...|.#...|.#..#|..##.",
    "v": ".....|.....|#...#|#...#|#...#|.#.#.|..#..", "w": ".....|.....|#...#|#...#|#.#.#|#.#.#|.#.#.",
    "x": ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#", "u": ".....|.....|#...#|#...#|#...#|#..##|.##.#",
    ":": ".....|..#..|..#..|.....|..#..|..#..|.....", "/": "....#|....#|...#.|..#..|.#...|#....|#....",
    ".": ".....|.....|.....|.....|.....|.##..|.##..", " ": ".....|.....|.....|.....|.....|.....|.....",
    "A": ".###.|#...#|#...#|#####|#...#|#...#|#...#", "D": "####.|#...#|#...#|#...#|#...#|#...#|####.",
    "E": "#####|#....|#....|####.|#....|#....|#####", "L": "#....|#....|#....|#....|#....|#....|#####",
    "N": "#...#|##..#|#.#.#|#..##|#...#|#...#|#...#", "O": ".###.|#...#|#...#|#...#|#...#|#...#|.###.",
    "R": "####.|#...#|#...#|####.|#.#..|#..#.|#...#", "T": "#####|..#..|..#..|..#..|..#..|..#..|..#..",
    "V": "#...#|#...#|#...#|#...#|#...#|.#.#.|..#..", "I": ".###.|..#..|..#..|..#..|..#..|..#..|.###.",
    "K": "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#", "2": ".###.|#...#|....#|...#.|..#..|.#...|#####",
    "0": ".###.|#...#|#..##|#.#.#|##..#|#...#|.###.", "B": "####.|#...#|#...#|####.|#...#|#...#|####.",
    "U": "#...#|#...#|#...#|#...#|#...#|#...#|.###.", "S": ".####|#....|#....|.###.|....#|....#|####.",
    "M": "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#", "G": ".###.|#...#|#....|#.###|#...#|#...#|.###.",
    "F": "#####|#....|#....|####.|#....|#....|#....", "W": "#...#|#...#|#...#|#.#.#|#.#.#|##.##|#...#",
    "C": ".###.|#...#|#....|#....|#....|#...#|.###.", "Y": "#...#|#...#|.#.#.|..#..|..#..|..#..|..#..",
}


class Canvas:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # inclusive corners
        for y in range(max(y0, 0), min(y1, self.h - 1) + 1):
            row = self.px[y]
            for x in range(max(x0, 0), min(x1, self.w - 1) + 1):
                row[x] = c

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(self.h - 1, 1)
            c = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
            self.px[y] = [c] * self.w

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            rows = GLYPHS[ch].split("|")
            for gy, row in enumerate(rows):
                for gx, bit in enumerate(row):
                    if bit == "#":
                        self.rect(x + gx * scale, y + gy * scale, x + gx * scale + scale - 1,
                                  y + gy * scale + scale - 1, c)
            x += 6 * scale

    def ring(self, cx, cy, r, width, c):
        for y in range(cy - r - width, cy + r + width + 1):
            for x in range(cx - r - width, cx + r + width + 1):
                if abs(math.hypot(x - cx, y - cy) - r) <= width / 2:
                    self.put(x, y, c)

    def save(self, name):
        pad = (4 - (self.w * 3) % 4) % 4
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            for r, g, b in self.px[y]:
                data += bytes((b, g, r))
            data += b"\0" * pad
        header = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0, 14 + len(header)))
            f.write(header + data)


def lens(canvas, cx, cy, r, c):
    """The program's mark: a magnifying lens with its handle."""
    canvas.ring(cx, cy, r, 4, c)
    for i in range(r // 2, r + r // 2):
        d = i / math.sqrt(2)
        canvas.rect(round(cx + r / 1.4 + d / 1.5) - 2, round(cy + r / 1.4 + d / 1.5) - 2,
                    round(cx + r / 1.4 + d / 1.5) + 2, round(cy + r / 1.4 + d / 1.5) + 2, c)


# Each picture: its file, its size, the gradient from top to bottom, the
# plates drawn on it, the lens (centre and radius) and the texts (left, top,
# text, colour, scale), drawn in that order.
PICTURES = [
    # The splash window is cut to a triangle with corners (0,0), (500,0) and
    # (300,200) and by its right edge at 379: a row y shows from x = 1.5 y
    # rightwards, so everything of note stands in the upper part, right of
    # that edge.
    ("splash.bmp", (379, 201), ((24, 40, 72), (0, 0, 0)), [], (326, 40, 20), [
        (60, 12, "TEVRIN", (255, 255, 255), 3),
        (96, 44, "DORVANE V2.0", (190, 205, 240), 2),
        (140, 72, "KELVARIN", (140, 160, 200), 1),
    ]),
    ("agreement.bmp", (600, 700), ((30, 52, 96), (8, 12, 24)), [
        (0, 0, 599, 44, (16, 28, 56)),          # heading band behind Label2
        (190, 228, 579, 231, (120, 140, 190)),  # rule above the agreement box
        (160, 600, 599, 699, (230, 232, 240)),  # light strip behind the notice and the tick box
    ], (100, 130, 46), [
        (190, 90, "DORVANE", (255, 255, 255), 4),
        (190, 134, "END USER LICENSE", (190, 205, 240), 2),
    ]),
    # The address near the bottom-left, on a light plate: the address label's
    # underscores (black, at twips 360,5160 = pixels 24,344) underline it.
    ("about.bmp", (792, 365), ((22, 36, 70), (0, 0, 0)), [
        (16, 330, 250, 364, (205, 215, 235)),
    ], (130, 130, 70), [
        (260, 70, "TEVRIN DORVANE", (255, 255, 255), 4),
        (262, 120, "V2.0", (190, 205, 240), 3),
        (262, 170, "KELVARIN", (150, 170, 210), 2),
        (24, 346, WEB_ADDRESS, (16, 28, 56), 1),
    ]),
]


def draw(name, size, gradient, plates, mark, texts):
    c = Canvas(*size, (0, 0, 0))
    c.gradient(*gradient)
    for plate in plates:
        c.rect(*plate)
    lens(c, *mark, (220, 230, 255))
    for text in texts:
        c.text(*text)
    c.save(name)


if __name__ == "__main__":
    for picture in PICTURES:
        draw(*picture)
