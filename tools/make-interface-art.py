#!/usr/bin/env python3
"""Draws the in-game interface pictures of the bundled data (our own simple art) and writes the interface sheet
list "images/intfac.img": numbered images the panels address by index, and the named reticule images."""
import importlib.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("game_art", os.path.join(HERE, "make-game-art.py"))
game_art = importlib.util.module_from_spec(spec)
spec.loader.exec_module(game_art)
png = game_art.png

SHEET_LINES = 462  # image ids 0..461


def solid(w, h, rgb, border=None, alpha=255):
    def pixel(x, y):
        if border and (x in (0, w - 1) or y in (0, h - 1)):
            return border + (255,)
        return rgb + (alpha,)
    return w, h, pixel


def frame(w, h, light, dark):
    def pixel(x, y):
        if x == 0 or y == 0:
            return light + (255,)
        if x == w - 1 or y == h - 1:
            return dark + (255,)
        return (0, 0, 0, 0)
    return w, h, pixel


def disc(size, rgb, glyph=None, ring=(230, 220, 170)):
    r = size / 2 - 1

    def pixel(x, y):
        dx, dy = x - size / 2 + 0.5, y - size / 2 + 0.5
        d = math.hypot(dx, dy)
        if d > r:
            return (0, 0, 0, 0)
        if d > r - 3:
            return ring + (255,)
        if glyph and glyph(dx / r, dy / r):
            return (245, 245, 235, 255)
        return rgb + (255,)
    return size, size, pixel


GLYPHS = {
    "close": lambda u, v: abs(abs(u) - abs(v)) < 0.12 and abs(u) < 0.5,
    "manufacture": lambda u, v: (abs(u) < 0.45 and abs(v) < 0.2) or (abs(u) < 0.2 and abs(v) < 0.45),
    "research": lambda u, v: v > -0.45 and v < 0.45 and abs(u) < (v + 0.45) * 0.6,
    "build": lambda u, v: abs(u) < 0.5 and abs(v) < 0.35 and (abs(v) > 0.22 or abs(u) > 0.38 or abs(u) < 0.06),
    "design": lambda u, v: abs(u) + abs(v) < 0.5 and abs(u) + abs(v) > 0.32,
    "intelligence": lambda u, v: math.hypot(u, v) < 0.22 or (abs(v) < 0.06 and abs(u) < 0.55),
    "commanders": lambda u, v: (math.hypot(u, v + 0.3) < 0.22 and abs(u) + abs(v + 0.3) < 0.28) or
    any(abs(v - (c - abs(u) * 0.8)) < 0.08 and abs(u) < 0.5 for c in (0.2, 0.45)),
    "options": lambda u, v: abs(u) < 0.45 and min(abs(v + 0.3), abs(v), abs(v - 0.3)) < 0.08,
}
COLOURS = {"close": (120, 40, 40), "manufacture": (50, 90, 140), "research": (40, 110, 70), "build": (140, 100, 30),
           "design": (90, 60, 130), "intelligence": (40, 110, 120), "commanders": (130, 60, 60)}
OPTIONS_COLOUR = (60, 70, 90)


# 3 x 5 pixel digits, one string of rows per digit.
DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
          "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"]


def digit(n, scale=2):
    rows = DIGITS[n]
    w, h = 3 * scale + 2, 5 * scale + 2

    def pixel(x, y):
        gx, gy = (x - 1) // scale, (y - 1) // scale
        if 0 <= gx < 3 and 0 <= gy < 5 and 0 < x < w - 1 and 0 < y < h - 1 and rows[gy * 3 + gx] == "1":
            return (255, 255, 255, 255)
        # a dark rim keeps the white digit readable on any ground
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                ax, ay = (x + dx - 1) // scale, (y + dy - 1) // scale
                if 0 <= ax < 3 and 0 <= ay < 5 and 0 < x + dx < w - 1 and 0 < y + dy < h - 1 \
                        and rows[ay * 3 + ax] == "1":
                    return (0, 0, 0, 200)
        return (0, 0, 0, 0)
    return w, h, pixel


def _ring(u, v, r, t=0.12):
    return abs(math.hypot(u, v) - r) < t


