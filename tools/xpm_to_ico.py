# Writes res/quorvan.ico, icon 128 of the Windows program, from res/quorvan.xpm: one 32 x 32
# image with 16 colours (4 bits a pixel); the XPM's transparent colour becomes the mask.
# Run it after changing the picture: python3 tools/xpm_to_ico.py
import os
import re
import struct

here = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'res')
with open(os.path.join(here, 'quorvan.xpm'), encoding='ascii') as f:
    rows = re.findall(r'"([^"]*)"', f.read())
width, height, colours, chars = (int(v) for v in rows[0].split())
assert (width, height, chars) == (32, 32, 1) and colours <= 16
palette = []  # (char, (r, g, b) or None)
for row in rows[1:1 + colours]:
    char, value = row[0], row.split()[-1]
    palette.append((char, None if value == 'None' else bytes.fromhex(value[1:])))
pixels = rows[1 + colours:1 + colours + height]
index = {char: i for i, (char, _) in enumerate(palette)}

# The image is a bitmap without its file header, stored bottom-up, its height doubled for the
# mask that follows the colours.
header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 4, 0, 0, 0, 0, 16, 0)
table = b''
for _, rgb in palette + [('', b'\0\0\0')] * (16 - len(palette)):
    r, g, b = rgb if rgb is not None else b'\0\0\0'
    table += bytes((b, g, r, 0))
xor = b''
mask = b''
for y in reversed(range(height)):
    row = pixels[y]
    for x in range(0, width, 2):
        hi = index[row[x]] if palette[index[row[x]]][1] is not None else 0
        lo = index[row[x + 1]] if palette[index[row[x + 1]]][1] is not None else 0
        xor += bytes(((hi << 4) | lo,))
    bits = 0
    for x in range(width):
        bits = (bits << 1) | (1 if palette[index[row[x]]][1] is None else 0)
    mask += bits.to_bytes(4, 'big')  # 32 bits: each row already ends on a 4-byte boundary
image = header + table + xor + mask
directory = struct.pack('<HHH', 0, 1, 1)
directory += struct.pack('<BBBBHHII', width, height, 16, 0, 1, 4, len(image), 6 + 16)
with open(os.path.join(here, 'quorvan.ico'), 'wb') as f:
    f.write(directory + image)
