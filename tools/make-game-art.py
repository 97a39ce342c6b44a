#!/usr/bin/env python3
"""Writes the game's models (text model format, version 3) with their texture pages (colour, team-colour mask,
normal and specular maps, effect sprites), the ground textures, the palette and the backdrop.

The models are built from boxes, ramps, cylinders and domes by the `gameart` package beside this script.
Run from the repository root: tools/make-game-art.py data/base
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from gameart import buildings, fx, page, terrain, units  # noqa: E402
from gameart.mesh import Model  # noqa: E402


def small(material, size=40, shape="box"):
    def f():
        m = Model()
        if shape == "box":
            m.main.box(0, 0, size, size, 0, size, material)
        else:
            m.main.cylinder(size / 2, 0, size, material, r1=0, segments=4)
        return m
    return f


def marker(material, n):
    """A delivery point: a flag on a post with its number of stripes."""
    def f():
        m = Model()
        b = m.main
        b.cylinder(16, 0, 4, "dark", cap=material, segments=8)
        b.box(0, 0, 4, 4, 4, 70, "steel")
        b.box(12, 0, 22, 3, 50, 70, material)
        for k in range(min(n, 8)):
            b.box(-8, 0, 8, 3, 8 + 6 * k, 11 + 6 * k, "white")
        return m
    return f


def debris(material, seed):
    def f():
        m = Model()
        with m.main.frame(yaw=seed * 53, pitch=seed * 17):
            m.main.frustum(0, 0, 14 + seed * 3, 10 + seed * 2, 8, 6, -6, 6, material)
        return m
    return f


def blip(material):
    def f():
        m = Model()
        b = m.main
        b.cylinder(24, 60, 80, material, r1=0, segments=4)
        b.cylinder(24, 80, 100, material, r1=0, segments=4)
        with b.frame(0, 80, 0, pitch=180):
            b.cylinder(24, 0, 20, material, r1=0, segments=4)
        b.box(0, 0, 6, 6, 0, 60, "steel")
        return m
    return f


def snowflake():
    """A flake of six arms with a pair of twigs on each, flat to the camera (the weather and the fireworks turn it
    to face the viewer) and seen from both sides: the snow and the fireworks' longest-lived stars draw with it."""
    m = Model(flags=0x200, extra_maps=False)
    b = m.main
    for k in range(6):
        with b.frame(roll=60 * k):
            for inside in ((0, 0, -1), (0, 0, 1)):
                b.face([(0, -2, 0), (5, -2.5, 0), (12, 0, 0), (5, 2.5, 0), (0, 2, 0)], "white", inside)
                for side in (-1, 1):
                    b.face([(6, 0, 0), (7, 0, 0), (10, side * 4, 0), (9, side * 4.5, 0)], "white", inside)
    return m


def weather(material, w, h):
    def f():
        m = Model(flags=0x200, extra_maps=False)
        m.main.box(0, 0, w, w, 0, h, material)
        return m
    return f


MODELS = {}
MODELS.update(units.unit_models())
MODELS.update(buildings.structure_models())
MODELS.update(buildings.feature_models())
MODELS.update(fx.effect_models())
MODELS["misc/arrow.pie"] = small("yellow", 50, "pyramid")
for i, name in enumerate(["parthead", "partlegs", "partarm", "partbody", "cybitrkt", "cybitlg1", "cybitgun",
                          "cybitbod"]):
    MODELS["misc/%s.pie" % name] = debris("armour", i % 5)
for i in range(1, 6):
    MODELS["misc/miwrek%d.pie" % i] = debris("scorched", i)
    # Fragments half as large again as life, so that a blast's debris is seen from the default camera height.
    MODELS["misc/midebr%d.pie" % i] = lambda i=i: debris("rock" if i % 2 else "steel", i)().scaled(1.5)
MODELS["misc/cyshadow.pie"] = weather("black", 30, 1)
MODELS["misc/mitrnshd.pie"] = weather("black", 60, 1)
MODELS["misc/mirain.pie"] = weather("white", 10, 64)
MODELS["misc/misnow.pie"] = snowflake
MODELS["misc/blipenm.pie"] = blip("red")
MODELS["misc/blipres.pie"] = blip("yellow")
MODELS["misc/blipart.pie"] = blip("green")
# Delivery point markers, numbered 1 to 32 per kind.
for n in range(1, 33):
    MODELS["misc/minum/minum%d.pie" % n] = marker("green", n)
    MODELS["misc/micnum/micnum%d.pie" % n] = marker("blue", n)
    MODELS["misc/mivnum/mivnum%d.pie" % n] = marker("orange", n)
MODELS["misc/mirnum1.pie"] = marker("red", 1)


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


