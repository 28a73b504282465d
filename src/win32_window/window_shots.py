#!/usr/bin/env python3
"""Checks a screenshot of the window (a binary PPM, P6) against the design.

Usage: window_shots.py SHOT.ppm DPI CLIENT_X CLIENT_Y WINDOW_X WINDOW_Y [full]

CLIENT_X/Y: the client area's top left, WINDOW_X/Y the window's, in the
shot's pixels. Checks that the caption is drawn above the client area (not
cut), that the controls sit where the design puts them (scaled by DPI/96),
and with "full" that the progress bar is full. Prints each fault and exits 1.
"""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:]


def main():
    path, dpi, cx, cy, wx, wy = sys.argv[1], *map(int, sys.argv[2:7])
    full = sys.argv[7:] == ["full"]
    width, height, pixels = read_ppm(path)

    def scaled(design):
        return (design * dpi + 48) // 96

    def at(x, y):  # x, y: design pixels of the client area
        px, py = cx + scaled(x), cy + scaled(y)
        if not (0 <= px < width and 0 <= py < height):
            return None
        i = 3 * (py * width + px)
        return tuple(pixels[i:i + 3])

    faults = []
    face = at(4, 4)  # the window's own background, outside every control

    def expect(what, x, y, same_as_face):
        colour = at(x, y)
        if colour is None:
            faults.append(f"{what} at design ({x}, {y}) is outside the shot")
        elif (colour == face) != same_as_face:
            relation = "the window's background" if same_as_face else "a control, not the background"
            faults.append(f"{what} at design ({x}, {y}): colour {colour}, expected {relation} {face}")

    # The caption bar, drawn by Wine above the client area: at least 12
    # design pixels of it, in a colour of its own.
    caption_height = cy - wy
    if caption_height < scaled(12):
        faults.append(f"caption bar {caption_height} px high at {dpi} dpi: cut (at least {scaled(12)} expected)")
    else:
        i = 3 * ((wy + caption_height // 2) * width + cx + scaled(200))
        if tuple(pixels[i:i + 3]) == face:
            faults.append("no caption bar drawn above the client area")
    # Edit1's white interior, the gap of the design before it, UpDown1 after
    # it, and the progress bar's frame and the gaps around it.
    expect("Edit1", 190, 18, False)
    expect("the gap before Edit1", 156, 18, True)
    expect("UpDown1", 217, 8 + 2, False)
    expect("the gap after UpDown1", 230, 18, True)
    expect("Button1", 40, 9, False)
    expect("the gap below Button1", 40, 36, True)
    expect("ProgressBar1's frame", 8, 48, False)
    expect("ProgressBar1's frame", 416, 48, False)
    expect("the gap left of ProgressBar1", 5, 48, True)
    expect("the gap right of ProgressBar1", 422, 48, True)
    expect("the gap below ProgressBar1", 200, 62, True)
    if full:
        # Filled to its right end: its colour near both ends is the same.
        left, right = at(20, 48), at(405, 48)
        if left == face or right != left:
            faults.append(f"ProgressBar1 not full: {left} near its left end, {right} near its right end")
    for fault in faults:
        print(f"{path}: {fault}")
    sys.exit(1 if faults else 0)


main()
