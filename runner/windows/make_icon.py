#!/usr/bin/env python3
"""Writes the Windows program's icon, runner/windows/tamberlo.ico.

Ten images of one drawing, the brand-red rounded square with a white "t":
16, 32 and 48 pixels at 4, 8 and 32 bits per pixel, and 256 pixels at 32
bits (stored as PNG, as Windows expects at that size). The drawing is made
here, sampled four times a pixel, so running the script again writes the
same bytes.
"""
import os
import struct
import sys
import zlib

BRAND_RED = (197, 20, 54)
WHITE = (255, 255, 255)
SIZES = (16, 32, 48)
SAMPLES = 4


def coverage_of_square(x, y):
    """Whether a point of the unit square lies in the rounded square."""
    radius = 0.22
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def in_letter(x, y):
    """The white "t": a stem, a cross bar and a foot turning right."""
    stem = 0.40 <= x <= 0.56 and 0.18 <= y <= 0.78
    bar = 0.26 <= x <= 0.72 and 0.34 <= y <= 0.46
    foot = 0.40 <= x <= 0.74 and 0.68 <= y <= 0.80
    return stem or bar or foot


def draw(size):
    """Rows of (r, g, b, a), top row first."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            inside = letter = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    if coverage_of_square(x, y):
                        inside += 1
                        letter += in_letter(x, y)
            total = SAMPLES * SAMPLES
            if inside == 0:
                row.append((0, 0, 0, 0))
                continue
            share = letter / inside
            colour = tuple(round(BRAND_RED[i] * (1 - share) + WHITE[i] * share) for i in range(3))
            row.append(colour + (round(255 * inside / total),))
        rows.append(row)
    return rows


def vga_palette():
    """The sixteen colours of a 4-bit Windows icon."""
    return [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
            (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
            (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def cube_palette():
    """256 colours: a 6 × 6 × 6 cube, then greys, then black."""
    levels = (0, 51, 102, 153, 204, 255)
    colours = [(r, g, b) for r in levels for g in levels for b in levels]
    colours += [(g, g, g) for g in range(8, 248, 6)][:40]
    return colours + [(0, 0, 0)] * (256 - len(colours))


def nearest(palette, colour):
    return min(range(len(palette)),
               key=lambda i: sum((palette[i][k] - colour[k]) ** 2 for k in range(3)))


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def and_mask(rows):
    """1 bit a pixel, set where the pixel is transparent; bottom row first."""
    out = b""
    for row in reversed(rows):
        bits = 0
        data = bytearray()
        for i, pixel in enumerate(row):
            bits = (bits << 1) | (pixel[3] < 128)
            if i % 8 == 7:
                data.append(bits)
                bits = 0
        if len(row) % 8:
            data.append(bits << (8 - len(row) % 8))
        out += padded(bytes(data))
    return out


def bitmap_image(rows, bits):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, 0, 0, 0, 0, 0)
    body = b""
    palette_bytes = b""
    if bits == 32:
        for row in reversed(rows):
            body += b"".join(struct.pack("BBBB", b, g, r, a) for r, g, b, a in row)
    else:
        palette = vga_palette() if bits == 4 else cube_palette()
        palette_bytes = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
        for row in reversed(rows):
            indices = [nearest(palette, p[:3]) if p[3] >= 128 else 0 for p in row]
            if bits == 8:
                body += padded(bytes(indices))
            else:
                body += padded(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, len(indices), 2)))
    return header + palette_bytes + body + and_mask(rows)


def png_image(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    size = len(rows)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    images = []  # (size, bits, colour count, data)
    for size in SIZES:
        rows = draw(size)
        for bits in (4, 8, 32):
            images.append((size, bits, 16 if bits == 4 else 0, bitmap_image(rows, bits)))
    images.append((256, 32, 0, png_image(draw(256))))

    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, colours, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, _, _, data in images)

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tamberlo.ico")
    with open(path, "wb") as f:
        f.write(out)
    print(f"wrote {path} ({len(out)} bytes, {len(images)} images)", file=sys.stderr)


if __name__ == "__main__":
    main()