# The 101 standard colours: black and white, then the colours of text and panels; entries left unnamed below are
# a neutral grey.
PALETTE = [
    (0, 0, 0, 255), (255, 255, 255, 255), (20, 20, 30, 255), (230, 200, 40, 255), (40, 160, 60, 255),
    (200, 40, 30, 255), (50, 90, 190, 255), (150, 150, 160, 255), (90, 90, 100, 255), (240, 200, 90, 255),
    (0, 0, 0, 128), (255, 255, 255, 128), (230, 130, 30, 255), (120, 200, 230, 255), (180, 60, 180, 255),
    (100, 100, 100, 255), (250, 250, 240, 255), (196, 198, 190, 255), (116, 116, 120, 255), (192, 192, 192, 255),
]

# The sixteen team colours (teams 0 to 7 at entries 51 to 58, teams 8 to 15 at 77 to 84): green, orange, grey,
# black, red, blue, pink, cyan, yellow, purple, white, bright blue, bright green, deep red, violet and brown.
TEAM_COLOURS = [
    (40, 160, 60), (230, 120, 20), (140, 140, 140), (40, 40, 44), (200, 30, 30), (40, 80, 210), (230, 90, 170),
    (40, 200, 210), (235, 210, 40), (130, 50, 200), (240, 240, 240), (60, 140, 255), (100, 255, 60),
    (150, 0, 30), (90, 0, 190), (120, 80, 40),
]
TEAM_ENTRIES = {(51 + t if t < 8 else 69 + t): c + (255,) for t, c in enumerate(TEAM_COLOURS)}

# The interface's panels and text: panels are a dark slate (59) edged light (61) and dark (62), with a gold
# highlight (63); menu text is light (17), white under the pointer (16), dim when it cannot be chosen (18, and 66 for
# disabled buttons), with a dark shadow (39); edit box caret (64), tooltips (65), bar graphs (69 and 70), the power
# bar (68), check boxes and notices (97); console lines by sender (96 information, 34 system, 36 allies, 37
# others); blueprint states (46, 85); construction beams (89 building, 90 demolishing); lobby ping and identity
# marks (91 to 94); the lobby map preview's headquarters, oil resources and drums (74, 75, 88).
PANEL_COLOURS = {
    7: (34, 40, 56, 255), 8: (150, 150, 160, 255), 12: (80, 90, 112, 255), 15: (120, 130, 150, 255),
    18: (116, 116, 120, 255), 19: (150, 150, 160, 255), 24: (24, 24, 24, 255), 27: (52, 96, 160, 255),
    34: (255, 220, 110, 255), 36: (130, 230, 130, 255), 37: (255, 140, 110, 255), 39: (8, 8, 12, 255),
    42: (70, 72, 84, 255), 43: (60, 140, 80, 255), 46: (90, 150, 255, 255), 59: (30, 37, 54, 238),
    61: (128, 140, 168, 255), 62: (12, 16, 26, 255), 63: (250, 210, 90, 255), 64: (255, 255, 255, 255),
    65: (20, 24, 34, 235), 66: (125, 125, 130, 255), 68: (70, 190, 90, 255), 69: (80, 190, 90, 255),
    70: (230, 170, 50, 255), 74: (255, 255, 255, 255), 75: (250, 130, 30, 255), 85: (255, 200, 60, 255),
    88: (235, 205, 40, 255), 89: (120, 220, 255, 255), 90: (255, 90, 60, 255), 91: (150, 150, 150, 255),
    92: (90, 220, 90, 255), 93: (120, 200, 255, 255), 94: (200, 200, 200, 255), 96: (180, 225, 255, 255),
    97: (42, 48, 66, 255),
}


# Entries the world view's marks use: bar fills and their darker second lines (healthy green, amber, red), the
# selection box (a light outline, a see-through fill) and the placement preview (green where it may stand, red
# where it may not).
WORLD_MARK_COLOURS = {
    5: (230, 160, 30, 255), 6: (200, 40, 30, 255), 22: (230, 230, 200, 255), 23: (120, 200, 140, 56),
    44: (60, 220, 90, 255), 45: (230, 60, 40, 255), 47: (25, 110, 40, 255), 48: (150, 100, 20, 255),
    49: (120, 25, 20, 255), 50: (40, 200, 220, 255),
}


# Entries the interface draws with: the default text of labels, tables and edit boxes (60, a light cream that reads
# on the dark panels), the see-through shade behind lists and over disabled widgets and unseen radar tiles (95),
# the highlight behind a chosen or hovered entry (31, a mid blue the light text reads on), and the result screen's
# chart: its panel (20), the bars' troughs (14) and shadows (41), and the bars of own losses (29), enemy losses
# (30), the force rows (31) and the ranks (32); the frame colour (11), a mid blue, which is also filled opaquely
# behind light text (the lobby's selected tab).
INTERFACE_COLOURS = {
    11: (70, 100, 160, 255), 14: (48, 52, 66, 255), 20: (28, 34, 48, 255), 29: (205, 85, 55, 255), 30: (95, 170, 85, 255),
    31: (52, 96, 160, 255), 32: (210, 170, 60, 255), 41: (14, 16, 22, 255), 60: (232, 228, 205, 255),
    95: (12, 18, 36, 170),
}


