#!/usr/bin/env python3
"""Draws the chart designer's tool icons (32 x 32 RGBA PNG) and their greyed
"_g" images for the disabled state.  The pictures are simple shapes drawn
here; run this script in this folder to make them again.  The "_g" images of
the zoom buttons are made from the shell's own zoom pictures."""

import math
import struct
import zlib

SIZE = 32
SUB = 4  # sub-samples per pixel side

INK = (40, 60, 90, 255)
BLUE = (40, 110, 210, 255)
RED = (200, 60, 50, 255)
PAPER = (255, 255, 255, 255)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def line(points, width, colour):
    segs = list(zip(points, points[1:]))
    return (lambda x, y: any(seg_dist(x, y, a[0], a[1], b[0], b[1]) <= width / 2 for a, b in segs), colour)


def rect(x0, y0, x1, y1, colour):
    return (lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, colour)


def frame(x0, y0, x1, y1, width, colour):
    return line([(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)], width, colour)


def polygon(points, colour):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                hit = not hit
        return hit
    return (inside, colour)


def arc(cx, cy, r, start, end, width, colour, steps=40):
    pts = [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
            cy + r * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]
    return line(pts, width, colour)


def head(tip, direction, size, colour):
    """A filled arrow head at tip pointing along direction (degrees)."""
    a = math.radians(direction)
    back = (tip[0] - size * math.cos(a), tip[1] - size * math.sin(a))
    side = (math.cos(a + math.pi / 2) * size * 0.6, math.sin(a + math.pi / 2) * size * 0.6)
    return polygon([tip, (back[0] + side[0], back[1] + side[1]), (back[0] - side[0], back[1] - side[1])], colour)


def letters_id(x, y, colour):
    # "I" and "D" of a 12-pixel-high stroke font.
    return [line([(x, y), (x, y + 12)], 2.4, colour),
            line([(x + 4, y), (x + 4, y + 12)], 2.4, colour),
            line([(x + 4, y), (x + 7, y), (x + 10, y + 3), (x + 10, y + 9), (x + 7, y + 12), (x + 4, y + 12)], 2.4,
                 colour)]


def render(shapes):
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    x, y = px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB
                    colour = None
                    for test, c in shapes:
                        if test(x, y):
                            colour = c
                    if colour:
                        a = colour[3] / 255.0
                        for i in range(3):
                            acc[i] += colour[i] * a
                        acc[3] += a
            n = SUB * SUB
            alpha = acc[3] / n
            if acc[3] > 0:
                row.append(tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(alpha * 255)),))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def grey(pixels):
    out = []
    for row in pixels:
        new = []
        for r, g, b, a in row:
            v = int(0.299 * r + 0.587 * g + 0.114 * b)
            v = 150 + (v * 105) // 255  # light grey, still legible
            new.append((v, v, v, a * 3 // 4))
        out.append(new)
    return out


def write_png(path, pixels):
    raw = b''.join(b'\x00' + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    height, width = len(pixels), len(pixels[0])
    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    with open(path, 'wb') as f:
        f.write(data)


def page(x0, y0, x1, y1):
    return [rect(x0, y0, x1, y1, PAPER), frame(x0, y0, x1, y1, 1.6, INK)]


ICONS = {
    # Automatic IDs row by row: "ID" and an arrow to the right.
    'id': letters_id(6, 3, INK) + [line([(5, 24), (24, 24)], 2.4, BLUE), head((29, 24), 0, 6, BLUE)],
    # Automatic IDs column by column: "ID" and an arrow downwards.
    'tb-02v': letters_id(3, 3, INK) + [line([(24, 4), (24, 22)], 2.4, BLUE), head((24, 29), 90, 6, BLUE)],
    # A quarter turn clockwise.
    'chart_side_turn': page(4, 10, 17, 28) + [arc(16, 16, 11, -150, -20, 2.4, BLUE), head((27, 14), 80, 6, BLUE)],
    # Two sheets.
    'copy': page(4, 3, 18, 21) + page(12, 10, 27, 29),
    # A clipboard with a sheet.
    'paste': [rect(5, 5, 24, 29, (190, 140, 80, 255)), frame(5, 5, 24, 29, 1.6, INK),
              rect(10, 2, 19, 7, INK)] + page(13, 13, 28, 30),
    # Mirror top to bottom: a horizontal axis and arrows up and down.
    'chart_side_UD': [line([(3, 16), (29, 16)], 1.6, RED), line([(16, 7), (16, 25)], 2.4, BLUE),
                      head((16, 2), -90, 6, BLUE), head((16, 30), 90, 6, BLUE)],
    # Mirror left to right: a vertical axis and arrows left and right.
    'chart_side_LR': [line([(16, 3), (16, 29)], 1.6, RED), line([(7, 16), (25, 16)], 2.4, BLUE),
                      head((2, 16), 180, 6, BLUE), head((30, 16), 0, 6, BLUE)],
    # Rows and columns exchanged: the diagonal and arrows across it.
    'chart_side_RC': [line([(3, 3), (29, 29)], 1.6, RED), line([(22, 10), (22, 22), (10, 22)], 2.4, BLUE),
                      head((22, 4), -90, 6, BLUE), head((4, 22), 180, 6, BLUE)],
    # A curved arrow back (left) and forward (right).
    'undo': [arc(17, 19, 9, -160, 90, 2.6, BLUE), head((5, 11), 120, 7, BLUE)],
    'redo': [arc(15, 19, 9, -20, -270, 2.6, BLUE), head((27, 11), 60, 7, BLUE)],
    # Four colour squares (the design colours).
    'color': [rect(4, 4, 15, 15, (230, 40, 40, 255)), rect(17, 4, 28, 15, (40, 170, 60, 255)),
              rect(4, 17, 15, 28, (40, 90, 220, 255)), rect(17, 17, 28, 28, (240, 200, 30, 255)),
              frame(4, 4, 28, 28, 1.2, INK)],
}

if __name__ == '__main__':
    for name, shapes in ICONS.items():
        picture = render(shapes)
        write_png(name + '.png', picture)
        write_png(name + '_g.png', grey(picture))
