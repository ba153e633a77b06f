#!/usr/bin/env python3
"""Draws the application icon and writes every size the bundle lists.

Run once from this folder (python3 make_icons.py); the PNG, ICO and ICNS files
it writes are committed. The monogram is a white "T" with an amber nib on an
indigo rounded square, drawn from one geometry in unit coordinates so that
every size is the same picture, anti-aliased by supersampling.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

TOP = (0x5B, 0x4B, 0xDB)
BOTTOM = (0x2A, 0x27, 0x86)
WHITE = (0xFF, 0xFF, 0xFF)
AMBER = (0xFF, 0xB3, 0x3B)


def in_rounded_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def sample(x, y):
    """Colour and alpha of the picture at a point of the unit square."""
    if not in_rounded_rect(x, y, 0.03, 0.03, 0.97, 0.97, 0.20):
        return None
    colour = tuple(t + (b - t) * y for t, b in zip(TOP, BOTTOM))
    # The "T": a bar across the top and a stem down the middle.
    if in_rounded_rect(x, y, 0.24, 0.24, 0.76, 0.37, 0.03) or in_rounded_rect(x, y, 0.43, 0.24, 0.57, 0.78, 0.03):
        colour = WHITE
    # The nib: a small amber square beside the foot of the stem.
    if in_rounded_rect(x, y, 0.63, 0.66, 0.75, 0.78, 0.03):
        colour = AMBER
    return colour


def render(size):
    grid = 8 if size <= 64 else 4
    rows = []
    for py in range(size):
        row = bytearray([0])  # PNG filter type "none"
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(grid):
                for sx in range(grid):
                    c = sample((px + (sx + 0.5) / grid) / size, (py + (sy + 0.5) / grid) / size)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            n = grid * grid
            if a:
                row += bytes([round(r / a), round(g / a), round(b / a), round(255 * a / n)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(size, size, b"".join(rows))


def png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(images):
    """An ICO file whose entries are PNG images, as Windows Vista and later read them."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def icns(entries):
    """An ICNS file with PNG payloads (types ic07 = 128, ic08 = 256, ic13 = 128@2x)."""
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in entries)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    pictures = {size: render(size) for size in (16, 32, 48, 128, 256)}
    files = {
        "32x32.png": pictures[32],
        "128x128.png": pictures[128],
        "128x128@2x.png": pictures[256],
        "256x256.png": pictures[256],
        "icon.ico": ico([(s, pictures[s]) for s in (16, 32, 48, 256)]),
        "icon.icns": icns([(b"ic07", pictures[128]), (b"ic08", pictures[256]), (b"ic13", pictures[256])]),
    }
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
        print(name, len(data), "bytes")


if __name__ == "__main__":
    main()
