#!/usr/bin/env python3
"""Draws Kestrovane's icons and button bitmap and writes them beside this file.

Only the standard library is used, so any build machine can regenerate them, and
the output is byte-for-byte the same on every run (no timestamps, fixed palette
order, fixed compression level).

Outputs:
  main.ico / main.png          16x16 document window with a floppy disk
  warning.ico / warning.png    16x16 the main icon with a red mark: the last copy failed
  none.ico / none.png          32x32 fully transparent
  mainicon.ico / mainicon.png  32x32 spiral notepad, red quill, floppy disk
  folder.bmp / folder.png      16x16 open folder on white (white = transparent)
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

CLEAR = (0, 0, 0, 0)


def rgb(hex_colour):
    v = int(hex_colour.lstrip("#"), 16)
    return (v >> 16 & 255, v >> 8 & 255, v & 255, 255)


# A small shared palette keeps the pictures crisp at 16 and 32 pixels.
INK = rgb("#1A1A24")          # outlines
WHITE = rgb("#FFFFFF")
PAPER = rgb("#FFFFFF")
CREAM = rgb("#FFF7DC")
CREAM_SHADE = rgb("#E9DFC0")
PAGE_EDGE = rgb("#8C826C")
RULE = rgb("#B4CBE8")
MARGIN = rgb("#EBA4A4")
TEXT_GREY = rgb("#9A9AA6")
WIN_EDGE = rgb("#3A4458")
TITLE_BLUE = rgb("#2458C8")
TITLE_LIGHT = rgb("#6E9BEA")
DISK_BODY = rgb("#203C7C")
DISK_DARK = rgb("#142852")
SHUTTER = rgb("#C4C8D0")
SHUTTER_DARK = rgb("#7C8290")
LABEL = rgb("#FFFFFF")
LABEL_LINE = rgb("#A8B0C4")
WIRE_LIGHT = rgb("#C9CDD8")
WIRE_DARK = rgb("#5C6070")
HOLE = rgb("#3C3C44")
QUILL_RED = rgb("#D42A22")
QUILL_LIGHT = rgb("#F0574A")
QUILL_DARK = rgb("#8E1410")
QUILL_EDGE = rgb("#5A0A08")
QUILL_SHAFT = rgb("#FBE6D2")
NIB = rgb("#3A3430")
FOLDER_BACK = rgb("#D8A428")
FOLDER_FRONT = rgb("#FFD862")
FOLDER_LIGHT = rgb("#FFF0A8")
FOLDER_EDGE = rgb("#7A5408")


class Canvas:
    def __init__(self, width, height, fill=CLEAR):
        self.w = width
        self.h = height
        self.px = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, colour):
        """Filled rectangle, corners inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        """One-pixel rectangle outline, corners inclusive."""
        self.rect(x0, y0, x1, y0, colour)
        self.rect(x0, y1, x1, y1, colour)
        self.rect(x0, y0, x0, y1, colour)
        self.rect(x1, y0, x1, y1, colour)


# ---------------------------------------------------------------- drawings


def draw_floppy(cv, x, y, n):
    """n x n floppy disk (n is 9 or more) with its top-left corner at (x, y)."""
    right, bottom = x + n - 1, y + n - 1
    big = n >= 12  # room for a shutter shadow and label lines
    under_corner = cv.get(right, y)
    cv.rect(x, y, right, bottom, DISK_BODY)
    cv.frame(x, y, right, bottom, INK)
    # The cut corner at the top right is what makes it read as a floppy.
    cv.put(right, y, under_corner)
    cv.put(right - 1, y + 1, INK)
    # Metal shutter at the top, with its window slot.
    sh_x0, sh_x1 = x + 2, right - (3 if big else 2)
    sh_y1 = y + max(2, round(n * 0.36))
    cv.rect(sh_x0, y + 1, sh_x1, sh_y1, SHUTTER)
    if big:
        cv.rect(sh_x1 - 2, y + 2, sh_x1 - 1, sh_y1 - 1, DISK_DARK)
        cv.rect(sh_x0, sh_y1, sh_x1, sh_y1, SHUTTER_DARK)
    else:
        cv.rect(sh_x1 - 1, y + 1, sh_x1 - 1, sh_y1 - 1, DISK_DARK)
    # Paper label at the bottom.
    lb_y0 = y + round(n * 0.58)
    cv.rect(x + 2, lb_y0, right - 2, bottom - 1, LABEL)
    if big:
        cv.rect(x + 3, lb_y0 + 1, right - 3, lb_y0 + 1, LABEL_LINE)
        cv.rect(x + 3, lb_y0 + 3, right - 4, lb_y0 + 3, LABEL_LINE)


