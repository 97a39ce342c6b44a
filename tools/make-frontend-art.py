#!/usr/bin/env python3
"""Draws the front-end pictures of the bundled data (our own simple art) and names them in the front-end
image list: the logo, the Return and Continue buttons, the player-profile button, the version-check button, the button highlight, the colour
swatch with its mask, the small icons of the option rows, and the lobby's team numbers, ready boxes, difficulty
bars, computer-player and spectator marks.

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


def profile_button(size, colour):
    """The button beside the lobby's name box that opens the list of player profiles: a framed head and shoulders."""
    def pixel(x, y):
        if x in (0, size - 1) or y in (0, size - 1):
            return (colour[0], colour[1], colour[2], 255)
        c = (size - 1) / 2.0
        head = ((x - c) ** 2 + (y - 10) ** 2) ** 0.5 <= 4.5
        shoulders = 17 <= y <= size - 5 and ((x - c) ** 2 + (y - (size - 4)) ** 2) ** 0.5 <= 9.5
        if head or shoulders:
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


def icon(size, shape):
    """A white picture on transparent ground (the buttons tint it): the shape says which pixels are set."""
    def pixel(x, y):
        return (255, 255, 255, 255) if shape(x, y, size) else (0, 0, 0, 0)
    return pixel


def ring(x, y, n):
    c = (n - 1) / 2.0
    d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
    return n / 2.0 - 2.5 <= d <= n / 2.0 - 0.5


def disc(x, y, n):
    c = (n - 1) / 2.0
    return ((x - c) ** 2 + (y - c) ** 2) ** 0.5 <= n / 2.0 - 0.5