def _bar(u, v, x0, y0, x1, y1, t=0.12):
    """A stroke from (x0, y0) to (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    k = max(0.0, min(1.0, ((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(u - x0 - k * dx, v - y0 - k * dy) < t


# Pictures of the secondary orders, on a square from -1 to 1 (u across, v down).
def _range(n):
    return lambda u, v: (math.hypot(u + 1.0, v) < 0.22 or
                         any(_ring(u + 1.0, v, 0.6 + 0.45 * k, 0.09) and u > -0.75 for k in range(n)))


def _wrench(n):
    return lambda u, v: (_bar(u, v, -0.5, 0.6, 0.2, -0.1) or _ring(u - 0.35, v + 0.3, 0.28, 0.1) or
                         any(abs(u - 0.8 - 0.0) < 0.08 and abs(v - 0.6 + 0.35 * k) < 0.12 for k in range(n)))


def _sight(kind):
    def g(u, v):
        cross = _ring(u, v, 0.6, 0.1) or (abs(u) < 0.08 and abs(v) < 0.85) or (abs(v) < 0.08 and abs(u) < 0.85)
        if kind == "never":
            return cross or _bar(u, v, -0.8, -0.8, 0.8, 0.8, 0.1)
        if kind == "return":
            return _ring(u, v, 0.6, 0.1) or _bar(u, v, 0.9, -0.6, 0.2, 0.0) or _bar(u, v, 0.2, 0.0, 0.5, 0.0)
        return cross
    return g


ORDER_GLYPHS = {
    "range_short": _range(1), "range_long": _range(3), "range_optimum": _range(2),
    "repair_never": lambda u, v: _wrench(0)(u, v) or _bar(u, v, -0.8, -0.8, 0.8, 0.8, 0.1),
    "repair_heavy": _wrench(3), "repair_medium": _wrench(2),
    "fire_always": _sight("always"), "fire_return": _sight("return"), "fire_never": _sight("never"),
    "fire_support": lambda u, v: _ring(u + 0.4, v, 0.35, 0.1) or _bar(u, v, 0.0, 0.0, 0.9, -0.5),
    "accept_retreat": lambda u, v: _bar(u, v, 0.8, 0.0, -0.6, 0.0) or _bar(u, v, -0.6, 0.0, -0.2, -0.4) or
    _bar(u, v, -0.6, 0.0, -0.2, 0.4),
    "patrol": lambda u, v: _bar(u, v, -0.8, 0.3, 0.8, 0.3) or _bar(u, v, -0.8, -0.3, 0.8, -0.3) or
    _bar(u, v, 0.8, -0.3, 0.5, -0.6) or _bar(u, v, -0.8, 0.3, -0.5, 0.6),
    "circle": lambda u, v: (_ring(u, v, 0.6, 0.1) and not (u > 0.2 and v < -0.1)) or _bar(u, v, 0.35, -0.5, 0.7, -0.25),
    "halt_pursue": lambda u, v: _bar(u, v, -0.8, 0.0, 0.4, 0.0) or _bar(u, v, 0.4, 0.0, 0.0, -0.4) or
    _bar(u, v, 0.4, 0.0, 0.0, 0.4) or math.hypot(u - 0.75, v) < 0.18,
    "halt_guard": lambda u, v: abs(u) < 0.6 - max(0.0, v) * 0.6 and -0.7 < v < 0.8 and not (
        abs(u) < 0.4 - max(0.0, v) * 0.4 and -0.5 < v < 0.55),
    "halt_hold": lambda u, v: (abs(u) < 0.5 and -0.2 < v < 0.7) or any(abs(u - k) < 0.09 and -0.8 < v < 0.0
                                                                      for k in (-0.4, -0.13, 0.13, 0.4)),
    "return_repair": lambda u, v: (abs(u) < 0.15 and abs(v) < 0.6) or (abs(v) < 0.15 and abs(u) < 0.6),
    "return_hq": lambda u, v: (abs(u) < 0.55 and -0.1 < v < 0.7) or (v <= -0.1 and abs(u) < 0.7 + v and v > -0.75),
    "return_transport": lambda u, v: (abs(u) < 0.75 and abs(v) < 0.25) or _bar(u, v, -0.2, -0.25, -0.6, -0.7) or
    _bar(u, v, -0.2, 0.25, -0.6, 0.7),
    "recycle_return": lambda u, v: (_ring(u, v, 0.55, 0.11) and not (abs(u) < 0.25 and v < 0)) or
    _bar(u, v, -0.25, -0.55, 0.05, -0.75),
    "recycle": lambda u, v: any(_bar(u, v, math.cos(a) * 0.6, math.sin(a) * 0.6, math.cos(a + 2.0) * 0.6,
                                     math.sin(a + 2.0) * 0.6, 0.1) for a in (0.0, 2.1, 4.2)),
}


def order_button(w, h, rgb, marks, down, glyph=None):
    """A secondary-order button: a framed plate with the order's picture, or 1 to 5 marks that tell the
    buttons of one row apart."""
    light, dark = (200, 200, 180), (30, 30, 40)
    if down:
        light, dark = dark, light
        rgb = tuple(min(255, c + 70) for c in rgb)

    def pixel(x, y):
        if x == 0 or y == 0:
            return light + (255,)
        if x == w - 1 or y == h - 1:
            return dark + (255,)
        if glyph:
            u, v = (x - w / 2 + 0.5) / (h / 2 - 2), (y - h / 2 + 0.5) / (h / 2 - 2)
            return ((240, 240, 230) if glyph(u, v) else rgb) + (255,)
        span = w - 8
        for m in range(marks):
            cx = 4 + (m + 1) * span // (marks + 1)
            if abs(x - cx) <= 1 and 6 <= y <= h - 7:
                return (240, 240, 230, 255)
        return rgb + (255,)
    return w, h, pixel


# The order panel's buttons: normal image id -> (kind, colour, marks); each has its pressed look at id + 1.
ORDER_BUTTONS = {
    164: ("range_optimum", (60, 90, 140), 3), 158: ("range_short", (60, 90, 140), 1),
    161: ("range_long", (60, 90, 140), 2),
    173: ("repair_never", (140, 60, 60), 3), 167: ("repair_heavy", (140, 60, 60), 2),
    170: ("repair_medium", (140, 60, 60), 1),
    176: ("fire_always", (150, 90, 40), 3), 179: ("fire_return", (150, 90, 40), 2),
    182: ("fire_never", (150, 90, 40), 1),
    339: ("fire_support", (90, 60, 130), 1), 341: ("accept_retreat", (60, 120, 100), 1),
    350: ("patrol", (70, 110, 60), 2), 287: ("circle", (70, 110, 60), 4),
    290: ("halt_pursue", (110, 110, 50), 3), 293: ("halt_guard", (110, 110, 50), 2),
    185: ("halt_hold", (110, 110, 50), 1),
    296: ("return_repair", (50, 110, 120), 1), 188: ("return_hq", (50, 110, 120), 2),
    299: ("return_transport", (50, 110, 120), 3),
    155: ("recycle_return", (100, 80, 70), 1), 191: ("recycle", (100, 80, 70), 2),
}


def order_buttons():
    images = {}
    for id_, (kind, rgb, marks) in ORDER_BUTTONS.items():
        glyph = ORDER_GLYPHS[kind]
        images[id_] = ("order_%s.png" % kind, order_button(34, 22, rgb, marks, False, glyph))
        images[id_ + 1] = ("order_%s_down.png" % kind, order_button(34, 22, rgb, marks, True, glyph))
    images[193] = ("order_recycle_disabled.png", order_button(34, 22, (60, 60, 60), 2, False, ORDER_GLYPHS["recycle"]))
    for i, id_ in enumerate(range(228, 238, 2)):
        images[id_] = ("order_factory_%d.png" % (i + 1), order_button(20, 22, (80, 80, 100), i + 1, False))
        images[id_ + 1] = ("order_factory_%d_down.png" % (i + 1), order_button(20, 22, (80, 80, 100), i + 1, True))
    return images


def radar_arrow(w, h):
    """The arrow beside a turning radar that points to the top of the view."""
    def pixel(x, y):
        half = (x + 0.5) / w
        if y < h / 2 and abs(half - 0.5) * 2 <= (y + 1) / (h / 2):
            return (250, 230, 120, 255)
        if y >= h / 2 and abs(half - 0.5) < 0.2:
            return (250, 230, 120, 255)
        return (0, 0, 0, 0)
    return w, h, pixel


def tab_arrow(w, h, left, rgb):
    """A page-tab scroll button: a plate with a triangle pointing to the previous or the next tab page."""
    def pixel(x, y):
        if x in (0, w - 1) or y in (0, h - 1):
            return (170, 170, 150, 255)
        u = (x + 0.5) / w
        reach = u if not left else 1 - u  # 0 at the triangle's base, 1 at its tip
        if 0.2 <= reach <= 0.8 and abs(y + 0.5 - h / 2) <= (0.8 - reach) * h * 0.6:
            return (250, 230, 120, 255)
        return rgb + (255,)
    return w, h, pixel


def target_ring(size, phase, rgb):
    """A ring of four ticks that closes in as the phase grows."""
    c = size / 2 - 0.5
    r = size / 2 - 1 - phase * 1.5

    def pixel(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        if abs(d - r) < 1.2 and (abs(dx) < 2.5 or abs(dy) < 2.5):
            return rgb + (255,)
        if d < 1.5:
            return rgb + (255,)
        return (0, 0, 0, 0)
    return size, size, pixel


def warning(kind, lit):
    """A 36 x 24 warning plate: a plug (dropped, left), two arrows (out of sync) or an hourglass (waiting)."""
    w, h = 36, 24
    back = (150, 40, 30) if lit else (70, 25, 20)
    glyph = (255, 230, 120) if lit else (180, 150, 90)

    def mark(x, y):
        u, v = (x - w / 2) / 10.0, (y - h / 2) / 8.0
        if kind == 0:
            return abs(v) < 0.25 and -0.9 < u < 0.1 or (abs(u - 0.35) < 0.25 and abs(v) < 0.7)
        if kind == 1:
            return abs(v + 0.4) < 0.15 and abs(u) < 0.9 or abs(v - 0.4) < 0.15 and abs(u) < 0.9
        if kind == 2:
            return abs(v) < 0.9 and abs(u) < abs(v) * 0.9 + 0.1
        return abs(abs(u) - abs(v)) < 0.2 and abs(u) < 0.8

    def pixel(x, y):
        if x in (0, w - 1) or y in (0, h - 1):
            return (230, 220, 170, 255)
        return (glyph if mark(x, y) else back) + (230,)
    return w, h, pixel


def plate(w, h, rgb, glyph=None, lit=False):
    """A framed plate with an optional white glyph; the lit form has a bright rim."""
    rim = (250, 230, 120) if lit else (200, 195, 170)

    def pixel(x, y):
        if x in (0, w - 1) or y in (0, h - 1):
            return rim + (255,)
        if glyph and glyph((x - w / 2 + 0.5) / (w / 2), (y - h / 2 + 0.5) / (h / 2)):
            return (245, 245, 235, 255)
        return (tuple(min(255, c + 40) for c in rgb) if lit else rgb) + (255,)
    return w, h, pixel


# Glyphs of the design screen, on a square from -1 to 1.
DESIGN_GLYPHS = {
    "turret": lambda u, v: (abs(u) < 0.45 and abs(v - 0.25) < 0.3) or (abs(v + 0.15) < 0.1 and -0.1 < u < 0.8),
    "body": lambda u, v: abs(u) < 0.7 and abs(v) < 0.35,
    "propulsion": lambda u, v: any(math.hypot(u - cx, v - 0.3) < 0.22 for cx in (-0.5, 0.0, 0.5)),
    "bin": lambda u, v: abs(abs(u * 0.5) - abs(v)) < 0.15 and abs(v) < 0.6,
    "store": lambda u, v: abs(u) < 0.5 and abs(v) < 0.6 and not (abs(u) < 0.3 and -0.2 < v < 0.4),
    "stored": lambda u, v: abs(u) < 0.5 and abs(v) < 0.6,
    "weapons": lambda u, v: abs(v) < 0.15 and abs(u) < 0.8 or (abs(u + 0.6) < 0.15 and abs(v) < 0.5),
    "systems": lambda u, v: abs(math.hypot(u * 0.5, v) - 0.45) < 0.15,
}

# Pictures of the design bars' values, on a square from -1 to 1.
ICON_GLYPHS = {
    "build_points": lambda u, v: (abs(u + v * 0.4) < 0.18 and abs(v) < 0.8) or (abs(v + 0.55) < 0.2 and abs(u) < 0.5),
    "range": lambda u, v: abs(math.hypot(u, v) - 0.6) < 0.14 or math.hypot(u, v) < 0.18,
    "armour_kinetic": lambda u, v: abs(u) < 0.6 - max(0.0, v) * 0.6 and -0.7 < v < 0.8,
    "speed_offroad": lambda u, v: any(abs(v - (abs(u + k) - 0.3)) < 0.15 and abs(u + k) < 0.45 for k in (-0.3, 0.3)),
    "speed_road": lambda u, v: abs(v) < 0.15 and abs(u) < 0.85 or abs(v - (abs(u - 0.5) - 0.0)) < 0.12 and u > 0.3,
    "weight": lambda u, v: (abs(u) < 0.3 + (v + 0.8) * 0.35 and -0.4 < v < 0.8) or math.hypot(u, v + 0.6) < 0.2,
    "damage": lambda u, v: abs(u) + abs(v) < 0.8 and (abs(u) < 0.15 or abs(v) < 0.15 or abs(u) + abs(v) < 0.35),
    "power": lambda u, v: abs(u - v * 0.5) < 0.2 and abs(v) < 0.8 and (v < 0.1 or u > -0.05),
    "speed_water_air": lambda u, v: any(abs(v - k - 0.2 * math.sin(u * 5)) < 0.12 for k in (-0.35, 0.25)),
    "rate_of_fire": lambda u, v: any(abs(u - k) < 0.12 and abs(v) < 0.6 for k in (-0.5, 0.0, 0.5)),
    "body_points": lambda u, v: (math.hypot(u + 0.3, v + 0.2) < 0.35 or math.hypot(u - 0.3, v + 0.2) < 0.35 or
                                 (v > -0.1 and abs(u) < 0.7 - (v + 0.1) * 0.85)),
    "armour_thermal": lambda u, v: (abs(u) < 0.45 * (1 - (v + 0.8) / 1.6) + 0.1 and -0.8 < v < 0.8),
}


def icon(w, h, rgb, glyph):
    """A value's picture: a white glyph on its colour, framed dark."""
    def pixel(x, y):
        if x in (0, w - 1) or y in (0, h - 1):
            return (30, 30, 30, 255)
        u, v = (x - w / 2 + 0.5) / (h / 2), (y - h / 2 + 0.5) / (h / 2)
        return ((250, 250, 240) if glyph(u, v) else rgb) + (255,)
    return w, h, pixel


