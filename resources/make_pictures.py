#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's pictures: the logo mivask.bmp, the icon icon.ico and its PNG twin icon.png.

Standard library only, and deterministic: the same bytes on every run, so the committed files can be
checked against a fresh drawing (--check).

    make_pictures.py [--out DIR]   write the three files into DIR (default: this script's folder)
    make_pictures.py --check       exit 1 if the files beside this script differ from a fresh drawing
"""

import argparse
import math
import struct
import sys
import zlib
from pathlib import Path

# The logo's background: the window shows through every pixel of this colour, which is read from
# the logo's bottom-left corner, so all four corners must keep it.
LOGO_BACKGROUND = (212, 208, 200)
LOGO_WIDTH, LOGO_HEIGHT = 46, 45
ICON_SIZE = 32

# The sixteen colours of the 4-bit icon (the classic VGA set), as RGB.
ICON_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, SILVER, GRAY, YELLOW, AQUA, WHITE, OLIVE, MAROON = 0, 4, 7, 8, 11, 14, 15, 3, 1
TRANSPARENT = None  # an icon pixel left out by the mask

# Asteroid places as (angle in degrees, radius as a fraction of the orbit): fixed, so the drawing
# never changes between runs or Python versions.
ASTEROIDS = [(10, 0.62), (38, 0.70), (65, 0.58), (95, 0.66), (130, 0.60), (160, 0.72),
             (200, 0.63), (228, 0.69), (255, 0.57), (290, 0.67), (318, 0.61), (345, 0.71)]


def ellipse_points(cx, cy, a, b, steps=720):
    """Pixels of an ellipse outline, each with its angle, without repeats."""
    seen, points = set(), []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        p = (round(cx + a * math.cos(t)), round(cy + b * math.sin(t)))
        if p not in seen:
            seen.add(p)
            points.append((p, t))
    return points


def draw_logo():
    """The logo: the Sun with a tilted orbit, Jupiter on it and a ring of asteroids inside."""
    w, h = LOGO_WIDTH, LOGO_HEIGHT
    px = [[LOGO_BACKGROUND] * w for _ in range(h)]

    def put(x, y, c):
        # The last column is cut off where the window shows the logo: keep the drawing inside 45.
        if 0 <= x < w - 1 and 0 <= y < h:
            px[y][x] = c

    cx, cy = 22, 22
    orbit = ellipse_points(cx, cy, 20, 9)
    orbit_colour = (70, 80, 120)
    # Back half of the orbit first, the Sun over it, then the front half over the Sun.
    for (x, y), _ in orbit:
        if y <= cy:
            put(x, y, orbit_colour)
    for (angle, frac) in ASTEROIDS:
        t = math.radians(angle)
        x, y = round(cx + 20 * frac * math.cos(t)), round(cy + 9 * frac * math.sin(t))
        if y <= cy:
            put(x, y, (90, 90, 90))
    sun_r = 7.5
    for y in range(h):
        for x in range(w):
            d = math.hypot(x - cx, y - cy)
            if d <= sun_r:
                k = d / sun_r  # 0 at the centre, 1 at the rim: pale yellow to orange
                put(x, y, (255, round(250 - 90 * k), round(170 - 170 * k)))
            elif d <= sun_r + 1:
                put(x, y, (200, 110, 0))
    for (x, y), _ in orbit:
        if y > cy:
            put(x, y, orbit_colour)
    for (angle, frac) in ASTEROIDS:
        t = math.radians(angle)
        x, y = round(cx + 20 * frac * math.cos(t)), round(cy + 9 * frac * math.sin(t))
        if y > cy:
            put(x, y, (0, 150, 160))
    # Jupiter on the orbit, lower right, banded.
    t = math.radians(35)
    jx, jy = cx + 20 * math.cos(t), cy + 9 * math.sin(t)
    for y in range(h):
        for x in range(w):
            d = math.hypot(x - jx, y - jy)
            if d <= 3.2:
                put(x, y, (190, 120, 70) if (y - round(jy)) % 2 else (230, 190, 140))
            elif d <= 4.0:
                put(x, y, (90, 50, 20))
    return px


def bmp_bytes(px):
    """A Windows BMP: 24 bits per pixel, uncompressed, bottom row first, rows padded to 4 bytes."""
    h, w = len(px), len(px[0])
    stride = (w * 3 + 3) & ~3
    rows = bytearray()
    for row in reversed(px):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        rows += line + bytes(stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 3780, 3780, 0, 0)
    offset = 14 + len(header)
    return b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset) + header + bytes(rows)


def draw_icon():
    """The icon: a dark sky disc with the Sun, an orbit, Jupiter and asteroids, in palette indices."""
    n = ICON_SIZE
    c = (n - 1) / 2
    px = [[TRANSPARENT] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            if math.hypot(x - c, y - c) <= n / 2 - 0.2:
                px[y][x] = NAVY
    for (x, y), _ in ellipse_points(c, c, 13, 6):
        if y <= c:
            px[y][x] = GRAY
    for y in range(n):
        for x in range(n):
            d = math.hypot(x - c, y - c)
            if d <= 4.6:
                px[y][x] = YELLOW
            elif d <= 5.6:
                px[y][x] = OLIVE
    for (x, y), _ in ellipse_points(c, c, 13, 6):
        if y > c:
            px[y][x] = SILVER
    for (angle, frac) in ASTEROIDS[::2]:
        t = math.radians(angle)
        x, y = round(c + 13 * frac * math.cos(t)), round(c + 6 * frac * math.sin(t))
        if math.hypot(x - c, y - c) > 5.6:
            px[y][x] = AQUA
    t = math.radians(35)
    jx, jy = c + 13 * math.cos(t), c + 6 * math.sin(t)
    for y in range(n):
        for x in range(n):
            d = math.hypot(x - jx, y - jy)
            if d <= 2.3:
                px[y][x] = MAROON if y == round(jy) else WHITE
            elif d <= 3.1:
                px[y][x] = BLACK
    return px


def ico_bytes(px):
    """A Windows icon with one 32 x 32 image of 16 colours (4 bits per pixel) and its mask."""
    n = len(px)
    xor_rows, and_rows = bytearray(), bytearray()
    for row in reversed(px):  # bottom row first, as in a BMP
        indices = [0 if p is TRANSPARENT else p for p in row]
        for i in range(0, n, 2):
            xor_rows.append(indices[i] << 4 | indices[i + 1])
        bits = 0
        for i, p in enumerate(row):
            if p is TRANSPARENT:
                bits |= 1 << (n - 1 - i)
        and_rows += bits.to_bytes(n // 8, "big")  # 32 bits: already a multiple of 4 bytes
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in ICON_PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 4, 0, len(xor_rows) + len(and_rows),
                         0, 0, 16, 0)
    image = header + palette + bytes(xor_rows) + bytes(and_rows)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", n, n, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def png_bytes(px):
    """The icon as an 8-bit RGBA PNG, for the window icon; the masked pixels are fully transparent."""
    n = len(px)
    raw = bytearray()
    for row in px:
        raw.append(0)  # filter: none
        for p in row:
            raw += bytes((0, 0, 0, 0)) if p is TRANSPARENT else bytes(ICON_PALETTE[p] + (255,))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def pictures():
    icon = draw_icon()
    return {"mivask.bmp": bmp_bytes(draw_logo()), "icon.ico": ico_bytes(icon),
            "icon.png": png_bytes(icon)}


def png_content(data):
    """A PNG's header and pixel rows: what two zlib builds must agree on, unlike the compressed bytes."""
    pos, header, pixels = 8, b"", bytearray()
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            pixels += body
        pos += 12 + length
    return header, zlib.decompress(bytes(pixels))


def same(name, old, new):
    if name.endswith(".png"):
        return old[:8] == new[:8] and png_content(old) == png_content(new)
    return old == new


def main():
    here = Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=here)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    if args.check:
        stale = [name for name, data in pictures().items()
                 if not (here / name).is_file() or not same(name, (here / name).read_bytes(), data)]
        for name in stale:
            print(f"{name} differs from a fresh drawing: run {Path(__file__).name}", file=sys.stderr)
        return 1 if stale else 0
    args.out.mkdir(parents=True, exist_ok=True)
    for name, data in pictures().items():
        (args.out / name).write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
