#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's pictures: the logo mivask.bmp, the icon icon.ico and its PNG twin icon.png,
and the desktop icons of the hicolor theme (PNG at each size and an SVG) from one design: the
window's, and the laboratory's, which adds in front a histogram whose middle bar is a gap.

Standard library only, and deterministic: the same bytes on every run, so the committed files can be
checked against a fresh drawing (--check).

    make_pictures.py [--out DIR]   write the files into DIR (default: this script's folder)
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


# The desktop icons' design, in units of the icon's width (x to the right, y down): the same sky,
# Sun, orbit, asteroids and Jupiter as the 16-colour icon, drawn smooth at any size.
APP_ID = "io.github.asteroides.asteroides"
LAB_ID = APP_ID + ".labo"
HICOLOR_SIZES = (16, 22, 32, 48, 64, 128, 256)
SKY_RADIUS = 0.49
SKY_CENTRE, SKY_EDGE = (36, 52, 128), (10, 16, 56)
ORBIT_A, ORBIT_B, ORBIT_WIDTH = 0.41, 0.19, 0.035
ORBIT_BACK, ORBIT_FRONT = (128, 128, 140), (200, 200, 210)
SUN_RADIUS, SUN_RIM = 0.145, 0.03
SUN_CENTRE, SUN_EDGE, SUN_RIM_COLOUR = (255, 250, 170), (255, 160, 0), (200, 110, 0)
ASTEROID_RADIUS, ASTEROID_COLOUR = 0.028, (0, 225, 235)
JUPITER_ANGLE, JUPITER_RADIUS, JUPITER_OUTLINE = 35, 0.075, 0.025
JUPITER_LIGHT, JUPITER_BAND, JUPITER_OUTLINE_COLOUR = (235, 200, 150), (185, 110, 60), (70, 40, 15)
JUPITER_BAND_HALF = 0.3  # half the band's height, in Jupiter's radii
# The laboratory's histogram: bars standing on one line, the middle one low (the 3:1 gap).
BARS_LEFT, BARS_BASE, BAR_WIDTH, BAR_STEP = 0.2, 0.9, 0.09, 0.11
BAR_HEIGHTS = (0.24, 0.30, 0.07, 0.28, 0.20)
BAR_COLOUR, BAR_OUTLINE, BAR_OUTLINE_COLOUR = (245, 245, 250), 0.02, (10, 16, 56)


def design_bars():
    """The bars as (left, top, right, bottom)."""
    return [(BARS_LEFT + i * BAR_STEP, BARS_BASE - h, BARS_LEFT + i * BAR_STEP + BAR_WIDTH,
             BARS_BASE) for i, h in enumerate(BAR_HEIGHTS)]


def design_asteroids():
    """Centres of the asteroids that lie clear of the Sun."""
    places = []
    for angle, frac in ASTEROIDS:
        t = math.radians(angle)
        x, y = 0.5 + ORBIT_A * frac * math.cos(t), 0.5 + ORBIT_B * frac * math.sin(t)
        if math.hypot(x - 0.5, y - 0.5) > SUN_RADIUS + SUN_RIM + ASTEROID_RADIUS:
            places.append((x, y))
    return places


def design_jupiter():
    t = math.radians(JUPITER_ANGLE)
    return 0.5 + ORBIT_A * math.cos(t), 0.5 + ORBIT_B * math.sin(t)


def mix(c0, c1, k):
    return tuple(a + (b - a) * k for a, b in zip(c0, c1))


def draw_design(n, bars=False):
    """The design as n x n RGBA pixels (0-255), each edge smoothed over one pixel; with bars, the
    laboratory's."""
    px = [[(0.0, 0.0, 0.0, 0.0)] * n for _ in range(n)]

    def over(x, y, colour, coverage):
        if coverage <= 0:
            return
        r, g, b, a = px[y][x]
        k = min(coverage, 1.0)
        out_a = k + a * (1 - k)
        px[y][x] = tuple((c * k + old * a * (1 - k)) / out_a
                         for c, old in zip(colour, (r, g, b))) + (out_a,)

    def region(cx, cy, radius):
        """The pixels that a disc of this centre and radius (design units) may touch."""
        lo = lambda v: max(0, int(math.floor((v - radius) * n)) - 1)
        hi = lambda v: min(n, int(math.ceil((v + radius) * n)) + 1)
        return [(x, y) for y in range(lo(cy), hi(cy)) for x in range(lo(cx), hi(cx))]

    def disc(cx, cy, radius, colour_at, half_width=None):
        """A filled disc (or, with half_width, a ring centred on the radius), radii in pixels."""
        for x, y in region(cx, cy, radius / n + (half_width or 0) / n):
            d = math.hypot(x + 0.5 - cx * n, y + 0.5 - cy * n)
            cover = (half_width + 0.5 - abs(d - radius) if half_width is not None
                     else radius + 0.5 - d)
            over(x, y, colour_at(d, x, y), cover)

    # The sky, lighter towards the Sun.
    sky = SKY_RADIUS * n
    disc(0.5, 0.5, sky, lambda d, x, y: mix(SKY_CENTRE, SKY_EDGE, min(d / sky, 1)))

    def orbit(front):
        a, b, half = ORBIT_A * n, ORBIT_B * n, max(ORBIT_WIDTH * n, 1.0) / 2
        c = n / 2
        for y in range(n):
            # Which half a pixel row belongs to, blended over the one row that holds the centre.
            share = min(max(c - (y + 0.5) + 0.5, 0.0), 1.0)
            share = 1 - share if front else share
            if share <= 0:
                continue
            for x in range(n):
                u, v = x + 0.5 - c, y + 0.5 - c
                f = (u / a) ** 2 + (v / b) ** 2 - 1
                grad = math.hypot(2 * u / a ** 2, 2 * v / b ** 2)
                d = abs(f) / grad if grad else a
                over(x, y, ORBIT_FRONT if front else ORBIT_BACK, (half + 0.5 - d) * share)

    orbit(front=False)
    sun, rim = SUN_RADIUS * n, max(SUN_RIM * n, 1.0)
    disc(0.5, 0.5, sun + rim, lambda d, x, y: SUN_RIM_COLOUR)
    disc(0.5, 0.5, sun, lambda d, x, y: mix(SUN_CENTRE, SUN_EDGE, min(d / sun, 1)))
    orbit(front=True)
    for ax, ay in design_asteroids():
        disc(ax, ay, max(ASTEROID_RADIUS * n, 0.7), lambda d, x, y: ASTEROID_COLOUR)
    jx, jy = design_jupiter()
    jr, outline = JUPITER_RADIUS * n, max(JUPITER_OUTLINE * n, 1.0)
    disc(jx, jy, jr + outline, lambda d, x, y: JUPITER_OUTLINE_COLOUR)
    band = JUPITER_BAND_HALF * jr
    disc(jx, jy, jr, lambda d, x, y: mix(JUPITER_LIGHT, JUPITER_BAND,
                                         min(max(band + 0.5 - abs(y + 0.5 - jy * n), 0), 1)))

    def box(left, top, right, bottom, colour):
        """A rectangle, its edges smoothed by the share of each pixel it covers."""
        for y in range(max(0, int(top * n)), min(n, int(math.ceil(bottom * n)))):
            cover_y = min(y + 1, bottom * n) - max(y, top * n)
            for x in range(max(0, int(left * n)), min(n, int(math.ceil(right * n)))):
                over(x, y, colour, cover_y * (min(x + 1, right * n) - max(x, left * n)))

    if bars:
        rim = max(BAR_OUTLINE, 1.0 / n)
        for left, top, right, bottom in design_bars():
            box(left - rim, top - rim, right + rim, bottom + rim, BAR_OUTLINE_COLOUR)
            box(left, top, right, bottom, BAR_COLOUR)
    return [[tuple(min(255, max(0, round(c * (255 if i == 3 else 1))))
                   for i, c in enumerate(p)) for p in row] for row in px]


def design_svg(bars=False):
    """The same design as a scalable SVG, 256 units wide."""
    s = 256

    def f(v):
        return f"{v * s:.2f}".rstrip("0").rstrip(".")

    def rgb(c):
        return "#%02x%02x%02x" % c

    jx, jy = design_jupiter()
    left, right = f(0.5 - ORBIT_A), f(0.5 + ORBIT_A)
    arc = f"A {f(ORBIT_A)} {f(ORBIT_B)} 0 0 1"
    stroke = f'fill="none" stroke-width="{f(ORBIT_WIDTH)}"'
    lines = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" '
        f'viewBox="0 0 {s} {s}">',
        "  <title>{}</title>".format("Laboratoire des lacunes de Kirkwood" if bars
                                     else "Astéroïdes"),
        "  <defs>",
        '    <radialGradient id="sky">',
        f'      <stop offset="0" stop-color="{rgb(SKY_CENTRE)}"/>',
        f'      <stop offset="1" stop-color="{rgb(SKY_EDGE)}"/>',
        "    </radialGradient>",
        '    <radialGradient id="sun">',
        f'      <stop offset="0" stop-color="{rgb(SUN_CENTRE)}"/>',
        f'      <stop offset="1" stop-color="{rgb(SUN_EDGE)}"/>',
        "    </radialGradient>",
        '    <clipPath id="jupiter">',
        f'      <circle cx="{f(jx)}" cy="{f(jy)}" r="{f(JUPITER_RADIUS)}"/>',
        "    </clipPath>",
        "  </defs>",
        f'  <circle cx="128" cy="128" r="{f(SKY_RADIUS)}" fill="url(#sky)"/>',
        f'  <path d="M {left} 128 {arc} {right} 128" stroke="{rgb(ORBIT_BACK)}" {stroke}/>',
        f'  <circle cx="128" cy="128" r="{f(SUN_RADIUS + SUN_RIM / 2)}" fill="url(#sun)" '
        f'stroke="{rgb(SUN_RIM_COLOUR)}" stroke-width="{f(SUN_RIM)}"/>',
        f'  <path d="M {right} 128 {arc} {left} 128" stroke="{rgb(ORBIT_FRONT)}" {stroke}/>',
    ]
    for ax, ay in design_asteroids():
        lines.append(f'  <circle cx="{f(ax)}" cy="{f(ay)}" r="{f(ASTEROID_RADIUS)}" '
                     f'fill="{rgb(ASTEROID_COLOUR)}"/>')
    band = JUPITER_BAND_HALF * JUPITER_RADIUS
    lines += [
        f'  <circle cx="{f(jx)}" cy="{f(jy)}" r="{f(JUPITER_RADIUS + JUPITER_OUTLINE / 2)}" '
        f'fill="{rgb(JUPITER_LIGHT)}" stroke="{rgb(JUPITER_OUTLINE_COLOUR)}" '
        f'stroke-width="{f(JUPITER_OUTLINE)}"/>',
        f'  <rect x="{f(jx - JUPITER_RADIUS)}" y="{f(jy - band)}" width="{f(2 * JUPITER_RADIUS)}" '
        f'height="{f(2 * band)}" fill="{rgb(JUPITER_BAND)}" clip-path="url(#jupiter)"/>',
    ]
    if bars:
        for left, top, right, bottom in design_bars():
            lines.append(f'  <rect x="{f(left - BAR_OUTLINE / 2)}" y="{f(top - BAR_OUTLINE / 2)}" '
                         f'width="{f(right - left + BAR_OUTLINE)}" '
                         f'height="{f(bottom - top + BAR_OUTLINE)}" fill="{rgb(BAR_COLOUR)}" '
                         f'stroke="{rgb(BAR_OUTLINE_COLOUR)}" stroke-width="{f(BAR_OUTLINE)}"/>')
    lines.append("</svg>")
    return ("\n".join(lines) + "\n").encode()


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
    return rgba_png_bytes([[(0, 0, 0, 0) if p is TRANSPARENT else ICON_PALETTE[p] + (255,)
                            for p in row] for row in px])