# The little pictures in front of the design bars: id -> (name, colour).
DESIGN_ICONS = {
    92: ("build_points", (200, 160, 60)), 93: ("range", (90, 160, 220)), 94: ("armour_kinetic", (170, 170, 180)),
    95: ("speed_offroad", (140, 110, 70)), 96: ("speed_road", (120, 120, 120)), 97: ("weight", (110, 90, 150)),
    98: ("damage", (210, 80, 60)), 99: ("power", (230, 200, 60)), 100: ("speed_water_air", (70, 130, 200)),
    101: ("rate_of_fire", (220, 130, 60)), 102: ("body_points", (80, 180, 100)),
    330: ("armour_thermal", (230, 110, 40)),
}


def design_images():
    images = {}
    for kind, id_ in (("turret", 52), ("body", 54), ("propulsion", 56)):
        images[id_] = ("design_%s.png" % kind, plate(32, 28, (70, 80, 110), DESIGN_GLYPHS[kind]))
        images[id_ + 1] = ("design_%s_lit.png" % kind, plate(32, 28, (70, 80, 110), DESIGN_GLYPHS[kind], True))
    images[63] = ("design_weapons.png", plate(40, 20, (90, 60, 60), DESIGN_GLYPHS["weapons"]))
    images[64] = ("design_weapons_down.png", plate(40, 20, (90, 60, 60), DESIGN_GLYPHS["weapons"], True))
    images[65] = ("design_systems.png", plate(40, 20, (60, 90, 60), DESIGN_GLYPHS["systems"]))
    images[66] = ("design_systems_down.png", plate(40, 20, (60, 90, 60), DESIGN_GLYPHS["systems"], True))
    images[89] = ("design_tab_hilight.png", frame(40, 20, (250, 230, 120), (250, 230, 120)))
    images[75] = ("design_bar.png", solid(4, 11, (80, 190, 90)))
    images[76] = ("design_bar_back.png", solid(4, 11, (40, 50, 40)))
    images[88] = ("design_marker.png", solid(3, 13, (250, 240, 200), border=(40, 40, 40)))
    for id_, (name, rgb) in DESIGN_ICONS.items():
        images[id_] = ("design_icon_%s.png" % name, icon(16, 11, rgb, ICON_GLYPHS[name]))
    images[139] = ("design_compform_left.png", solid(6, 85, (50, 55, 70), border=(190, 180, 140)))
    images[140] = ("design_compform_right.png", solid(6, 85, (50, 55, 70), border=(190, 180, 140)))
    images[141] = ("design_compform_middle.png",
                   (4, 85, lambda x, y: ((190, 180, 140, 255) if y in (0, 84) else (50, 55, 70, 235))))
    images[243] = ("design_delete.png", plate(28, 14, (120, 40, 40), DESIGN_GLYPHS["bin"]))
    images[244] = ("design_delete_lit.png", plate(28, 14, (120, 40, 40), DESIGN_GLYPHS["bin"], True))
    images[410] = ("design_store.png", plate(28, 14, (50, 80, 120), DESIGN_GLYPHS["store"]))
    images[411] = ("design_store_lit.png", plate(28, 14, (50, 80, 120), DESIGN_GLYPHS["store"], True))
    images[412] = ("design_stored.png", plate(28, 14, (50, 120, 80), DESIGN_GLYPHS["stored"]))
    images[413] = ("design_stored_lit.png", plate(28, 14, (50, 120, 80), DESIGN_GLYPHS["stored"], True))
    images[247] = ("design_total_left.png", solid(3, 11, (200, 190, 150)))
    images[248] = ("design_total_right.png", solid(3, 11, (200, 190, 150)))
    for lit, (left, middle, right) in ((False, (77, 249, 250)), (True, (78, 251, 252))):
        rim = (250, 230, 120) if lit else (170, 165, 140)
        images[left] = ("editbox_left%s.png" % ("_lit" if lit else ""), solid(3, 14, (20, 20, 30), border=rim))
        images[middle] = ("editbox_middle%s.png" % ("_lit" if lit else ""),
                          (4, 14, lambda x, y, rim=rim: (rim + (255,)) if y in (0, 13) else (20, 20, 30, 230)))
        images[right] = ("editbox_right%s.png" % ("_lit" if lit else ""), solid(3, 14, (20, 20, 30), border=rim))
    obsolete = lambda u, v: abs(u - v) < 0.2 and abs(u) < 0.7
    images[266] = ("obsolete_hidden.png", plate(16, 16, (70, 70, 80), obsolete))
    images[267] = ("obsolete_hidden_lit.png", plate(16, 16, (70, 70, 80), obsolete, True))
    images[268] = ("obsolete_shown.png", plate(16, 16, (120, 100, 50), obsolete))
    images[269] = ("obsolete_shown_lit.png", plate(16, 16, (120, 100, 50), obsolete, True))
    # The manufacture panel's production loop (two arrows round a ring) and the delivery-point buttons of
    # factories, cyborg factories and VTOL factories (a flag on a pole; the pressed form darker).
    loop = lambda u, v: 0.35 < math.hypot(u, v) < 0.6 and not (u > 0.1 and abs(v) < 0.2)
    images[254] = ("loop_production.png", plate(15, 15, (60, 90, 60), loop))
    images[255] = ("loop_production_down.png", plate(15, 15, (30, 60, 30), loop))
    images[256] = ("loop_production_lit.png", plate(15, 15, (60, 90, 60), loop, True))
    flag = lambda u, v: (abs(u + 0.45) < 0.1 and abs(v) < 0.75) or (-0.35 < u < 0.6 and -0.7 < v < -0.05)
    for first, kind, rgb in ((260, "factory", (140, 100, 30)), (257, "cyborg", (50, 90, 140)),
                             (263, "vtol", (90, 60, 130))):
        images[first] = ("delivery_%s_down.png" % kind, plate(15, 15, tuple(c // 2 for c in rgb), flag))
        images[first + 1] = ("delivery_%s.png" % kind, plate(15, 15, rgb, flag))
        images[first + 2] = ("delivery_%s_lit.png" % kind, plate(15, 15, rgb, flag, True))
    # Intelligence message buttons: a mission objective (a target) and a campaign report (lines of text).
    target = lambda u, v: 0.45 < math.hypot(u, v) < 0.7 or math.hypot(u, v) < 0.15
    lines = lambda u, v: abs(u) < 0.6 and any(abs(v - row) < 0.1 for row in (-0.45, -0.15, 0.15, 0.45))
    images[130] = ("message_mission.png", plate(24, 16, (130, 50, 40), target))
    images[132] = ("message_campaign.png", plate(24, 16, (50, 80, 120), lines))
    star = lambda u, v: abs(u) + abs(v) < 0.75 or (abs(u) < 0.12 or abs(v) < 0.12) and abs(u) + abs(v) < 0.95
    ring = lambda u, v: 0.55 < abs(u) + abs(v) < 0.8
    # Radar blips: the read image, then three frames of a ring that grows (six for burning oil).
    for read, rgb in ((196, (230, 60, 40)), (200, (240, 200, 60)), (204, (90, 160, 240))):
        images[read] = ("blip_%d_read.png" % read, disc(5, rgb, ring=rgb))
        for n in range(3):
            images[read + 1 + n] = ("blip_%d_%d.png" % (read, n), disc(5 + 2 * n, rgb, ring=(255, 255, 255)))
    images[399] = ("blip_oil_burning_read.png", disc(5, (250, 120, 30), ring=(250, 120, 30)))
    for n in range(6):
        images[400 + n] = ("blip_oil_burning_%d.png" % n, disc(5 + n, (250, 120, 30), ring=(255, 230, 120)))
    images[448] = ("group_glow.png", frame(60, 46, (255, 255, 255), (255, 255, 255)))
    images[406] = ("favourite_all.png", plate(16, 16, (70, 70, 80), ring))
    images[407] = ("favourite_only.png", plate(16, 16, (150, 120, 30), star))
    return images


def slider_track(w, h):
    """A sunken groove across the middle of a slider's row."""
    def pixel(x, y):
        mid = h // 2
        if abs(y - mid) <= 2 and 2 <= x < w - 2:
            if y == mid - 2:
                return (20, 20, 28, 255)
            if y == mid + 2:
                return (150, 150, 140, 255)
            return (45, 45, 60, 255)
        return (0, 0, 0, 0)
    return w, h, pixel


def slider_knob(w, h):
    """A raised knob with a light top edge and a groove down its middle."""
    def pixel(x, y):
        if x in (0, w - 1) or y in (0, h - 1):
            return ((230, 220, 170) if y == 0 or x == 0 else (90, 80, 50)) + (255,)
        if x == w // 2:
            return (120, 110, 70, 255)
        return (190, 175, 110, 255)
    return w, h, pixel


STATS_GLYPH = (lambda u, v: v < 0.6 and v > -0.6 and any(abs(u - cx) < 0.12 and v > top
                                                        for cx, top in ((-0.45, 0.1), (0.0, -0.5), (0.45, -0.2))))


# A transporter seen from above with an arrow climbing beside it, on a plate twice as wide as high (u from -1 to 1
# spans the width).
def _plane(u, v, cx, span):
    """An aircraft seen from above, nose up: the body, the wings and the tail."""
    return ((abs(u - cx) < span * 0.2 and abs(v) < 0.7) or (abs(v + 0.1) < 0.14 and abs(u - cx) < span)
            or (abs(v - 0.55) < 0.1 and abs(u - cx) < span * 0.45))


# The transporter with an arrow climbing beside it, on a plate about twice as wide as high (u from -1 to 1 spans the
# width).
TRANSPORTER_GLYPH = (lambda u, v: _plane(u, v, -0.25, 0.5) or (abs(u - 0.55) < 0.07 and -0.5 < v < 0.6)
                     or (v < -0.2 and abs(u - 0.55) < (v + 0.7) * 0.45))
# The transporter at the right end of the timer's plate, leaving its left part to the time.
TIMER_GLYPH = lambda u, v: _plane(u, v, 0.72, 0.2)


def _clock(u, v):
    # On the 76 x 24 mission timer plate: a clock face centred 8 pixels from its left end.
    x, y = u * 38 + 37.5, v * 12 + 11.5
    d = math.hypot(x - 8, y - 11.5)
    return 3.6 < d < 5.2 or (abs(x - 8) < 0.8 and 7.5 < y < 12) or (abs(y - 11.5) < 0.8 and 8 <= x < 11)


CLOCK_GLYPH = _clock


def bubble(muted):
    """A 16 x 16 speech bubble; the muted form is crossed out in red."""
    def pixel(x, y):
        u, v = (x - 7.5) / 7.5, (y - 6.5) / 5.5
        if muted and abs(x - y) <= 1 and 1 <= x <= 14:
            return (230, 50, 40, 255)
        if u * u + v * v <= 1.0 or (2 <= x <= 5 and 11 <= y <= 14 and x - 2 >= y - 11):
            return (235, 235, 225, 255)
        return (0, 0, 0, 0)
    return 16, 16, pixel


def ring(size):
    r = size / 2 - 1

    def pixel(x, y):
        d = math.hypot(x - size / 2 + 0.5, y - size / 2 + 0.5)
        return (255, 255, 255, 255) if r - 3 < d <= r else (0, 0, 0, 0)
    return size, size, pixel


def halo(size, rgb):
    """A ring of the colour with a faint glow inside, see-through in the middle."""
    r = size / 2 - 1

    def pixel(x, y):
        d = math.hypot(x - size / 2 + 0.5, y - size / 2 + 0.5)
        if d > r:
            return (0, 0, 0, 0)
        if d > r - 3:
            return rgb + (255,)
        return rgb + (int(70 * max(0.0, (d - r * 0.55) / (r * 0.45))),)
    return size, size, pixel


def toggle_arrow(size):
    def pixel(x, y):
        return (255, 255, 255, 255) if abs(y - size / 2 + 0.5) < x / 2 and x < size - 2 else (0, 0, 0, 0)
    return size, size, pixel


def column_icons(folder):
    """The armour icons of the spectators' statistics table, loaded as files of their own."""
    for name, rgb in (("armor_kinetic.png", (170, 170, 185)), ("armor_thermal.png", (230, 120, 50))):
        w, h, pixel = plate(16, 16, rgb, DESIGN_GLYPHS["stored"])
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(w, h, pixel))


def numbered():
    """Image id -> (name, picture)."""
    images = {
        0: ("power_empty.png", solid(4, 12, (30, 30, 40))),
        1: ("power_available.png", solid(4, 12, (60, 170, 230))),
        2: ("power_short.png", solid(4, 12, (200, 60, 40))),
        3: ("power_covered.png", solid(4, 12, (230, 200, 60))),
        4: ("button_up.png", frame(60, 46, (170, 170, 150), (40, 40, 50))),
        5: ("button_down.png", frame(60, 46, (40, 40, 50), (170, 170, 150))),
        6: ("arrow_button_up.png", frame(60, 46, (150, 170, 190), (30, 40, 50))),
        7: ("arrow_button_down.png", frame(60, 46, (30, 40, 50), (150, 170, 190))),
        8: ("button_hilight.png", frame(60, 46, (250, 230, 120), (250, 230, 120))),
        9: ("arrow_button_hilight.png", frame(60, 46, (250, 230, 120), (250, 230, 120))),
        24: ("power_left.png", solid(3, 12, (200, 190, 150))),
        25: ("power_right.png", solid(3, 12, (200, 190, 150))),
        142: ("slider_big.png", slider_track(200, 20)),
        194: ("slider_big_knob.png", slider_knob(20, 14)),
        147: ("question.png", solid(20, 20, (70, 70, 80), border=(200, 200, 200))),
        239: ("image_reticule_grey_index.png", disc(50, (70, 70, 70), ring=(110, 110, 110))),
    }
    images[368] = ("radar_arrow.png", radar_arrow(8, 14))
    images[43] = ("image_close_button.png", disc(15, COLOURS["close"], GLYPHS["close"], ring=(200, 190, 150)))
    images[45] = ("image_close_hilight.png", disc(15, (0, 0, 0), ring=(250, 240, 150)))
    images[58] = ("order_hilight.png", frame(34, 22, (250, 230, 120), (250, 230, 120)))
    images[238] = ("order_assign_hilight.png", frame(20, 22, (250, 230, 120), (250, 230, 120)))
    for id_, (name, picture) in order_buttons().items():
        images[id_] = (name, picture)
    for corner, id_ in (("tl", 20), ("tr", 21), ("br", 22), ("bl", 23)):
        images[id_] = ("frame_%s.png" % corner, solid(4, 4, (180, 170, 130)))
    # The edges are long strips, so that one copy spans a whole window side: at a display scale that is not a
    # whole number the drawn copies of a short tile meet between screen pixels, and each meeting shows through.
    for edge, id_, size in (("top", 47, (500, 4)), ("right", 48, (4, 500)), ("left", 50, (4, 500)),
                            ("bottom", 51, (500, 4))):
        images[id_] = ("frame_%s.png" % edge, solid(size[0], size[1], (180, 170, 130)))
    for id_, entry in design_images().items():
        if entry is not None:
            images[id_] = entry
    # The close button of the load/save dialog.
    images[224] = ("loadsave_close.png", disc(15, COLOURS["close"], GLYPHS["close"], ring=(200, 190, 150)))
    images[270] = ("fire_support.png", disc(12, (40, 60, 120), ring=(230, 230, 255)))
    for n in range(10):
        images[286 - n] = ("digit_%d.png" % n, digit(n))
    for i in range(5):
        images[321 + i] = ("target_structure_%d.png" % i, target_ring(24, i, (255, 200, 40)))
        images[331 + i] = ("target_unit_%d.png" % i, target_ring(20, i, (255, 60, 40)))
    for kind in range(4):
        images[454 + 2 * kind] = ("connection_%d_a.png" % kind, warning(kind, True))
        images[455 + 2 * kind] = ("connection_%d_b.png" % kind, warning(kind, False))
    # The spectators' statistics button and its highlight.
    images[442] = ("onlookerstats_hilight.png", frame(28, 28, (250, 230, 120), (250, 230, 120)))
    images[443] = ("onlookerstats.png", plate(28, 28, (40, 70, 110), STATS_GLYPH))
    # Chat mute marks: a speech bubble, crossed out when muted.
    images[444] = ("chat_unmuted.png", bubble(False))
    images[445] = ("chat_muted.png", bubble(True))
    # Square frames of fancy buttons that ask for them.
    images[446] = ("square_frame_up.png", frame(60, 46, (190, 180, 140), (60, 60, 70)))
    images[447] = ("square_frame_down.png", frame(60, 46, (60, 60, 70), (190, 180, 140)))
    # Help and guide marks, white to be tinted: a dot, a ring, and the sidebar's toggle arrow.
    images[449] = ("marker_dot.png", disc(10, (255, 255, 255), ring=(255, 255, 255)))
    images[450] = ("marker_ring.png", ring(32))
    images[451] = ("sidebar_toggle.png", toggle_arrow(12))
    # The in-game options button, pressed, and the ring lit over it.
    images[452] = ("ingameoptions_up.png", disc(50, OPTIONS_COLOUR, GLYPHS["options"]))
    images[453] = ("ingameoptions_down.png", disc(50, (110, 120, 140), GLYPHS["options"], ring=(255, 250, 210)))
    images[38] = ("ingameoptions_hilight.png", ring(50))
    # The transporter's launch button (the loaded count is written beside it) and, lit, its pressed and flashing
    # form; the reinforcement timer's plate (the time on its left, the loaded count past its right end) and its
    # lit form, drawn over it under the pointer.
    images[337] = ("transporter_launch.png", plate(40, 24, (40, 90, 60), TRANSPORTER_GLYPH))
    images[226] = ("transporter_launch_lit.png", plate(40, 24, (40, 90, 60), TRANSPORTER_GLYPH, True))
    images[227] = ("transporter_timer.png", plate(66, 24, (40, 60, 80), TIMER_GLYPH))
    images[338] = ("transporter_timer_lit.png", plate(66, 24, (40, 60, 80), TIMER_GLYPH, True))
    # The mission timer's plate: a clock at its left end, the hours, minutes and seconds written from x 15; its
    # lit form is drawn over it every other quarter second while the time runs short.
    images[225] = ("mission_timer.png", plate(76, 24, (70, 45, 40), CLOCK_GLYPH))
    images[320] = ("mission_timer_lit.png", plate(76, 24, (70, 45, 40), CLOCK_GLYPH, True))
    # Page tabs of the interface's lists (large, and small for lists with many pages): a dim plate, the lit plate
    # of the page shown, and an outline over the tab under the pointer; the arrows step through tab pages.
    for (normal, down, lit), w, kind in (((10, 14, 19), 24, "large"), ((326, 328, 329), 14, "small")):
        images[normal] = ("tab_%s.png" % kind, solid(w, 15, (50, 60, 80), border=(150, 150, 130)))
        images[down] = ("tab_%s_down.png" % kind, solid(w, 15, (190, 170, 80), border=(250, 240, 170)))
        images[lit] = ("tab_%s_hilight.png" % kind, frame(w, 15, (250, 230, 120), (250, 230, 120)))
    for id_, name, left, rgb in ((343, "tab_prev.png", True, (50, 60, 80)), (344, "tab_prev_down.png", True, (110, 100, 60)),
                                 (346, "tab_next.png", False, (50, 60, 80)), (347, "tab_next_down.png", False, (110, 100, 60))):
        images[id_] = (name, tab_arrow(10, 15, left, rgb))
    for i, id_ in enumerate(range(306, 314)):
        images[id_] = ("rank_%d.png" % (i + 1), solid(10, 10, (200, 170, 40 + 20 * i), border=(80, 60, 10)))
    return images


def named():
    images = {
        "image_reticule_grey.png": disc(50, (70, 70, 70), ring=(110, 110, 110)),
        "image_reticule_butdown.png": disc(50, (200, 190, 140)),
        # Drawn over the button under the pointer: a lit ring that leaves the button's picture seen.
        "image_reticule_hilight.png": halo(52, (250, 240, 150)),
        "image_cancel_hilight.png": halo(52, (250, 150, 120)),
        "image_ingameoptions_up.png": disc(50, OPTIONS_COLOUR, GLYPHS["options"]),
    }
    for kind, rgb in COLOURS.items():
        images["image_%s_up.png" % kind] = disc(50, rgb, GLYPHS[kind])
        images["image_%s_down.png" % kind] = disc(50, tuple(min(255, c + 60) for c in rgb), GLYPHS[kind],
                                                  ring=(255, 250, 210))
    return images


def replay_icons(folder):
    """White 16 x 16 icons of the replay controls, tinted when drawn."""
    os.makedirs(folder, exist_ok=True)
    shapes = {
        "pause.png": lambda x, y: 3 <= y <= 12 and (4 <= x <= 6 or 9 <= x <= 11),
        "play.png": lambda x, y: 4 <= x <= 12 and abs(y - 7.5) <= (12 - x) * 0.6,
        "fast_forward.png": lambda x, y: any(a <= x <= a + 6 and abs(y - 7.5) <= (a + 6 - x) * 0.8 for a in (2, 8)),
    }
    for name, inside in shapes.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(16, 16, lambda x, y, inside=inside: (255, 255, 255, 255) if inside(x, y) else (0, 0, 0, 0)))


# Images drawn at a button's corner that sit in its middle: the briefing pictures on the 60 x 46 message buttons.
DRAW_OFFSETS = {130: (18, 15), 132: (18, 15)}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-interface-art.py <data/base folder>")
    root = sys.argv[1]
    folder = os.path.join(root, "images", "intfac")
    os.makedirs(folder, exist_ok=True)
    column_icons(folder)
    replay_icons(os.path.join(root, "images", "replay"))
    lines = ["0,0,blank.png"] * SHEET_LINES
    for id_, (name, (w, h, pixel)) in sorted(numbered().items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(w, h, pixel))
        x, y = DRAW_OFFSETS.get(id_, (0, 0))
        lines[id_] = "%d,%d,%s" % (x, y, name)
    for name, (w, h, pixel) in sorted(named().items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(w, h, pixel))
        lines.append("0,0,%s" % name)
    with open(os.path.join(root, "images", "intfac.img"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote %d interface images" % (len(numbered()) + len(named())))


if __name__ == "__main__":
    main()
