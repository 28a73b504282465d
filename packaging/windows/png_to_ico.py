#!/usr/bin/env python3
"""png_to_ico.py OUTPUT.ico IMAGE.png...: one Windows icon of the given
square RGBA images (rsvg-convert's renderings of the program's SVG icon).

Images up to 48 pixels are stored as 32-bit bitmaps, as every reader of icons
takes them (makensis among them); the 256-pixel one as the PNG itself, as
Windows stores its large icons."""

import struct
import sys
import zlib


def read_png(path):
    """The width, height and rows (bytes R, G, B, A each) of an 8-bit RGBA PNG."""
    with open(path, "rb") as source:
        data = source.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"png_to_ico.py: {path} is not a PNG file")
    position, compressed, header = 8, b"", None
    while position < len(data):
        (length,) = struct.unpack(">I", data[position : position + 4])
        kind = data[position + 4 : position + 8]
        body = data[position + 8 : position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        position += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        sys.exit(f"png_to_ico.py: {path} is not 8-bit RGBA without interlacing")
    raw = zlib.decompress(compressed)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1 : start + 1 + stride])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up = previous[x]
            up_left = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - up_left
                distances = (abs(estimate - left), abs(estimate - up), abs(estimate - up_left))
                nearest = (left, up, up_left)[distances.index(min(distances))]
                line[x] = (line[x] + nearest) & 0xFF
            elif kind != 0:
                sys.exit(f"png_to_ico.py: {path} has an unknown row filter {kind}")
        rows.append(bytes(line))
        previous = line
    return width, height, rows, data


def bitmap(width, height, rows):
    """The icon's bitmap form: a BITMAPINFOHEADER of twice the height, the
    BGRA rows bottom up, then the (unused, all-visible) AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b""
    for row in reversed(rows):
        for x in range(width):
            red, green, blue, alpha = row[x * 4 : x * 4 + 4]
            pixels += bytes((blue, green, red, alpha))
    mask_stride = ((width + 31) // 32) * 4
    return header + pixels + bytes(mask_stride * height)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: png_to_ico.py OUTPUT.ico IMAGE.png...")
    images = []
    for path in sys.argv[2:]:
        width, height, rows, data = read_png(path)
        if width != height or width > 256:
            sys.exit(f"png_to_ico.py: {path} is {width}x{height}, not square up to 256")
        images.append((width, data if width > 48 else bitmap(width, height, rows)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    bodies = b""
    for width, body in images:
        size_byte = 0 if width == 256 else width
        directory += struct.pack("<BBBBHHII", size_byte, size_byte, 0, 0, 1, 32, len(body), offset)
        offset += len(body)
        bodies += body
    with open(sys.argv[1], "wb") as output:
        output.write(directory + bodies)


main()
