#!/usr/bin/env python3
"""Draws the main window's title-bar strip (850x29) and the program icon
(32x32 and 16x16) and writes them as title_strip.bmp and dorvane.ico.
Run it again after changing a drawing; the outputs are kept in the tree."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def rgb(colorref):
    """&H00BBGGRR as the window system writes it -> (r, g, b)."""
    return (colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF)


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c if len(c) == 4 else c + (255,)

    def rect(self, x0, y0, x1, y1, c):  # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            for d in range(width):
                self.put(x + d, y, c)

    def bottom_up_bgr(self):
        rows = []
        pad = (4 - (self.w * 3) % 4) % 4
        for y in range(self.h - 1, -1, -1):
            row = bytearray()
            for r, g, b, _ in self.px[y]:
                row += bytes((b, g, r))
            rows.append(bytes(row) + b"\0" * pad)
        return b"".join(rows)

    def bottom_up_bgra(self):
        return b"".join(bytes((b, g, r, a)) for y in range(self.h - 1, -1, -1)
                        for r, g, b, a in self.px[y])


def write_bmp(canvas, path):
    pixels = canvas.bottom_up_bgr()
    header = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 24, 0,
                         len(pixels), 3780, 3780, 0, 0)
    offset = 14 + len(header)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset))
        f.write(header + pixels)


def write_ico(canvases, path):
    images = []
    for c in canvases:
        xor = c.bottom_up_bgra()
        mask_row = ((c.w + 31) // 32) * 4
        mask = bytearray(mask_row * c.h)
        for y in range(c.h):
            for x in range(c.w):
                if c.px[c.h - 1 - y][x][3] == 0:
                    mask[y * mask_row + x // 8] |= 0x80 >> (x % 8)
        header = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, 32, 0,
                             len(xor) + len(mask), 0, 0, 0, 0)
        images.append((c, header + xor + bytes(mask)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, data in images:
        out += struct.pack("<BBBBHHII", c.w % 256, c.h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(d for _, d in images))


def computer(cv, x, y, scale):
    """A small monitor on a stand, top-left at x,y, 14x13 at scale 1."""
    s = scale
    dark, screen, light = (40, 40, 48), (70, 150, 220), (230, 230, 235)
    cv.rect(x, y, x + 14 * s - 1, y + 10 * s - 1, dark)
    cv.rect(x + s, y + s, x + 13 * s - 1, y + 9 * s - 1, screen)
    cv.rect(x + 2 * s, y + 2 * s, x + 5 * s - 1, y + 3 * s - 1, light)
    cv.rect(x + 6 * s, y + 10 * s, x + 8 * s - 1, y + 11 * s - 1, dark)
    cv.rect(x + 3 * s, y + 11 * s, x + 11 * s - 1, y + 13 * s - 1, dark)


def title_strip():
    face, top, close = rgb(0x00DDAD64), rgb(0x00A9844C), rgb(0x005050C7)
    white, ink = (255, 255, 255), (24, 40, 72)
    cv = Canvas(850, 29, face + (255,))
    cv.rect(0, 0, 849, 1, top)
    cv.rect(0, 28, 849, 28, top)
    computer(cv, 8, 7, 1)
    # double arrow (a roll-up sign), left of the window buttons
    for dx in (0, 6):
        cv.line(716 + dx, 9, 720 + dx, 14, ink, 2)
        cv.line(720 + dx, 14, 716 + dx, 19, ink, 2)
    # minimise: a bar at the bottom of a framed button, under the hot spot
    cv.frame(748, 6, 772, 22, ink)
    cv.rect(753, 17, 767, 19, ink)
    # maximise: a window outline with a thick top edge
    cv.frame(776, 6, 796, 22, ink)
    cv.rect(780, 9, 792, 11, ink)
    cv.frame(780, 9, 792, 19, ink)
    # close box 800..844 with a white cross
    cv.rect(800, 3, 844, 25, close)
    cv.frame(800, 3, 844, 25, top)
    cv.line(814, 8, 830, 20, white, 2)
    cv.line(830, 8, 814, 20, white, 2)
    return cv


def icon(size):
    cv = Canvas(size, size)
    s = size // 16
    computer(cv, 0, 1 * s, s)
    # a magnifying glass over the monitor's lower right
    ring, glass = (200, 40, 40), (235, 245, 255)
    cx, cy, r = 10 * s, 8 * s, 3 * s
    for y in range(size):
        for x in range(size):
            d2 = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
            if d2 <= r * r:
                cv.put(x, y, glass if d2 < (r - s) ** 2 else ring)
    cv.line(cx + 2 * s, cy + 2 * s, 15 * s, 15 * s - 1, ring, 2 * s)
    return cv


if __name__ == "__main__":
    write_bmp(title_strip(), os.path.join(HERE, "title_strip.bmp"))
    write_ico([icon(32), icon(16)], os.path.join(HERE, "dorvane.ico"))
