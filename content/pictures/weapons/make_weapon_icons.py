#!/usr/bin/env python3
"""Draws the weapon icons of the catalog and the bonus table (128x128 RGBA PNGs next to this
file): each weapon lies diagonally on a rounded tile, drawn from boxes and discs with a dark
outline, four by four samples per pixel. Standard library only; run it again after changing a
look: python3 content/pictures/weapons/make_weapon_icons.py"""

import math
import os
import struct
import zlib

SIZE = 128
SAMPLES = 4
TILE = (0x1D, 0x35, 0x57, 0xE0)
OUTLINE = (0x10, 0x14, 0x1C, 0xFF)
OUTLINE_WIDTH = 0.035  # in weapon units (the weapon is about 1.6 long)


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4)) + (0xFF,)


BLADE = hex_colour("#e9ecef")
STEEL = hex_colour("#343a40")
HANDLE = hex_colour("#a0522d")


# Parts in weapon space: x along the weapon (tip towards +x), y across it. A box is
# ("box", centre x, centre y, length, width, colour); a disc is ("disc", x, y, radius, colour);
# a polygon is ("poly", ((x, y), ...), colour), its corners in order.
def knife(blade=BLADE, handle=HANDLE):
    return [("box", 0.28, 0.0, 0.84, 0.22, blade), ("box", -0.12, 0.0, 0.06, 0.36, STEEL),
            ("box", -0.42, 0.0, 0.5, 0.16, handle), ("disc", 0.7, 0.0, 0.11, blade)]


def dagger():
    purple = hex_colour("#6f42c1")
    return [("box", 0.3, 0.0, 0.9, 0.15, hex_colour("#f1f3f5")), ("disc", 0.75, 0.0, 0.075, hex_colour("#f1f3f5")),
            ("box", -0.14, 0.0, 0.05, 0.3, STEEL), ("box", -0.4, 0.0, 0.44, 0.13, purple),
            ("disc", -0.66, 0.0, 0.1, STEEL)]


def star():
    # Four points, their tips along the tile's edges, round a steel hub.
    corners = []
    for k in range(8):
        angle = math.radians(45 + 45 * k)
        radius = 0.74 if k % 2 == 0 else 0.2
        corners.append((radius * math.cos(angle), radius * math.sin(angle)))
    return [("poly", tuple(corners), hex_colour("#4cc9f0")), ("disc", 0.0, 0.0, 0.15, STEEL),
            ("disc", 0.0, 0.0, 0.06, hex_colour("#a9def9"))]


def javelin():
    fletch = hex_colour("#f8f9fa")
    return [("poly", ((-0.95, 0.16), (-0.62, 0.16), (-0.5, 0.0), (-0.62, -0.16), (-0.95, -0.16), (-0.84, 0.0)), fletch),
            ("box", -0.05, 0.0, 1.6, 0.08, hex_colour("#f77f00")), ("box", 0.05, 0.0, 0.22, 0.12, STEEL),
            ("poly", ((0.72, 0.1), (1.0, 0.0), (0.72, -0.1)), hex_colour("#dee2e6"))]


def shifted(parts, dy):
    return [(p[0], p[1], p[2] + dy) + p[3:] for p in parts]  # boxes and discs


def grenade_on(parts, x, colour):
    return parts + [("disc", x, 0.0, 0.24, colour), ("box", x + 0.2, 0.0, 0.12, 0.08, STEEL)]