def draw_main():
    cv = Canvas(16, 16)
    # Document window.
    cv.rect(0, 1, 12, 13, PAPER)
    cv.frame(0, 1, 12, 13, WIN_EDGE)
    cv.rect(1, 2, 11, 3, TITLE_BLUE)
    cv.rect(1, 2, 11, 2, TITLE_LIGHT)
    cv.put(10, 3, WHITE)  # close box hint
    for row, end in ((5, 10), (7, 8), (9, 10), (11, 6)):
        cv.rect(2, row, end, row, TEXT_GREY)
    # Floppy over the window's lower-right corner.
    draw_floppy(cv, 7, 7, 9)
    return cv


def draw_warning():
    """The main icon with a red disc and a white exclamation mark at its top right."""
    cv = draw_main()
    cx, cy, r = 12.0, 4.0, 4.0
    for y in range(0, 9):
        for x in range(8, 16):
            d = math.hypot(x + 0.5 - cx - 0.5, y + 0.5 - cy - 0.5)
            if d <= r + 0.3:
                cv.put(x, y, QUILL_EDGE if d > r - 0.8 else QUILL_RED)
    cv.rect(12, 1, 12, 5, WHITE)
    cv.put(12, 7, WHITE)
    return cv


def draw_none():
    return Canvas(32, 32)


def draw_quill(cv, nib, tip, width):
    """Feather from nib to tip; `width` is the widest half-width of the vane."""
    (x0, y0), (x1, y1) = nib, tip
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    vx, vy = -uy, ux  # across the shaft, towards the lower right for an up-right quill
    barrel_end, peak = 0.30, 0.62

    def vane_half_width(t, side):
        if t < barrel_end or t > 1.0:
            return -1.0
        if t < peak:
            k = math.sin((t - barrel_end) / (peak - barrel_end) * math.pi / 2) ** 0.7
        else:
            k = math.cos((t - peak) / (1.0 - peak) * math.pi / 2) ** 0.8
        # The leading side is narrower, as on a real flight feather.
        return width * k * (0.55 if side > 0 else 1.0)

    # First decide which part of the quill each pixel belongs to...
    part = {}
    for py in range(cv.h):
        for px in range(cv.w):
            cx, cy = px + 0.5 - x0, py + 0.5 - y0
            t = (cx * ux + cy * uy) / length
            s = cx * vx + cy * vy
            if t < 0.0 or t > 1.0:
                continue
            # The shaft is a two-pixel staircase so the diagonal stays unbroken.
            if -0.1 <= s <= 0.75:
                part[px, py] = "nib" if t < 0.12 else "shaft"
                continue
            side = 1 if s > 0.75 else -1
            edge = s - 0.75 if side > 0 else -0.1 - s
            if edge <= vane_half_width(t, side):
                if side > 0:
                    part[px, py] = "light"
                else:
                    # Splits between barbs, slanting towards the tip, so it
                    # reads as a feather rather than a leaf.
                    barb = t * length - edge * 0.9
                    split = edge > 0.5 and any(abs(barb - f * length) < 0.6 for f in (0.55, 0.75))
                    part[px, py] = "split" if split else "red"

    # ...then colour it, with a dark outline around everything but the nib.
    colours = {"nib": NIB, "shaft": QUILL_SHAFT, "light": QUILL_LIGHT,
               "red": QUILL_RED, "split": QUILL_DARK}
    outline = set()
    for (px, py), name in part.items():
        if name == "nib":
            continue
        for nx, ny in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
            if (nx, ny) not in part:
                outline.add((nx, ny))
    for px, py in outline:
        cv.put(px, py, QUILL_EDGE)
    for (px, py), name in part.items():
        cv.put(px, py, colours[name])


def draw_mainicon():
    cv = Canvas(32, 32)
    # Pages under the top sheet give the pad some thickness.
    cv.rect(4, 6, 27, 31, CREAM_SHADE)
    cv.frame(4, 6, 27, 31, PAGE_EDGE)
    # Top sheet.
    cv.rect(2, 4, 25, 29, CREAM)
    cv.frame(2, 4, 25, 29, PAGE_EDGE)
    cv.rect(7, 7, 7, 28, MARGIN)
    for row in range(11, 29, 3):
        cv.rect(3, row, 24, row, RULE)
        cv.put(7, row, MARGIN)
    # Spiral rings: hollow wire loops over the top edge into punched holes.
    for x in range(4, 25, 4):
        cv.put(x + 1, 2, WIRE_DARK)
        cv.rect(x, 3, x, 6, WIRE_LIGHT)
        cv.rect(x + 2, 3, x + 2, 6, WIRE_DARK)
        cv.rect(x, 7, x + 1, 7, HOLE)
    draw_quill(cv, nib=(5.0, 27.0), tip=(30.5, 1.5), width=4.2)
    draw_floppy(cv, 20, 20, 12)
    return cv


