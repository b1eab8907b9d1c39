#!/usr/bin/env python3
"""Writes the font editor's interface font source from a 5x8 BDF font:
codes 32-250 of code page 850, each 6x8 with a shadow ('+') one pixel
right of and below the ink ('#') where that pixel is empty."""
import sys

ROWS, COLS = 8, 6


def glyphs(bdf):
    ascent, out, enc, bbx, bits = 7, {}, None, None, None
    for line in open(bdf, encoding="latin-1"):
        w = line.split()
        if not w:
            continue
        if w[0] == "FONT_ASCENT":
            ascent = int(w[1])
        elif w[0] == "ENCODING":
            enc = int(w[1])
        elif w[0] == "BBX":
            bbx = [int(v) for v in w[1:5]]
        elif w[0] == "BITMAP":
            bits = []
        elif w[0] == "ENDCHAR":
            out[enc] = (bbx, bits)
            bits = None
        elif bits is not None:
            bits.append(int(w[0], 16))
    return ascent, out


def cell(ascent, glyph):
    (w, h, xo, yo), bits = glyph
    px = [[0] * COLS for _ in range(ROWS)]
    nbytes = (w + 7) // 8
    for i, b in enumerate(bits):
        r = ascent - yo - h + i
        for c in range(w):
            x = xo + c
            if 0 <= r < ROWS and 0 <= x < COLS - 1 and b & (1 << (8 * nbytes - 1 - c)):
                px[r][x] = 1
    for r in range(ROWS - 1, -1, -1):
        for x in range(COLS - 1, -1, -1):
            if px[r][x] == 0 and r > 0 and x > 0 and px[r - 1][x - 1] == 1:
                px[r][x] = 2
    return ["".join(".#+"[v] for v in row) for row in px]


def main(bdf, out):
    ascent, g = glyphs(bdf)
    with open(out, "w", encoding="utf-8") as f:
        f.write("# The font editor's interface font: slot 0 (its top row of ink gives the\n"
                "# width, 6), then codes 32-250 of code page 850, each 6x8, top row first:\n"
                "# '.' paper, '#' ink, '+' shadow. Made by data/glifos/tools/regenerate.sh\n"
                "# from the 5x8 fixed font of Debian's xfonts-base.\n")
        f.write("slot 00\n" + "######\n" + "......\n" * 7)
        for code in range(32, 251):
            u = ord(bytes([code]).decode("cp850"))
            glyph = g.get(u) or g.get(ord("?"))
            f.write("char %02X U+%04X\n" % (code, u))
            f.write("\n".join(cell(ascent, glyph)) + "\n")


main(sys.argv[1], sys.argv[2])