def palette_lines():
    lines = []
    for i in range(101):
        if i in INTERFACE_COLOURS:
            colour = INTERFACE_COLOURS[i]
        elif i in WORLD_MARK_COLOURS:
            colour = WORLD_MARK_COLOURS[i]
        elif i in TEAM_ENTRIES:
            colour = TEAM_ENTRIES[i]
        elif i in PANEL_COLOURS:
            colour = PANEL_COLOURS[i]
        elif i < len(PALETTE):
            colour = PALETTE[i]
        else:
            colour = (128, 128, 128, 255)
        lines.append("%02x, %02x, %02x, %02x ; %d" % (colour + (i,)))
    return "\n".join(lines) + "\n"


def backdrop_pixel(x, y):
    # A dark slate gradient with a faint grid.
    shade = 30 + (y * 40) // 480
    grid = 12 if x % 64 == 0 or y % 64 == 0 else 0
    return (shade + grid, shade + 6 + grid, shade + 14 + grid, 255)


# Terrain tiles of the desert tileset, numbered as the maps use them: flat ground kinds, a road decal, water,
# cliff, spare variants, and tile 17 that the classic water draws with.
TILESET = "tertilesc1hw"
TILE_SIZE = 128


def water_pixel(scale, phase, normal=False, specular=False):
    def f(x, y):
        v = ((x * scale + phase) % 64 + (y * scale * 3 + phase) % 48) % 32
        if normal:
            return (128 + (v - 16) * 2, 128 + (16 - v), 255, 255)
        if specular:
            return (60 + v * 3, 60 + v * 3, 60 + v * 3, 255)
        return (200 + v, 210 + v, 225 + min(v, 30), 255)
    return f


def write_terrain_art(root):
    tex = os.path.join(root, "texpages")
    folder = os.path.join(tex, "%s-%d" % (TILESET, TILE_SIZE))
    os.makedirs(folder, exist_ok=True)
    for number, kind in enumerate(terrain.TILE_KINDS):
        with open(os.path.join(folder, "tile-%02d.png" % number), "wb") as f:
            f.write(png(TILE_SIZE, TILE_SIZE, terrain.tile_pixel(kind, TILE_SIZE)))
    with open(os.path.join(tex, TILESET + ".radar"), "w") as f:
        f.write("".join("%02x%02x%02x" % terrain.radar_colour(kind) for kind in terrain.TILE_KINDS) + "\n")
    with open(os.path.join(tex, "page-25-sky-arizona.png"), "wb") as f:
        f.write(png(terrain.SKY_W, terrain.SKY_H, terrain.sky_pixel))
    for number, name, scale in ((80, "page-80-water-1", 1), (81, "page-81-water-2", 2)):
        with open(os.path.join(tex, name + ".png"), "wb") as f:
            f.write(png(64, 64, water_pixel(scale, number)))
        with open(os.path.join(tex, name + "_nm.png"), "wb") as f:
            f.write(png(64, 64, water_pixel(scale, number, normal=True)))
        with open(os.path.join(tex, name + "_sm.png"), "wb") as f:
            f.write(png(64, 64, water_pixel(scale, number, specular=True)))
    # Ground textures with the height, normal and specular maps the finest terrain quality reads.
    for kind in terrain.GROUNDS:
        for suffix, pixel in zip(("", "_nm", "_sm", "_hm"), terrain.ground_maps(kind)):
            with open(os.path.join(tex, "page-vx-%s%s.png" % (kind, suffix)), "wb") as f:
                f.write(png(terrain.GROUND, terrain.GROUND, pixel))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-game-art.py <data/base folder>")
    root = sys.argv[1]
    for path, make in sorted(MODELS.items()):
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(make().text())
    os.makedirs(os.path.join(root, "texpages"), exist_ok=True)
    albedo, tcmask, specular, normals = page.page_pixels()
    base = page.PAGE[:-4]
    for name, pixel in ((page.PAGE, albedo), (base.replace("-vxmodels", "") + "_tcmask.png", tcmask),
                        (base + "_sm.png", specular), (base + "_nm.png", normals)):
        with open(os.path.join(root, "texpages", name), "wb") as f:
            f.write(png(page.PAGE_SIZE, page.PAGE_SIZE, pixel))
    with open(os.path.join(root, "texpages", fx.FX_PAGE), "wb") as f:
        f.write(png(fx.FX_PAGE_W, fx.FX_PAGE_H, fx.fx_page_pixel()))
    with open(os.path.join(root, "palette.txt"), "w") as f:
        f.write(palette_lines())
    os.makedirs(os.path.join(root, "texpages", "bdrops"), exist_ok=True)
    with open(os.path.join(root, "texpages", "bdrops", "backdrop00.png"), "wb") as f:
        f.write(png(640, 480, backdrop_pixel))
    write_terrain_art(root)
    print("wrote %d models, texpages/%s, %s and %d ground textures" % (len(MODELS), page.PAGE, fx.FX_PAGE,
                                                                          len(terrain.GROUNDS)))


if __name__ == "__main__":
    main()
