#!/usr/bin/env python3
"""Draws the product icon and writes every file made from it.

The icon is the start page's logo: a rounded square in #0891b2 on a 512-unit canvas (corner radius
112) with a white "Z" mark. The mark's polygon below is the same as the path in
app-shell/index.html; change both together.

Writes, relative to the repository root:
  icons/32x32.png, icons/128x128.png, icons/128x128@2x.png (256 x 256), icons/icon.icns,
  icons/icon.ico, and config/app_icon.cpp (the 32 x 32 default window icon as RGBA bytes).

Only the standard library is used. With --check nothing is written; the exit status says whether
the committed files are up to date.
"""

import math
import os
import struct
import sys
import zlib

CANVAS = 512.0
CORNER_RADIUS = 112.0
BACKGROUND = (0x08, 0x91, 0xB2)
MARK = (0xFF, 0xFF, 0xFF)
# "M128 128H384V184L216 328H384V384H128V328L296 184H128Z"
MARK_POLYGON = [
    (128, 128), (384, 128), (384, 184), (216, 328), (384, 328),
    (384, 384), (128, 384), (128, 328), (296, 184), (128, 184),
]
# Samples per pixel along each axis; enough for smooth edges at every size written.
SUPERSAMPLE = 8

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def square_span(y):
    """The x range of the rounded square on the canvas row y, or None."""
    if y < 0 or y >= CANVAS:
        return None
    r = CORNER_RADIUS
    dy = max(r - y, y - (CANVAS - r), 0.0)
    if dy >= r:
        return None
    inset = r - math.sqrt(r * r - dy * dy)
    return (inset, CANVAS - inset)


def polygon_spans(y, polygon):
    """The x ranges inside the polygon on the canvas row y (even-odd rule)."""
    xs = []
    count = len(polygon)
    for i in range(count):
        (x0, y0), (x1, y1) = polygon[i], polygon[(i + 1) % count]
        if (y0 <= y < y1) or (y1 <= y < y0):
            xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
    xs.sort()
    return [(xs[i], xs[i + 1]) for i in range(0, len(xs) - 1, 2)]


def add_coverage(row, spans, sample_step, weight):
    """Adds `weight` to every pixel of `row` for each horizontal sample inside `spans`."""
    size = len(row)
    for left, right in spans:
        # Samples sit at the centres of a size*SUPERSAMPLE grid across the canvas.
        first = max(0, math.ceil(left / sample_step - 0.5))
        last = min(size * SUPERSAMPLE - 1, math.ceil(right / sample_step - 0.5) - 1)
        for sample in range(first, last + 1):
            row[sample // SUPERSAMPLE] += weight


def render(size):
    """The icon as non-premultiplied RGBA rows, top row first."""
    step = CANVAS / (size * SUPERSAMPLE)
    weight = 1.0 / (SUPERSAMPLE * SUPERSAMPLE)
    pixels = bytearray()
    for py in range(size):
        square = [0.0] * size
        mark = [0.0] * size
        for sy in range(SUPERSAMPLE):
            y = (py * SUPERSAMPLE + sy + 0.5) * step
            span = square_span(y)
            if span:
                add_coverage(square, [span], step, weight)
            add_coverage(mark, polygon_spans(y, MARK_POLYGON), step, weight)
        for px in range(size):
            alpha = min(square[px], 1.0)
            if alpha <= 0.0:
                pixels += b"\x00\x00\x00\x00"
                continue
            # The mark lies inside the square: blend it over the background, then undo the
            # premultiplication so the colour stays true at the square's soft edge.
            cover = min(mark[px], alpha)
            channels = [
                round((bg * (alpha - cover) + fg * cover) / alpha)
                for bg, fg in zip(BACKGROUND, MARK)
            ]
            pixels += bytes(channels + [round(alpha * 255)])
    return bytes(pixels)


def png(size, rgba):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    stride = size * 4
    raw = b"".join(b"\x00" + rgba[y * stride:(y + 1) * stride] for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(pngs):
    """An ICO file whose images are PNG streams, largest last; `pngs` maps size to PNG."""
    sizes = sorted(pngs)
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size in sizes:
        data = pngs[size]
        side = 0 if size >= 256 else size  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(pngs[size] for size in sizes)


def icns(pngs):
    """An ICNS file of PNG elements: ic07 (128), ic08 (256), ic09 (512)."""
    body = b""
    for kind, size in ((b"ic07", 128), (b"ic08", 256), (b"ic09", 512)):
        body += kind + struct.pack(">I", 8 + len(pngs[size])) + pngs[size]
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def app_icon_source(rgba):
    lines = [
        "// Generated by scripts/make-icons.py; do not edit.",
        '#include "config/app_icon.hpp"',
        "",
        "namespace zentrope_desktop_lib::config {",
        "",
        "// clang-format off",
        "const std::uint8_t kAppIconRgba[4096] = {",
    ]
    for i in range(0, len(rgba), 16):
        lines.append("    " + " ".join("0x%02x," % b for b in rgba[i:i + 16]))
    lines += ["};", "// clang-format on", "", "}  // namespace zentrope_desktop_lib::config", ""]
    return "\n".join(lines).encode("ascii")


def outputs():
    rgba = {size: render(size) for size in (16, 32, 48, 128, 256, 512)}
    pngs = {size: png(size, pixels) for size, pixels in rgba.items()}
    return {
        "icons/32x32.png": pngs[32],
        "icons/128x128.png": pngs[128],
        "icons/128x128@2x.png": pngs[256],
        "icons/icon.icns": icns(pngs),
        "icons/icon.ico": ico({size: pngs[size] for size in (16, 32, 48, 256)}),
        "config/app_icon.cpp": app_icon_source(rgba[32]),
    }


def main(argv):
    check = argv[1:] == ["--check"]
    if argv[1:] and not check:
        print("usage: make-icons.py [--check]", file=sys.stderr)
        return 2
    stale = []
    for name, data in outputs().items():
        path = os.path.join(ROOT, name)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() == data:
                        continue
            except FileNotFoundError:
                pass
            stale.append(name)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    for name in stale:
        print("out of date: " + name, file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
