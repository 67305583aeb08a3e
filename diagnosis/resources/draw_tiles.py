# Draws the two strip pictures of the tile-measurement dialog (816 x 612): python3 draw_tiles.py
import zlib, struct
W, H = 816, 612
SW = [(255,255,255),(221,221,221),(147,147,147),(140,140,140),(71,71,71),(148,74,75),(255,0,0),
      (255,165,0),(255,255,0),(0,128,0),(87,136,72),(0,255,255),(0,0,128),(0,0,0)]
DIGITS = {1: ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
          2: [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"]}
def png(path, px):
    raw = b"".join(b"\0" + bytes(sum((list(p) for p in row), [])) for row in px)
    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
                           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
def draw(strip):
    px = [[(236, 238, 240)] * W for _ in range(H)]
    def rect(x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(H, y1)):
            row = px[y]
            for x in range(max(0, x0), min(W, x1)):
                row[x] = c
    def frame(x0, y0, x1, y1, c, t=3):
        rect(x0, y0, x1, y0 + t, c); rect(x0, y1 - t, x1, y1, c)
        rect(x0, y0, x0 + t, y1, c); rect(x1 - t, y0, x1, y1, c)
    def digit(n, x0, y0, s, c):
        for r, line in enumerate(DIGITS[n]):
            for k, ch in enumerate(line):
                if ch == "#":
                    rect(x0 + k * s, y0 + r * s, x0 + (k + 1) * s, y0 + (r + 1) * s, c)
    # The strip: a dark carrier with seven tiles and its number at the left end.
    rect(38, 60, 778, 250, (58, 62, 70))
    rect(44, 66, 134, 244, (90, 96, 108))
    digit(strip, 64, 120, 10, (255, 255, 255))
    tiles = SW[(strip - 1) * 7: strip * 7]
    for i, c in enumerate(tiles):
        x = 146 + i * 89
        rect(x, 76, x + 80, 234, c)
        frame(x, 76, x + 80, 234, (30, 30, 30), 2)
    # The instrument seen from above with its cover opened, and the strip's slot.
    rect(150, 300, 666, 590, (205, 208, 214))
    frame(150, 300, 666, 590, (120, 124, 132), 4)
    rect(150, 282, 666, 300, (150, 154, 162))          # the opened cover's hinge edge
    rect(190, 330, 626, 470, (96, 100, 110))           # the measuring bed
    rect(214, 372, 602, 428, (58, 62, 70))             # the strip lying in its slot
    for i, c in enumerate(tiles):
        x = 244 + i * 51
        rect(x, 380, x + 44, 420, c)
    frame(206, 364, 610, 436, (230, 120, 20), 5)       # where the strip goes
    # An arrow from the strip down to the slot.
    rect(402, 256, 414, 350, (230, 120, 20))
    for k in range(18):
        rect(408 - 18 + k, 340 + k, 408 + 18 - k, 341 + k, (230, 120, 20))
    digit(strip, 560, 490, 8, (58, 62, 70))
    return px
for n in (1, 2):
    png("tile%d.png" % n, draw(n))