def draw_folder():
    cv = Canvas(16, 16, WHITE)
    # Back of the folder with its tab.
    cv.rect(1, 2, 6, 3, FOLDER_BACK)
    cv.frame(1, 2, 6, 4, FOLDER_EDGE)
    cv.put(7, 3, FOLDER_EDGE)
    cv.rect(1, 4, 13, 13, FOLDER_BACK)
    cv.frame(1, 4, 13, 13, FOLDER_EDGE)
    cv.rect(2, 3, 5, 3, FOLDER_FRONT)
    cv.rect(2, 5, 12, 5, FOLDER_FRONT)
    # Open front flap, leaning forward: 3 pixels of slant over its height.
    top, bottom = 7, 13
    for y in range(top, bottom + 1):
        lean = (bottom - y + 1) // 2
        cv.rect(1 + lean, y, 12 + lean, y, FOLDER_FRONT)
        cv.put(1 + lean, y, FOLDER_EDGE)
        cv.put(12 + lean, y, FOLDER_EDGE)
    cv.rect(4, top, 15, top, FOLDER_EDGE)
    cv.rect(5, top + 1, 13, top + 1, FOLDER_LIGHT)
    cv.rect(1, bottom, 12, bottom, FOLDER_EDGE)
    return cv


# ---------------------------------------------------------------- writers


def png_bytes(cv, transparent=None):
    """RGBA, 8 bits per channel, non-interlaced; `transparent` colour becomes clear."""
    raw = bytearray()
    for row in cv.px:
        raw.append(0)  # filter: none
        for c in row:
            raw.extend(CLEAR if c == transparent else c)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", cv.w, cv.h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def palette_of(cv, first):
    """Colours in a fixed order: `first` at index 0, then by first appearance."""
    colours = [first]
    for row in cv.px:
        for c in row:
            opaque = c[:3]
            if c[3] and opaque not in colours:
                colours.append(opaque)
    if len(colours) > 256:
        raise ValueError("more than 256 colours")
    return colours + [(0, 0, 0)] * (256 - len(colours))


def rgbquads(palette):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def ico_bytes(cv):
    """Classic single-image 8-bit icon: XOR bitmap then 1-bit AND mask, bottom-up."""
    for row in cv.px:
        for c in row:
            if c[3] not in (0, 255):
                raise ValueError("icons take only fully clear or fully opaque pixels")
    palette = palette_of(cv, (0, 0, 0))  # index 0 black: what clear pixels hold
    index = {c: i for i, c in reversed(list(enumerate(palette)))}
    xor = bytearray()
    mask = bytearray()
    for row in reversed(cv.px):
        xor += pad4(bytes(index[c[:3]] if c[3] else 0 for c in row))
        bits = bytearray((cv.w + 7) // 8)
        for x, c in enumerate(row):
            if not c[3]:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += pad4(bytes(bits))
    header = struct.pack("<IiiHHIIiiII", 40, cv.w, cv.h * 2, 1, 8, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    image = header + rgbquads(palette) + bytes(xor) + bytes(mask)
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", cv.w % 256, cv.h % 256, 0, 0, 1, 8,
                        len(image), 6 + 16)
    return icondir + entry + image


def bmp_bytes(cv):
    """8-bit paletted, bottom-up BMP.

    Paletted on purpose: LoadImage's LR_LOADTRANSPARENT and LR_LOADMAP3DCOLORS
    only work on bitmaps with a colour table.
    """
    palette = palette_of(cv, (255, 255, 255))
    index = {c: i for i, c in reversed(list(enumerate(palette)))}
    pixels = b"".join(pad4(bytes(index[c[:3]] for c in row)) for row in reversed(cv.px))
    info = struct.pack("<IiiHHIIiiII", 40, cv.w, cv.h, 1, 8, 0, len(pixels),
                       2835, 2835, 0, 0)
    offset = 14 + len(info) + 256 * 4
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return head + info + rgbquads(palette) + pixels


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    for stem, cv in (("main", draw_main()), ("warning", draw_warning()),
                     ("none", draw_none()),
                     ("mainicon", draw_mainicon())):
        write(stem + ".ico", ico_bytes(cv))
        write(stem + ".png", png_bytes(cv))
    folder = draw_folder()
    write("folder.bmp", bmp_bytes(folder))
    write("folder.png", png_bytes(folder, transparent=WHITE))


if __name__ == "__main__":
    main()