def tick(x, y, n):
    # a check mark: a short stroke down to the lower third, a long one up to the right
    return (abs(y - (n // 2 + (x - 3))) <= 1 and 3 <= x <= n // 2) or (abs(y - (n - 4 - (x - n // 2))) <= 1 and n // 2 <= x <= n - 3)


def cross(x, y, n):
    return 3 <= x <= n - 4 and (abs(x - y) <= 1 or abs(x - (n - 1 - y)) <= 1)


def tilde(x, y, n):
    import math
    return 2 <= x <= n - 3 and abs(y - (n / 2.0 - 2 * math.sin((x - 2) * 2 * math.pi / (n - 4)))) <= 1.2


def info_mark(x, y, n):
    c = n // 2
    return ring(x, y, n) or (abs(x - c) <= 1 and (4 <= y <= 5 or 7 <= y <= n - 5))


def box(x, y, n):
    return x in (0, 1, n - 2, n - 1) or y in (0, 1, n - 2, n - 1)


def ticked_box(x, y, n):
    return box(x, y, n) or (4 <= x <= n - 5 and 4 <= y <= n - 5)


def reset_arrow(x, y, n):
    c = (n - 1) / 2.0
    d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
    arc = n / 2.0 - 3 <= d <= n / 2.0 - 1 and not (x > c and y < c - 1)
    head = y <= c and x >= c and abs(y - 2) + abs(x - (n - 3)) <= 3
    return arc or head


def caret(x, y, n):
    return y >= n // 3 and abs(x - (n - 1) / 2.0) <= (n * 2 // 3 - y)


def globe(x, y, n):
    c = (n - 1) / 2.0
    return ring(x, y, n) or (abs(x - c) <= 0.7 and disc(x, y, n)) or (abs(y - c) <= 0.7 and disc(x, y, n))


def swatch(x, y, n):
    return 1 <= x <= n - 2 and 1 <= y <= n - 2


def swatch_frame(n):
    """A colour swatch: a dark frame round a grey square; the square's mask (the next picture) takes the colour."""
    def pixel(x, y):
        return (150, 150, 150, 255) if swatch(x, y, n) else (24, 24, 30, 255)
    return pixel


PICTURES = {
    0: ("image_fe_logo.png", 512, 128, logo_pixel),
    1: ("image_fe_highlight.png", 64, 32, outline(64, 32, (230, 230, 240))),
    35: ("image_fe_continue.png", 37, 24, arrow_button(37, 24, (230, 200, 40), False)),
    63: ("image_fe_return.png", 30, 29, arrow_button(30, 29, (200, 200, 210), True)),
    86: ("image_fe_return_hi.png", 30, 29, arrow_button(30, 29, (250, 220, 80), True)),
    64: ("image_fe_profile.png", 30, 30, profile_button(30, (200, 200, 210))),
    148: ("image_fe_profile_hi.png", 30, 30, profile_button(30, (250, 220, 80))),
    31: ("image_fe_swatch.png", 20, 20, swatch_frame(20)),
    32: ("image_fe_swatch_mask.png", 20, 20, icon(20, swatch)),
    111: ("image_fe_swatch_locked.png", 20, 20, outline(20, 20, (255, 255, 255))),
    214: ("image_fe_update.png", 35, 24, update_button(35, 24, (200, 200, 210))),
    229: ("image_fe_universe_unique.png", 16, 16, icon(16, globe)),
    230: ("image_fe_compatible.png", 16, 16, icon(16, tick)),
    231: ("image_fe_compatible_untested.png", 16, 16, icon(16, tilde)),
    232: ("image_fe_incompatible.png", 16, 16, icon(16, cross)),
    233: ("image_fe_info.png", 16, 16, icon(16, info_mark)),
    234: ("image_fe_checkbox_on.png", 16, 16, icon(16, ticked_box)),
    235: ("image_fe_checkbox_off.png", 16, 16, icon(16, box)),
    236: ("image_fe_reset.png", 16, 16, icon(16, reset_arrow)),
    243: ("image_fe_caret.png", 12, 12, icon(12, caret)),
    215: ("image_fe_update_down.png", 35, 24, update_button(35, 24, (250, 220, 80))),
}

# 3 x 5 digits for the lobby's team numbers.
DIGITS = ["XXXX.XX.XX.XXXX", ".X.XX..X..X.XXX", "XXX..XXXXX..XXX", "XXX..XXXX..XXXX", "X.XX.XXXX..X..X",
          "XXXX..XXX..XXXX", "XXXX..XXXX.XXXX", "XXX..X..X..X..X", "XXXX.XXXXX.XXXX", "XXXX.XXXX..XXXX"]


def number_badge(text, size, colour, ground):
    """A framed square with the number drawn in 3 x 5 block digits scaled by two."""
    scale = 2
    width = len(text) * 4 * scale - scale
    left, top = (size - width) // 2, (size - 5 * scale) // 2

    def pixel(x, y):
        if x in (0, size - 1) or y in (0, size - 1):
            return colour
        gx, gy = (x - left) // scale, (y - top) // scale
        if x >= left and y >= top and gy < 5 and gx < len(text) * 4:
            digit, column = divmod(gx, 4)
            if column < 3 and DIGITS[int(text[digit])][gy * 3 + column] == "X":
                return colour
        return ground
    return pixel


def ready_box(state, size=24):
    """The lobby's ready box: empty (not ready), ticked (ready) or with a wave (downloading)."""
    shape = {0: box, 1: lambda x, y, n: box(x, y, n) or tick(x, y, n), 2: lambda x, y, n: box(x, y, n) or tilde(x, y, n)}[state]
    colour = {0: (220, 220, 230, 255), 1: (90, 230, 90, 255), 2: (240, 200, 60, 255)}[state]

    def pixel(x, y):
        return colour if shape(x, y, size) else (0, 0, 0, 0)
    return pixel


def eye(x, y, n):
    c = (n - 1) / 2.0
    lens = ((x - c) / (n / 2.0)) ** 2 + ((y - c) / (n / 4.0)) ** 2
    return 0.75 <= lens <= 1.0 or ((x - c) ** 2 + (y - c) ** 2) ** 0.5 <= n / 8.0


def chip(x, y, n):
    return box(x, y, n) or (x in (n // 2 - 2, n // 2 + 1) and 4 <= y <= n - 5) or (y in (n // 2 - 2, n // 2 + 1) and 4 <= x <= n - 5)


def bars(level):
    def shape(x, y, n):
        bar = x // 4
        return x % 4 != 3 and bar < 4 and y >= n - 2 - 4 * (bar + 1) and bar < level
    return shape


for team in range(11):
    PICTURES[128 + team] = ("image_fe_team%d.png" % team, 24, 24,
                            number_badge(str(team + 1), 24, (230, 230, 240, 255), (30, 30, 60, 255)))
    PICTURES[162 + team] = ("image_fe_team%d_hi.png" % team, 24, 24,
                            number_badge(str(team + 1), 24, (250, 220, 80, 255), (60, 40, 10, 255)))
def ready_button_picture(state, size=18, left=8, top=8):
    """The ready box as the lobby's ready button shows it: the button stands at (3, 10) of its 41-pixel column,
    whose top 17 pixels hold the "READY?" line, so the box is drawn below that line and centred under it."""
    inner = ready_box(state, size)

    def pixel(x, y):
        if left <= x < left + size and top <= y < top + size:
            return inner(x - left, y - top)
        return (0, 0, 0, 0)
    return pixel


for state in range(3):
    PICTURES[178 + state] = ("image_fe_ready%d.png" % state, 26, 26, ready_button_picture(state))
for level in range(1, 5):
    PICTURES[205 + level] = ("image_fe_difficulty%d.png" % level, 16, 16, icon(16, bars(level)))
PICTURES[108] = ("image_fe_computer.png", 16, 16, icon(16, chip))
PICTURES[226] = ("lobby_watcher.png", 24, 24, icon(24, eye))


def funnel(x, y, n):
    # a filter funnel: a wide rim narrowing to a short stem
    c = (n - 1) / 2.0
    if y <= n // 2:
        return abs(x - c) <= (n / 2.0 - 1) - y * (n / 2.0 - 3) / (n // 2)
    return abs(x - c) <= 1 and y <= n - 2


def padlock(x, y, n):
    c = (n - 1) / 2.0
    shackle = y <= n // 2 and 2.5 <= ((x - c) ** 2 + (y - n // 2) ** 2) ** 0.5 <= 4.5 and y <= n // 2 - 1
    return shackle or (2 <= x <= n - 3 and n // 2 <= y <= n - 2)


def person(x, y, n):
    c = (n - 1) / 2.0
    head = ((x - c) ** 2 + (y - n / 4.0) ** 2) ** 0.5 <= n / 6.0
    body = y >= n / 2.0 and ((x - c) ** 2 + (y - (n - 1)) ** 2) ** 0.5 <= n / 2.5
    return head or body


def refresh_arrow(x, y, n):
    # the reset arrow mirrored, turning clockwise
    return reset_arrow(n - 1 - x, y, n)


# The game browser's buttons and list icons.
PICTURES[238] = ("image_fe_filter.png", 16, 16, icon(16, funnel))
PICTURES[239] = ("image_fe_onlook.png", 16, 16, icon(16, eye))
PICTURES[241] = ("image_fe_lock.png", 16, 16, icon(16, padlock))
PICTURES[248] = ("image_fe_queue_open.png", 16, 16, icon(16, lambda x, y, n: ring(x, y, n)))
PICTURES[249] = ("image_fe_queue_players.png", 16, 16, icon(16, person))
PICTURES[251] = ("image_fe_refresh.png", 16, 16, icon(16, refresh_arrow))
PICTURES[227] = ("lobby_watcher_hi.png", 24, 24, icon(24, eye))


def option_picture(shape, colour, ground, size=24):
    """An option value's picture: a framed square with the value's mark; the pressed one is drawn over it."""
    def pixel(x, y):
        if x in (0, size - 1) or y in (0, size - 1):
            return colour
        return colour if shape(x - 3, y - 3, size - 6) else ground
    return pixel


def dots(count):
    def shape(x, y, n):
        c = (n - 1) / 2.0
        centres = [c + (i - (count - 1) / 2.0) * (n / 3.0) for i in range(count)]
        return any(((x - cx) ** 2 + (y - c) ** 2) ** 0.5 <= n / 7.0 for cx in centres)
    return shape


def houses(count):
    def shape(x, y, n):
        width = n // 3
        house = x // width
        inside = x % width
        return house < count and inside not in (0, width - 1) and (y >= n // 2 or abs(inside - width / 2.0) <= y - n // 4)
    return shape


def digit_shape(d):
    def shape(x, y, n):
        gx, gy = (x - (n - 9) // 2) // 3, (y - (n - 15) // 2) // 3
        return 0 <= gx < 3 and 0 <= gy < 5 and x >= (n - 9) // 2 and y >= (n - 15) // 2 and DIGITS[d][gy * 3 + gx] == "X"
    return shape


def linked(x, y, n):
    """Two rings overlapping: fixed teams."""
    return ring(x + n // 5, y, n - n // 5 * 2) or ring(x - n // 5, y, n - n // 5 * 2)


def figure(x, y, n):
    return ((x - 2) ** 2 + (y - 1.5) ** 2) <= 2.3 or (1 <= x <= 3 and 3 <= y <= 7)


def pencil(x, y, n):
    return abs((n - 1 - x) - y) <= 1.5 and 2 <= x <= n - 3


def star(x, y, n):
    c = (n - 1) / 2.0
    return abs(x - c) + abs(y - c) <= n / 2.0 - 1 and (abs(x - c) <= 1.5 or abs(y - c) <= 1.5 or abs(x - c) + abs(y - c) <= n / 4.0)


OPTION_MARKS = {
    # scavengers: ultimate, on, off
    (224, 225): dots(3), (192, 194): dots(1), (193, 195): cross,
    # alliances: none, allowed, fixed teams without shared research, fixed teams
    (42, 45): cross, (44, 47): ring, (216, 217): chip, (127, 126): linked,
    # power: low, medium, high
    (61, 39): bars(1), (37, 40): bars(2), (38, 41): bars(3),
    # bases: none, bases, advanced bases
    (74, 77): cross, (75, 78): houses(1), (76, 79): houses(3),
    # technology levels 1 to 4
    (68, 71): digit_shape(1), (69, 72): digit_shape(2), (70, 73): digit_shape(3), (96, 97): digit_shape(4),
}
for (normal, pressed), mark in OPTION_MARKS.items():
    PICTURES[normal] = ("image_fe_option%d.png" % normal, 24, 24, option_picture(mark, (200, 200, 215, 255), (30, 30, 60, 255)))
    PICTURES[pressed] = ("image_fe_option%d_on.png" % normal, 24, 24, option_picture(mark, (250, 220, 80, 255), (70, 50, 10, 255)))
PICTURES[240] = ("image_fe_choose_map.png", 16, 16, icon(16, globe))
PICTURES[242] = ("image_fe_unlocked.png", 16, 16, icon(16, ring))
PICTURES[244] = ("image_fe_vote.png", 12, 12, icon(12, tick))
PICTURES[247] = ("image_fe_edit.png", 16, 16, icon(16, pencil))
PICTURES[117] = ("image_fe_player_figure.png", 5, 8, icon(5, figure))
PICTURES[118] = ("image_fe_random_map.png", 12, 12, icon(12, tilde))
PICTURES[99] = ("image_fe_not_all_ready.png", 24, 24, ready_box(0))
PICTURES[100] = ("image_fe_all_ready.png", 24, 24, ready_box(1))
for image, level in ((62, 1), (109, 2), (122, 3)):
    PICTURES[image] = ("image_fe_medal%d.png" % level, 10, 10, icon(10, disc if level == 1 else ring if level == 2 else dots(1)))
for image, level in ((58, 1), (59, 2), (60, 3)):
    PICTURES[image] = ("image_fe_rank_star%d.png" % level, 14, 14, icon(14, star))
PICTURES[110] = ("image_fe_newcomer.png", 10, 10, icon(10, ring))
for image in (201, 202, 203, 204, 205, 184):
    PICTURES[image] = ("image_fe_limit%d.png" % image, 24, 24, option_picture(cross, (240, 90, 80, 255), (40, 20, 20, 255)))


def faction_mark(faction, colour):
    """The factions' emblems, 11 x 9: a bar (normal), a chevron, three dots (the collective)."""
    def pixel(x, y):
        if faction == 0:
            hit = 2 <= y <= 6 and 1 <= x <= 9
        elif faction == 1:
            hit = abs(abs(x - 5) - (y - 1)) <= 1 and y <= 7
        else:
            hit = any((x - cx) ** 2 + (y - cy) ** 2 <= 2.3 for cx, cy in ((2, 6), (8, 6), (5, 2)))
        return colour if hit else (0, 0, 0, 0)
    return pixel


for faction in range(3):
    PICTURES[218 + faction] = ("image_fe_faction%d.png" % faction, 11, 9, faction_mark(faction, (230, 230, 240, 255)))
    PICTURES[221 + faction] = ("image_fe_faction%d_hi.png" % faction, 11, 9, faction_mark(faction, (250, 220, 80, 255)))


def banner_pixel(x, y, width=600, height=155):
    """Dusk over a ridge: a sky fading to amber at the horizon, a dark ridge line, and a few lit windows."""
    import math
    ridge = int(height * 0.62 + 14 * math.sin(x / 37.0) + 7 * math.sin(x / 11.0 + 1.3))
    if y >= ridge:
        lit = (x * 7 + y * 13) % 97 == 0 and y < ridge + 30
        return (230, 190, 90, 255) if lit else (18 + (y - ridge) // 6, 20, 26, 255)
    t = y / float(ridge)
    return (int(30 + 170 * t * t), int(34 + 90 * t * t), int(70 - 30 * t), 255)


def emblem_pixel(x, y, n=32):
    """The universe emblem: a ring around a chevron, white so that it takes its tint."""
    c = (n - 1) / 2.0
    d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
    if n / 2.0 - 3 <= d <= n / 2.0 - 0.5:
        return (255, 255, 255, 255)
    if 9 <= y <= 22 and abs(abs(x - c) - (22 - y) * 0.6) <= 1.5:
        return (255, 255, 255, 255)
    return (0, 0, 0, 0)


def warning_pixel(x, y, n=64):
    """A notice's warning sign: an amber triangle with a dark exclamation mark."""
    c = (n - 1) / 2.0
    top, bottom = 4, n - 6
    if not (top <= y <= bottom) or abs(x - c) > (y - top) * 0.58 + 0.5:
        return (0, 0, 0, 0)
    if abs(x - c) <= 3 and (top + 18 <= y <= bottom - 16 or bottom - 10 <= y <= bottom - 5):
        return (30, 24, 10, 255)
    return (240, 180, 40, 255)


LOOSE = {
    "vx_original_campaign_banner.png": (600, 155, banner_pixel),
    "vexmoor.png": (32, 32, emblem_pixel),
    "notifications/exclamation_triangle.png": (64, 64, warning_pixel),
}


FLAG_NAMES = ["icon-system.png", "lang-AR.png"] + ["flag-%s.png" % c for c in (
    "BG ES CZ DK DE GR US GB EE FI FR NL IE HR HU ID IT KR VA LT NO PL BR PT RO RU SK SI RS TR UA CN TW LV SE UZ"
    .split())]


def flag_pixel(name):
    """Language marks of our own: three bands in colours drawn from the name, framed in grey."""
    import zlib as _z
    seed = _z.crc32(name.encode())
    bands = [((seed >> (8 * i)) & 0xff, (seed >> (8 * i + 3)) & 0xff, (seed >> (8 * i + 5)) & 0xff) for i in range(3)]

    def pixel(x, y, w=16, h=12):
        if x in (0, w - 1) or y in (0, h - 1):
            return (90, 90, 90, 255)
        if name == "icon-system.png":
            return (200, 200, 210, 255) if (x + y) % 4 < 2 else (60, 70, 90, 255)
        r, g, b = bands[min(2, (y - 1) * 3 // (h - 2))]
        return (r, g, b, 255)
    return pixel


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
    flags = os.path.join(base, "images", "flags")
    os.makedirs(flags, exist_ok=True)
    for name in FLAG_NAMES:
        with open(os.path.join(flags, name), "wb") as out:
            out.write(png(16, 12, flag_pixel(name)))
    with open(os.path.join(base, "images", "flags.img"), "w") as f:
        f.write("".join("0,0,%s\n" % name for name in FLAG_NAMES))
    for name, (width, height, pixel) in LOOSE.items():
        os.makedirs(os.path.dirname(os.path.join(base, "images", name)), exist_ok=True)
        with open(os.path.join(base, "images", name), "wb") as out:
            out.write(png(width, height, pixel))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/base")
