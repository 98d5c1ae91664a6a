#!/usr/bin/env python3
"""Draws the program's icon (a white note on a blue disc, 16 and 32 pixels, 32-bit with alpha)
and writes it as an .ico file: make-icon.py OUTPUT."""
import struct
import sys

SAMPLES = 4  # per axis, for smooth edges


def coverage(x, y):
    """Returns (disc, note) for a point of the unit square, y pointing down."""
    disc = (x - 0.5) ** 2 + (y - 0.5) ** 2 <= 0.47 ** 2
    head = ((x - 0.42) / 0.15) ** 2 + ((y - 0.70) / 0.11) ** 2 <= 1.0
    stem = 0.50 <= x <= 0.57 and 0.20 <= y <= 0.70
    flag = 0.57 <= x <= 0.78 and 0.20 <= y <= 0.46 and (x - 0.57) <= (0.46 - y) * 0.85
    return disc, head or stem or flag


def pixel(size, px, py):
    disc = note = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            d, n = coverage((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
            disc += d
            note += d and n
    total = SAMPLES * SAMPLES
    alpha = disc / total
    if alpha == 0:
        return (0, 0, 0, 0)
    white = note / disc
    blue = (0x2A, 0x6F, 0xD6)  # RGB
    r, g, b = (round(c + (255 - c) * white) for c in blue)
    return (b, g, r, round(alpha * 255))  # BGRA


def image(size):
    rows = [[pixel(size, x, y) for x in range(size)] for y in range(size)]
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes(c for p in row for c in p) for row in reversed(rows))
    mask_row = (size + 31) // 32 * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + xor + mask


def main():
    sizes = (32, 16)
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
