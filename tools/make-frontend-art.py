#!/usr/bin/env python3
"""Draws the front-end pictures of the bundled data (our own simple art) and names them in the front-end
image list: the logo, the Return and Continue buttons, the version-check button and the button highlight.

Run from the repository root: tools/make-frontend-art.py data/base
"""
import importlib.util
import os
import sys

_spec = importlib.util.spec_from_file_location("gameart", os.path.join(os.path.dirname(__file__), "make-game-art.py"))
_gameart = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_gameart)
png = _gameart.png

# 5 x 7 block letters for the logo.
GLYPHS = {
    "V": ["X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "X": ["X...X", ".X.X.", "..X..", "..X..", "..X..", ".X.X.", "X...X"],
    "M": ["X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "R": ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
}


def logo_pixel(x, y, width=512, height=128):
    word = "VEXMOOR"
    cell = 12
    text_w = len(word) * 6 * cell - cell
    left = (width - text_w) // 2
    top = (height - 7 * cell) // 2
    gx, gy = x - left, y - top
    if 0 <= gy < 7 * cell and 0 <= gx < text_w:
        letter, col = divmod(gx // cell, 6)
        if col < 5 and GLYPHS[word[letter]][gy // cell][col] == "X":
            shade = 255 - (gy * 90) // (7 * cell)
            return (shade, (shade * 3) // 4, 40, 255)
        return (0, 0, 0, 0)
    # a thin bar under the word
    if top + 7 * cell + 8 <= y < top + 7 * cell + 12 and left <= x < left + text_w:
        return (200, 120, 30, 255)
    return (0, 0, 0, 0)


def arrow_button(width, height, colour, pointing_left):
    def pixel(x, y):
        if x in (0, width - 1) or y in (0, height - 1):
            return (colour[0], colour[1], colour[2], 255)
        cx, cy = width // 2, height // 2
        dx = (cx - x) if pointing_left else (x - cx)
        if abs(y - cy) <= 6 - dx // 1 and -6 <= dx <= 6 and abs(y - cy) <= dx + 6:
            return (colour[0], colour[1], colour[2], 255)
        return (20, 22, 30, 200)
    return pixel


def outline(width, height, colour):
    def pixel(x, y):
        if x in (0, 1, width - 1, width - 2) or y in (0, 1, height - 1, height - 2):
            return (colour[0], colour[1], colour[2], 255)
        return (0, 0, 0, 0)
    return pixel


def update_button(width, height, colour):
    def pixel(x, y):
        if x in (0, width - 1) or y in (0, height - 1):
            return (colour[0], colour[1], colour[2], 255)
        cx = width // 2
        if y >= 5 and y <= height - 6 and abs(x - cx) <= max(0, (y - 5)) and y < 14:
            return (colour[0], colour[1], colour[2], 255)
        if 14 <= y <= height - 6 and abs(x - cx) <= 2:
            return (colour[0], colour[1], colour[2], 255)
        return (20, 22, 30, 200)
    return pixel


PICTURES = {
    0: ("image_fe_logo.png", 512, 128, logo_pixel),
    1: ("image_fe_highlight.png", 64, 32, outline(64, 32, (230, 230, 240))),
    35: ("image_fe_continue.png", 37, 24, arrow_button(37, 24, (230, 200, 40), False)),
    63: ("image_fe_return.png", 30, 29, arrow_button(30, 29, (200, 200, 210), True)),
    86: ("image_fe_return_hi.png", 30, 29, arrow_button(30, 29, (250, 220, 80), True)),
    214: ("image_fe_update.png", 35, 24, update_button(35, 24, (200, 200, 210))),
    215: ("image_fe_update_down.png", 35, 24, update_button(35, 24, (250, 220, 80))),
}


def main(base):
    folder = os.path.join(base, "images", "frontend")
    os.makedirs(folder, exist_ok=True)
    list_path = os.path.join(base, "images", "frontend.img")
    with open(list_path) as f:
        lines = f.read().splitlines()
    for index, (name, width, height, pixel) in PICTURES.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png(width, height, pixel))
        while len(lines) <= index:
            lines.append("0,0,blank.png")
        lines[index] = "0,0,%s" % name
    with open(list_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/base")
