# SPDX-License-Identifier: MIT
"""The screen's colours, the indexed PNGs that pixelwall writes (read without a library the
tests would need), and the picture a window shows of a screen."""
import struct
import zlib

# The sixteen colours of the screen, as 0xRRGGBB.
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]


def decodepng(data):
    """A PNG's width, height, bit depth and colour type, its palette as 0xRRGGBB (empty without
    one) and its rows of bytes, unfiltered."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, palette = 8, b"", []
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colortype = struct.unpack(">IIBB", body[:10])
        elif kind == b"PLTE":
            palette = [(body[i] << 16) | (body[i + 1] << 8) | body[i + 2] for i in range(0, n, 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colortype]
    bpp = max(1, depth * channels // 8)  # the bytes a filter looks back over
    stride = (w * depth * channels + 7) // 8
    raw = zlib.decompress(idat)
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return (w, h, depth, colortype), palette, rows


def readpng(path):
    """An indexed PNG as rows of palette indices, and its palette as 0xRRGGBB."""
    with open(path, "rb") as f:
        (w, _, depth, colortype), palette, lines = decodepng(f.read())
    assert colortype == 3 and depth in (4, 8)
    if depth == 8:
        return [list(line) for line in lines], palette
    return [[(line[x // 2] >> (4 if x % 2 == 0 else 0)) & 15 for x in range(w)]
            for line in lines], palette


def readrgb(data):
    """A truecolour PNG (Chromium's screenshots) as its width, height and a list of 0xRRGGBB,
    row after row."""
    (w, h, depth, colortype), _, lines = decodepng(data)
    assert depth == 8 and colortype in (2, 6), (depth, colortype)
    bpp = 3 if colortype == 2 else 4
    return w, h, [(line[i] << 16) | (line[i + 1] << 8) | line[i + 2]
                  for line in lines for i in range(0, w * bpp, bpp)]


def expected(rows, palette, width, height, sharp=True):
    """The picture a window of width x height shows of a screen (rows of palette indices), for
    sampled rows: {row: [0xRRGGBB, ...]}. Each screen pixel is a block of the whole scale; with
    sharp, the largest 4:3 picture, a window pixel across two screen pixels mixing their
    colours in proportion."""
    m = min(width // 4, height // 3)
    if sharp and m >= 160:
        pw, ph = 4 * m, 3 * m
    else:
        k = max(1, min(width // 640, height // 480))
        pw, ph = 640 * k, 480 * k
    ox, oy = (width - pw) // 2, (height - ph) // 2

    def taps(size, screen):
        out = []
        for i in range(size):
            at = i * screen // size
            over = (i + 1) * screen - (at + 1) * size
            out.append((at, (over * 256 + screen // 2) // screen if over > 0 else 0))
        return out

    cols, lines = taps(pw, 640), taps(ph, 480)
    rgb = [[(c >> 16) & 255, (c >> 8) & 255, c & 255] for c in palette]

    def mix(c00, c01, c10, c11, wx, wy):
        k = ((256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy)
        ch = [(k[0] * rgb[c00][i] + k[1] * rgb[c01][i] + k[2] * rgb[c10][i] +
               k[3] * rgb[c11][i] + 32768) >> 16 for i in range(3)]
        return ch[0] << 16 | ch[1] << 8 | ch[2]

    picture = {}
    for y in range(height):
        if y % 5 and y not in (oy, oy + ph - 1):
            continue
        line = [0] * width
        if oy <= y < oy + ph:
            sy, wy = lines[y - oy]
            a, b = rows[sy], rows[sy + 1] if wy else rows[sy]
            for x in range(max(0, ox), min(width, ox + pw)):
                sx, wx = cols[x - ox]
                x1 = sx + 1 if wx else sx
                if a[sx] == a[x1] == b[sx] == b[x1]:
                    line[x] = palette[a[sx]]
                else:
                    line[x] = mix(a[sx], a[x1], b[sx], b[x1], wx, wy)
        picture[y] = line
    return picture, (ox, oy, pw, ph)