def rgba_png_bytes(px):
    """An 8-bit RGBA PNG of rows of (r, g, b, a)."""
    h, w = len(px), len(px[0])
    raw = bytearray()
    for row in px:
        raw.append(0)  # filter: none
        for p in row:
            raw += bytes(p)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def pictures():
    icon = draw_icon()
    files = {"mivask.bmp": bmp_bytes(draw_logo()), "icon.ico": ico_bytes(icon),
             "icon.png": png_bytes(icon)}
    # Laid out as installed under share/icons, so the install copies the tree as it stands.
    for app_id, bars in ((APP_ID, False), (LAB_ID, True)):
        for n in HICOLOR_SIZES:
            files[f"hicolor/{n}x{n}/apps/{app_id}.png"] = rgba_png_bytes(draw_design(n, bars))
        files[f"hicolor/scalable/apps/{app_id}.svg"] = design_svg(bars)
    return files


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
        drawn = pictures()
        stale = [name for name, data in drawn.items()
                 if not (here / name).is_file() or not same(name, (here / name).read_bytes(), data)]
        # An icon left over from an older design would still be installed.
        extra = [str(path.relative_to(here)) for path in sorted((here / "hicolor").rglob("*"))
                 if path.is_file() and str(path.relative_to(here)) not in drawn]
        for name in stale:
            print(f"{name} differs from a fresh drawing: run {Path(__file__).name}", file=sys.stderr)
        for name in extra:
            print(f"{name} is not drawn by {Path(__file__).name}: remove it", file=sys.stderr)
        return 1 if stale or extra else 0
    args.out.mkdir(parents=True, exist_ok=True)
    for name, data in pictures().items():
        (args.out / name).parent.mkdir(parents=True, exist_ok=True)
        (args.out / name).write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
