"""Draws the game's icon, a thrown knife striking a target, as a PNG of any size (the web app's
icons and the desktop package's). Usage: icon.py SIZE OUT.png [--full-bleed]
--full-bleed fills the square to its corners (a "maskable" icon, which the platform crops); the
picture then stays within the middle 80%, the crop's safe zone."""
import math
import struct
import sys
import zlib

NAVY = (29, 43, 83)
RED = (230, 57, 70)
WHITE = (247, 247, 250)
STEEL = (214, 220, 232)
EDGE = (150, 160, 182)
HANDLE = (107, 62, 38)


def knife_colour(x, y):
    """The knife along the diagonal from the lower left towards the target's centre."""
    ax, ay = 0.17, 0.83  # end of the handle
    dx, dy = math.sqrt(0.5), -math.sqrt(0.5)  # towards the upper right
    t = (x - ax) * dx + (y - ay) * dy  # along the knife
    s = (x - ax) * -dy + (y - ay) * dx  # across it; > 0 is the blade's spine side
    if 0.0 <= t < 0.15 and abs(s) < 0.038:
        return HANDLE
    if 0.15 <= t < 0.18 and abs(s) < 0.065:
        return EDGE
    if 0.18 <= t < 0.56:
        u = (t - 0.18) / 0.38
        spine, edge = 0.040 * (1.0 - u ** 3), -0.050 * (1.0 - u)
        if edge < s < spine:
            return EDGE if s < edge + 0.012 else STEEL
    return None


def target_colour(x, y):
    r = math.hypot(x - 0.56, y - 0.44)
    for radius, colour in ((0.06, RED), (0.13, WHITE), (0.20, RED), (0.27, WHITE), (0.33, RED)):
        if r < radius:
            return colour
    return None


def colour_at(x, y, full_bleed):
    if full_bleed:  # the picture in the safe zone, the square filled
        x, y = 0.5 + (x - 0.5) / 0.8, 0.5 + (y - 0.5) / 0.8
    else:
        corner = 0.2  # a rounded square
        qx, qy = max(abs(x - 0.5) - (0.5 - corner), 0.0), max(abs(y - 0.5) - (0.5 - corner), 0.0)
        if qx * qx + qy * qy > corner * corner:
            return None
    return knife_colour(x, y) or target_colour(x, y) or NAVY


def draw(size, full_bleed=False, samples=3):
    rows = []
    for j in range(size):
        row = bytearray([0])  # PNG filter: none
        for i in range(size):
            r = g = b = a = 0
            for sj in range(samples):
                for si in range(samples):
                    c = colour_at((i + (si + 0.5) / samples) / size,
                                  (j + (sj + 0.5) / samples) / size, full_bleed)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            n = samples * samples
            row += bytes((r // a, g // a, b // a, 255 * a // n) if a else (0, 0, 0, 0))
        rows.append(bytes(row))
    return png(size, size, b"".join(rows))


def png(width, height, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    with open(sys.argv[2], "wb") as out:
        out.write(draw(int(sys.argv[1]), "--full-bleed" in sys.argv[3:]))
