#!/usr/bin/env python3
"""Draws the six 16 x 16 tree icons of the archive as GIF files.

Usage: tools/make_archive_icons.py OUTPUT-FOLDER

rootmes* is a thread's first posting (a speech balloon), leafmes* a reply (a small sheet);
*1 is a posting outside the page's period, *2 one in it, *4 the row last clicked.
"""
import os
import struct
import sys

ROOT = [
    "................",
    "..############..",
    ".#............#.",
    "#..oooooooooo..#",
    "#..............#",
    "#..oooooooo....#",
    "#..............#",
    "#..oooooooooo..#",
    ".#............#.",
    "..#####..#####..",
    "......#..#......",
    ".......#.#......",
    "........##......",
    "................",
    "................",
    "................",
]

LEAF = [
    "................",
    "................",
    "...########.....",
    "...#......##....",
    "...#.oooo.#.#...",
    "...#......####..",
    "...#.oooooo..#..",
    "...#.........#..",
    "...#.oooooo..#..",
    "...#.........#..",
    "...#.oooo....#..",
    "...#.........#..",
    "...###########..",
    "................",
    "................",
    "................",
]

# (outline, fill, text) for each state.
STATES = {
    "1": ((0x80, 0x80, 0x80), (0xF0, 0xF0, 0xF0), (0xA0, 0xA0, 0xA0)),
    "2": ((0x00, 0x53, 0xA6), (0xDD, 0xEE, 0xFF), (0x00, 0x53, 0xA6)),
    "4": ((0xC0, 0x30, 0x00), (0xFF, 0xE8, 0x80), (0xC0, 0x30, 0x00)),
}


def lzw(indices, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    code_size = min_code_size + 1
    out = []
    bits = 0
    nbits = 0

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += code_size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    emit(clear)
    current = ()
    for index in indices:
        candidate = current + (index,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << code_size) and code_size < 12:
                code_size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            code_size = min_code_size + 1
        current = (index,)
    if current:
        emit(table[current])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(pixels, outline, fill, text):
    # Palette: 0 transparent (white), 1 outline, 2 fill, 3 text.
    palette = [(0xFF, 0xFF, 0xFF), outline, fill, text]
    width, height = len(pixels[0]), len(pixels)
    indices = []
    for y, row in enumerate(pixels):
        for x, c in enumerate(row):
            if c == "#":
                indices.append(1)
            elif c == "o":
                indices.append(3)
            elif inside(pixels, x, y):
                indices.append(2)
            else:
                indices.append(0)
    data = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0)
    data += b"".join(bytes(c) for c in palette)
    data += b"\x21\xf9\x04\x01\x00\x00\x00\x00"  # transparent colour 0
    data += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    data += bytes([2])
    packed = lzw(indices, 2)
    for i in range(0, len(packed), 255):
        chunk = packed[i:i + 255]
        data += bytes([len(chunk)]) + chunk
    data += b"\x00\x3b"
    return data


def inside(pixels, x, y):
    """A pixel is inside the outline when outline pixels stand left and right of it."""
    row = pixels[y]
    return "#" in row[:x] and "#" in row[x + 1:] and any(
        "#" in pixels[j][x] for j in range(0, y)) and any(
        "#" in pixels[j][x] for j in range(y + 1, len(pixels)))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for kind, pixels in (("rootmes", ROOT), ("leafmes", LEAF)):
        for state, colours in STATES.items():
            with open(os.path.join(folder, kind + state + ".gif"), "wb") as f:
                f.write(gif(pixels, *colours))


if __name__ == "__main__":
    main()
