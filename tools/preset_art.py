#!/usr/bin/env python3
"""Writes the built-in study preset's tree under presets/: placeholder
pictures (the real artwork is supplied separately; formats and sizes stay),
the lecture notebooks' data with their covers, the exercise markers and the
manifest. Run from the repository root; the output is committed.

    python3 tools/preset_art.py
"""
import hashlib
import json
import os
import struct
import zlib

PRESET = "korvel-aerospace"
COURSES = [
    "Advanced Math 1",
    "CAD & Technical Drawing",
    "Computational Foundations 1",
    "Electrical Engineering I",
    "Intro to Aerospace",
    "Materials Science",
    "Mechanics 1",
]
COLOURS = [
    (0x2E, 0x5E, 0xAA), (0xC0, 0x5A, 0x2B), (0x3A, 0x8F, 0x5C), (0xD4, 0xA0, 0x17),
    (0x6B, 0x4C, 0x9A), (0x1F, 0x8A, 0x9E), (0xA8, 0x32, 0x4A),
]


def png(width, height, colour_type, rows):
    """An 8-bit PNG: colour type 2 (RGB) or 6 (RGBA); rows are bytes without filter bytes."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def cover(index):
    """512 x 384 RGB: the course's colour with a diagonal stripe pattern."""
    base = COLOURS[index]
    light = tuple(min(255, c + 40) for c in base)
    rows = []
    for y in range(384):
        row = bytearray()
        for x in range(512):
            row += bytes(light if ((x + y) // 32) % 2 == 0 else base)
        rows.append(bytes(row))
    return png(512, 384, 2, rows)


def thumbnail():
    """2495 x 1191 RGBA: seven vertical bands, one per course colour."""
    width, height = 2495, 1191
    row = bytearray()
    for x in range(width):
        row += bytes(COLOURS[min(6, x * 7 // width)]) + b"\xff"
    return png(width, height, 6, [bytes(row)] * height)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    import base64
    root = os.path.join("presets", PRESET)
    for index, course in enumerate(COURSES):
        picture = cover(index)
        data = {
            "format": "tessarine-notebook",
            "version": 1,
            "cover": {
                "png_base64": base64.b64encode(picture).decode("ascii"),
                "hash": hashlib.sha256(picture).hexdigest()[:16],
            },
            "separators": {"name": [], "name_desc": [], "created": [], "created_desc": []},
        }
        text = json.dumps(data, indent=2).replace("\n", "\r\n")
        write(os.path.join(root, "Lectures", course, ".notebook_data"), text.encode("utf-8"))
        write(os.path.join(root, "Exercises", course, ".keep"), b"\n")
    manifest = {
        "id": PRESET,
        "name": "KORVEL Aerospace (Bachelor, semester 1)",
        "root_default": "KORVEL",
        "thumbnail": "thumbnail.png",
        "notebooks": ["Lectures/" + course for course in COURSES],
        "folders": ["Exercises/" + course for course in COURSES],
    }
    write(os.path.join(root, "preset.json"), json.dumps(manifest, indent=2).encode("utf-8"))
    write(os.path.join(root, "thumbnail.png"), thumbnail())


if __name__ == "__main__":
    main()
