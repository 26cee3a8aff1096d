#!/usr/bin/env python3
"""Writes the page's icons and the web app manifest that lists them.

The icons are the first letter of the title picture's lettered name, the big "C", drawn cell by
cell from the game's own title picture in the page's font and palette, on the palette's black,
at the largest whole scale that fits: so they stay as crisp as the screen. A maskable icon keeps
the letter inside the middle circle that every launcher's mask leaves (a radius of 40% of the
side).

usage: make_icons.py TITLE_JSON FONT_JS OUTPUT_FOLDER
"""

import base64
import json
import math
import os
import struct
import sys
import zlib

PALETTE = [
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
]
GLYPH_WIDTH, GLYPH_HEIGHT = 8, 16
# The "C" of the lettered name: rows 3 to 8 of the picture, columns 14 to 21 (counted from 1).
LETTER_ROWS = range(2, 8)
LETTER_COLUMNS = range(13, 21)
# (file, side, purpose)
ICONS = [
    ("icon-192.png", 192, "any"),
    ("icon-512.png", 512, "any"),
    ("icon-maskable-192.png", 192, "maskable"),
    ("icon-maskable-512.png", 512, "maskable"),
]
SAFE_RADIUS = 0.4
MANIFEST = {
    "name": "Crisis",
    "short_name": "Crisis",
    "description": "A turn-based space-combat game in an 80x25 text screen.",
    "start_url": "./",
    "scope": "./",
    "display": "standalone",
    "background_color": "#000000",
    "theme_color": "#000000",
}


def read_font(font_js):
    """The 256 glyphs of the page's font module: 16 rows of 8 bits each."""
    with open(font_js, encoding="ascii") as source:
        text = source.read()
    start = text.index("{")
    font = json.loads(text[start:text.rindex("}") + 1])
    bitmaps = base64.b64decode(font["glyphs"])
    return [bitmaps[16 * byte:16 * byte + 16] for byte in range(256)]


def letter_pixels(title_json, glyphs):
    """The letter's pixels, rows of palette colours, cell by cell from the title picture."""
    with open(title_json, encoding="ascii") as source:
        title = json.load(source)
    columns, cells = title["columns"], title["cells"]
    rows = []
    for row in LETTER_ROWS:
        lines = [[] for _ in range(GLYPH_HEIGHT)]
        for column in LETTER_COLUMNS:
            byte, colour = cells[row * columns + column]
            for y, bits in enumerate(glyphs[byte]):
                lines[y] += [colour if bits & (0x80 >> x) else 0 for x in range(GLYPH_WIDTH)]
        rows += lines
    return rows


def whole_scale(side, width, height, purpose):
    """The largest whole scale at which the picture fits the icon, or its safe circle."""
    scale = 1
    while True:
        w, h = width * (scale + 1), height * (scale + 1)
        if purpose == "maskable":
            fits = math.hypot(w / 2, h / 2) <= SAFE_RADIUS * side
        else:
            fits = w <= side and h <= side
        if not fits:
            return scale
        scale += 1


def icon_rows(pixels, side, purpose):
    """The icon's rows of palette colours: the picture scaled and centred on black."""
    height, width = len(pixels), len(pixels[0])
    scale = whole_scale(side, width, height, purpose)
    left, top = (side - width * scale) // 2, (side - height * scale) // 2
    rows = []
    for y in range(side):
        source = (y - top) // scale
        if not 0 <= y - top < height * scale:
            rows.append([0] * side)
            continue
        line = [0] * left
        for colour in pixels[source]:
            line += [colour] * scale
        rows.append(line + [0] * (side - len(line)))
    return rows


def png(rows):
    """An 8-bit RGB PNG of rows of palette colours."""
    side = len(rows)
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for colour in row:
            raw += PALETTE[colour].to_bytes(3, "big")

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", len(rows[0]), side, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def main():
    title_json, font_js, folder = sys.argv[1:4]
    pixels = letter_pixels(title_json, read_font(font_js))
    icons = []
    for name, side, purpose in ICONS:
        with open(os.path.join(folder, name), "wb") as output:
            output.write(png(icon_rows(pixels, side, purpose)))
        icons.append({"src": name, "sizes": "%dx%d" % (side, side), "type": "image/png",
                      "purpose": purpose})
    with open(os.path.join(folder, "manifest.webmanifest"), "w", encoding="ascii") as output:
        json.dump(dict(MANIFEST, icons=icons), output, indent=1)
        output.write("\n")


if __name__ == "__main__":
    main()