WEAPONS = {
    "knife": knife(),
    "dual_knife": shifted(knife(handle=hex_colour("#1b998b")), 0.2) + shifted(knife(handle=hex_colour("#1b998b")), -0.2),
    "grenade_knife": grenade_on(knife(), -0.62, hex_colour("#55a630")),
    "throwing_star": star(),
    "javelin": javelin(),
    "cleaver": [("box", 0.22, 0.12, 0.8, 0.52, hex_colour("#c9d1d9")), ("box", 0.22, 0.4, 0.8, 0.06, STEEL),
                ("disc", 0.45, 0.22, 0.05, STEEL), ("box", -0.45, 0.0, 0.55, 0.17, hex_colour("#4a2f1d"))],
    "twin_daggers": shifted(dagger(), 0.19) + shifted(dagger(), -0.19),
    "blast_axe": [("box", -0.05, 0.0, 1.35, 0.13, hex_colour("#b5651d")),
                  ("box", 0.42, 0.22, 0.3, 0.5, hex_colour("#8d99a6")),
                  ("disc", 0.42, -0.2, 0.2, hex_colour("#ff8c1a"))],
    "dynamite": [("box", 0.0, 0.13, 1.0, 0.24, hex_colour("#d62828")),
                 ("box", 0.0, -0.13, 1.0, 0.24, hex_colour("#d62828")),
                 ("box", 0.0, 0.0, 0.12, 0.56, STEEL), ("box", 0.6, 0.0, 0.26, 0.05, hex_colour("#f4d35e")),
                 ("disc", 0.76, 0.0, 0.07, hex_colour("#ffbe0b"))],
    "cube_bomb": [("box", -0.05, 0.0, 0.8, 0.8, hex_colour("#3a86ff")), ("box", -0.05, 0.0, 0.3, 0.3, hex_colour("#ffbe0b")),
                  ("box", 0.48, 0.0, 0.26, 0.06, hex_colour("#f4d35e")), ("disc", 0.64, 0.0, 0.07, hex_colour("#ffbe0b"))],
}


def inside_polygon(corners, x, y):
    inside = False
    for (ax, ay), (bx, by) in zip(corners, corners[1:] + corners[:1]):
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


def distance_to_segment(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def covers(part, x, y, grow):
    if part[0] == "poly":
        corners = list(part[1])
        if inside_polygon(corners, x, y):
            return True
        return grow > 0 and any(distance_to_segment(x, y, *a, *b) <= grow
                                for a, b in zip(corners, corners[1:] + corners[:1]))
    if part[0] == "box":
        _, cx, cy, length, width, _ = part
        return abs(x - cx) <= length / 2 + grow and abs(y - cy) <= width / 2 + grow
    _, cx, cy, radius, _ = part
    return (x - cx) ** 2 + (y - cy) ** 2 <= (radius + grow) ** 2


def in_tile(u, v):
    # A rounded square over the whole picture, corner radius a fifth of its side.
    r = 0.2
    dx = max(abs(u - 0.5) - (0.5 - r), 0.0)
    dy = max(abs(v - 0.5) - (0.5 - r), 0.0)
    return dx * dx + dy * dy <= r * r


def sample(parts, u, v):
    """Colour at (u, v) of the unit square, or None outside the tile."""
    if not in_tile(u, v):
        return None
    # The weapon lies from bottom-left (handle) to top-right (tip), 1.9 weapon units across.
    px, py = (u - 0.5) * 1.9, (0.5 - v) * 1.9
    c, s = math.cos(math.radians(-45)), math.sin(math.radians(-45))
    x, y = px * c - py * s, px * s + py * c
    for part in reversed(parts):
        if covers(part, x, y, 0.0):
            return part[-1]
    if any(covers(part, x, y, OUTLINE_WIDTH) for part in parts):
        return OUTLINE
    return TILE


def render(parts):
    rows = []
    for j in range(SIZE):
        row = bytearray([0])  # filter: none
        for i in range(SIZE):
            total = [0, 0, 0, 0]
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    colour = sample(parts, (i + (si + 0.5) / SAMPLES) / SIZE, (j + (sj + 0.5) / SAMPLES) / SIZE)
                    if colour is None:
                        continue
                    a = colour[3]
                    for k in range(3):
                        total[k] += colour[k] * a
                    total[3] += a
            n = SAMPLES * SAMPLES
            alpha = total[3] / n
            if total[3] > 0:
                row += bytes(int(round(total[k] / total[3])) for k in range(3)) + bytes([int(round(alpha))])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, parts in WEAPONS.items():
        with open(os.path.join(here, name + ".png"), "wb") as out:
            out.write(png(render(parts)))
        print(name + ".png")
