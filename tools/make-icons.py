#!/usr/bin/env python3
"""Writes the programs' icons: app/vorlitane.ico and cli/pgsave.ico.

Each holds a small tank drawn from a few shapes at 16, 32 and 48 pixels
(32-bit colour with an alpha channel): the editor's on an olive field,
pgsave's on a console's dark one. Run it again after a change of the
shapes; the .ico files are checked in.
"""
import struct
import sys
from pathlib import Path

SIZES = (16, 32, 48)

# The shapes on a 48 by 48 grid: (left, top, right, bottom), right and
# bottom excluded.
TRACKS = (6, 30, 42, 38)
HULL = (9, 24, 39, 31)
TURRET = (16, 17, 30, 25)
BARREL = (30, 19, 44, 22)
WHEELS = [(9 + 6 * i, 32, 12 + 6 * i, 35) for i in range(6)]

PROGRAMS = {
    "app/vorlitane.ico": {"field": (85, 96, 40), "tank": (222, 205, 150), "tracks": (60, 52, 40)},
    "cli/pgsave.ico": {"field": (30, 30, 34), "tank": (120, 200, 110), "tracks": (70, 110, 64)},
}


def inside(box, x, y):
    left, top, right, bottom = box
    return left <= x < right and top <= y < bottom


def colour_at(colours, x, y):
    """The colour at grid point (x, y): the field's rounded square, then the tank."""
    corner = 6
    dx = max(corner - x, x - (47 - corner), 0)
    dy = max(corner - y, y - (47 - corner), 0)
    if dx * dx + dy * dy > corner * corner:
        return None  # outside the rounded corners: transparent
    for wheel in WHEELS:
        if inside(wheel, x, y):
            return colours["tank"]
    if inside(TRACKS, x, y):
        return colours["tracks"]
    if any(inside(shape, x, y) for shape in (HULL, TURRET, BARREL)):
        return colours["tank"]
    return colours["field"]


def image(colours, size):
    """One icon image: the header, BGRA rows bottom-up, the AND mask."""
    rows = []
    mask_rows = []
    for row in range(size - 1, -1, -1):
        pixels = bytearray()
        mask_bits = 0
        for column in range(size):
            # The pixel's centre on the 48-point grid.
            colour = colour_at(colours, int((column + 0.5) * 48 / size), int((row + 0.5) * 48 / size))
            if colour is None:
                pixels += bytes((0, 0, 0, 0))
                mask_bits |= 1 << (size - 1 - column)
            else:
                red, green, blue = colour
                pixels += bytes((blue, green, red, 255))
        rows.append(bytes(pixels))
        mask_bytes = (size + 31) // 32 * 4
        mask_rows.append(mask_bits.to_bytes((size + 7) // 8, "big").ljust(mask_bytes, b"\0"))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + b"".join(mask_rows)


def icon(colours):
    images = [image(colours, size) for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + b"".join(images)


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    for name, colours in PROGRAMS.items():
        (root / name).write_bytes(icon(colours))


if __name__ == "__main__":
    main()
