#!/usr/bin/env python3
"""Draws the colour mouse-cursor pictures of the bundled data (32x32 RGBA PNGs, our own simple art)."""
import math
import os
import struct
import sys
import zlib

NAMES = ["dest", "larrow", "rarrow", "darrow", "uarrow", "default", "attach", "attack", "bomb", "bridge", "build",
         "embark", "disembark", "fix", "guard", "ecm", "lockon", "scout", "move", "notpos", "pickup", "repair",
         "select"]
COLOURS = {"attack": (220, 40, 40), "notpos": (200, 30, 30), "build": (240, 200, 40), "repair": (60, 200, 80),
           "fix": (60, 200, 80), "guard": (80, 140, 240), "select": (230, 230, 230), "move": (120, 220, 120)}


def png(width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def draw(name):
    size = 32
    px = [0] * (size * size * 4)
    colour = COLOURS.get(name, (250, 250, 250))
    def put(x, y, rgb):
        if 0 <= x < size and 0 <= y < size:
            i = (y * size + x) * 4
            px[i:i + 4] = [rgb[0], rgb[1], rgb[2], 255]
    arrows = {"larrow": (-1, 0), "rarrow": (1, 0), "uarrow": (0, -1), "darrow": (0, 1), "default": (-1, -1),
              "embark": (0, 1), "disembark": (0, -1), "pickup": (0, -1)}
    if name in arrows:
        dx, dy = arrows[name]
        for t in range(12):
            for s in range(-t // 2, t // 2 + 1):
                x = 16 + dx * (6 - t) + (s if dy else 0)
                y = 16 + dy * (6 - t) + (s if dx else 0)
                if dx and dy:
                    x, y = 16 + dx * (6 - t) + s, 16 + dy * (6 - t) - s
                put(x, y, (0, 0, 0) if abs(s) == t // 2 or t == 11 else colour)
    else:
        for y in range(size):
            for x in range(size):
                d = math.hypot(x - 15.5, y - 15.5)
                if 9 <= d <= 12:
                    put(x, y, (0, 0, 0) if d < 9.8 or d > 11.2 else colour)
        for i in range(8, 24):
            if name in ("attack", "lockon", "ecm", "scout", "select", "move", "bomb"):
                put(i, 15, colour)
                put(15, i, colour)
            if name in ("notpos", "fix", "repair", "build", "bridge", "attach", "guard", "dest"):
                put(i, i, colour)
                put(31 - i, i, colour)
    return png(size, size, px)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "data/base/images/intfac"
    os.makedirs(out, exist_ok=True)
    for name in NAMES:
        with open(os.path.join(out, "image_cursor_%s.png" % name), "wb") as f:
            f.write(draw(name))


if __name__ == "__main__":
    main()
