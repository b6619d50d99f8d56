#!/usr/bin/env python3
"""Writes the application icon as PNG files for the desktop's icon theme.

Usage: python3 tools/make_hicolor_icons.py     (writes res/icons/SIZExSIZE/quorvan.png)

The picture is the one of res/quorvan.xpm (drawn by tools/make_app_icon.py): a page of text above a
thread tree. 32 px is that icon itself; 16 and 24 px are the same picture drawn again on their
own pixel grids, since a scaled-down 32 px picture blurs; the larger sizes are these pixels
repeated by a whole factor (48 = 2 x 24, 64 = 2 x 32, 128 = 4 x 32, 256 = 8 x 32), so every edge
stays sharp. The files are written byte for byte the same on every run.
"""
import os
import struct
import zlib

from icon_page import draw_page, new_grid

HERE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'res')


def read_xpm(path):
    """The pixels of a one-character-per-pixel XPM as rows of colour letters, and its palette."""
    strings = []
    for line in open(path, encoding='ascii'):
        line = line.strip()
        if line.startswith('"'):
            strings.append(line[1:line.index('"', 1)])
    width, height, colours, _ = (int(v) for v in strings[0].split())
    palette = {}
    for entry in strings[1:1 + colours]:
        palette[entry[0]] = entry.split(' c ')[1].strip()
    return strings[1 + colours:1 + colours + height], palette


# The same picture on a 16 px grid: the folded page, two text lines, a root posting (red) with
# two replies (yellow) below it on the tree line (green), and a second root.
GRID16 = [
    "  kkkkkkkkk     ",
    "  kwwwwwwwkk    ",
    "  kwbbbbbwksk   ",
    "  kwwwwwwwkkkk  ",
    "  kwbbbbbbbbwkg ",
    "  kwwwwwwwwwwkg ",
    "  kwRwBBBBBwwkg ",
    "  kwGwwwwwwwwkg ",
    "  kwGyBBBBwwwkg ",
    "  kwGwwwwwwwwkg ",
    "  kwGyBBBBwwwkg ",
    "  kwwwwwwwwwwkg ",
    "  kwRwBBBBBwwkg ",
    "  kwwwwwwwwwwkg ",
    "  kkkkkkkkkkkkg ",
    "   gggggggggggg ",
]


def draw24():
    """The picture on a 24 px grid, drawn as tools/make_app_icon.py draws it at 32 px."""
    size = 24
    px, put, rect = new_grid(size, size)

    left, top, right, bottom, fold = 2, 1, 18, 21, 4
    draw_page(put, rect, left, top, right, bottom, fold)
    for y, x1 in ((3, 12), (5, 11), (7, 15)):
        rect(left + 2, y, x1, y, 'b')

    def node(x, y, fill):
        rect(x, y - 1, x + 2, y + 1, fill)
        for cx, cy in ((x, y - 1), (x + 2, y - 1), (x, y + 1), (x + 2, y + 1)):
            put(cx, cy, 'k')

    rows = [(10, 0, 'R'), (14, 1, 'y'), (18, 0, 'R')]
    for y, depth, fill in rows:
        x = left + 2 + depth * 4
        if depth:
            put(x - 3, y, 'G')
            put(x - 2, y, 'G')
            put(x - 1, y, 'G')
        node(x, y, fill)
        rect(x + 4, y, min(x + 4 + 7 - depth * 2, right - 2), y, 'B')
    for y in range(12, 15):
        put(left + 3, y, 'G')
    return [''.join(row) for row in px]


def scale(rows, factor):
    return [''.join(c * factor for c in row) for row in rows for _ in range(factor)]


def png(rows, palette):
    """An 8-bit RGBA PNG of the rows; ' ' (or a colour named None) is transparent."""
    def rgba(c):
        colour = palette.get(c, 'None')
        if colour == 'None':
            return b'\0\0\0\0'
        return bytes.fromhex(colour[1:]) + b'\xff'

    raw = b''.join(b'\0' + b''.join(rgba(c) for c in row) for row in rows)

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))

    header = struct.pack('>IIBBBBB', len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    rows32, palette = read_xpm(os.path.join(HERE, 'quorvan.xpm'))
    rows24 = draw24()
    icons = {
        16: GRID16,
        24: rows24,
        32: rows32,
        48: scale(rows24, 2),
        64: scale(rows32, 2),
        128: scale(rows32, 4),
        256: scale(rows32, 8),
    }
    for size, rows in icons.items():
        assert len(rows) == size and all(len(row) == size for row in rows), size
        folder = os.path.join(HERE, 'icons', '%dx%d' % (size, size))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'quorvan.png'), 'wb') as out:
            out.write(png(rows, palette))


if __name__ == '__main__':
    main()
