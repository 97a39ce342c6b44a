#!/usr/bin/env python3
"""Writes the game's simple models (text model format, version 3), their texture page, the ground
textures, the palette and the backdrop.

Every model is built from boxes, wedges and pyramids, textured from one 256x256 page of flat
colour cells. Run from the repository root: tools/make-game-art.py data/base
"""
import os
import struct
import sys
import zlib

PAGE = "page-90-vxmodels.png"
# The team-colour mask of the page (its name follows from the page number).
TCMASK = "page-90_tcmask.png"
# Cells drawn in the owner's team colour.
TEAM_CELLS = ("olive", "steel")
# Colour cells of the texture page: 8 x 8 cells of 32 pixels.
COLOURS = {
    "steel": (150, 150, 160), "dark": (70, 72, 80), "olive": (104, 120, 70), "sand": (196, 170, 120),
    "rust": (150, 80, 40), "white": (235, 235, 235), "red": (200, 40, 30), "green": (40, 160, 60),
    "blue": (50, 90, 190), "yellow": (230, 200, 40), "black": (20, 20, 20), "brown": (110, 80, 50),
    "oil": (30, 25, 20), "leaf": (50, 110, 40), "grey": (120, 120, 120), "orange": (230, 130, 30),
}
NAMES = list(COLOURS)


def cell_uv(colour):
    i = NAMES.index(colour)
    u = (i % 8) * 32 + 16
    v = (i // 8) * 32 + 16
    return u / 256.0, v / 256.0


class Mesh:
    def __init__(self):
        self.points = []
        self.polys = []
        self.connectors = []

    def point(self, x, y, z):
        p = (int(round(x)), int(round(y)), int(round(z)))
        self.points.append(p)
        return len(self.points) - 1

    def quad(self, a, b, c, d, colour):
        self.tri(a, b, c, colour)
        self.tri(a, c, d, colour)

    def tri(self, a, b, c, colour):
        self.polys.append((a, b, c, colour))

    def box(self, cx, cz, w, d, y0, y1, colour, top=None):
        """An axis-aligned box from height y0 to y1 centred on (cx, cz); faces wound outwards."""
        x0, x1, z0, z1 = cx - w / 2, cx + w / 2, cz - d / 2, cz + d / 2
        p = [self.point(x, y, z) for y in (y0, y1) for z in (z0, z1) for x in (x0, x1)]
        # p index: bit0 x, bit1 z, bit2 y
        self.quad(p[4], p[5], p[7], p[6], top or colour)  # top
        self.quad(p[0], p[2], p[3], p[1], colour)  # bottom
        self.quad(p[0], p[1], p[5], p[4], colour)  # z0 side
        self.quad(p[3], p[2], p[6], p[7], colour)  # z1 side
        self.quad(p[2], p[0], p[4], p[6], colour)  # x0 side
        self.quad(p[1], p[3], p[7], p[5], colour)  # x1 side

    def pyramid(self, cx, cz, w, d, y0, y1, colour):
        x0, x1, z0, z1 = cx - w / 2, cx + w / 2, cz - d / 2, cz + d / 2
        b = [self.point(x0, y0, z0), self.point(x1, y0, z0), self.point(x1, y0, z1), self.point(x0, y0, z1)]
        t = self.point(cx, y1, cz)
        for i in range(4):
            self.tri(b[i], b[(i + 1) % 4], t, colour)
        self.quad(b[0], b[3], b[2], b[1], colour)

    def text(self):
        out = ["PIE 3", "TYPE 10200", "TEXTURE 0 %s 256 256" % PAGE, "LEVELS 1", "LEVEL 1",
               "POINTS %d" % len(self.points)]
        out += ["\t%d %d %d" % p for p in self.points]
        out.append("POLYGONS %d" % len(self.polys))
        for a, b, c, colour in self.polys:
            u, v = cell_uv(colour)
            # Reversed order: the format winds its faces the other way round.
            out.append("\t200 3 %d %d %d %.4f %.4f %.4f %.4f %.4f %.4f" % (c, b, a, u, v, u, v, u, v))
        if self.connectors:
            out.append("CONNECTORS %d" % len(self.connectors))
            out += ["\t%d %d %d" % c for c in self.connectors]
        return "\n".join(out) + "\n"


def building(w, d, h, colour, roof=None, extra=None):
    m = Mesh()
    m.box(0, 0, w * 128 - 16, d * 128 - 16, 0, h, colour, top=roof)
    if extra:
        extra(m)
    return m


def chimney(m):
    m.box(30, 30, 30, 30, 0, 200, "dark")


def dome(m):
    m.pyramid(0, 0, 160, 160, 90, 190, "white")


def pump(m):
    m.box(0, 0, 30, 30, 0, 140, "dark")
    m.box(0, 0, 110, 20, 120, 140, "yellow")


def tower(colour):
    def f():
        m = Mesh()
        m.box(0, 0, 90, 90, 0, 110, colour)
        m.box(0, 0, 50, 50, 110, 150, "dark")
        m.connectors.append((0, 0, 150))
        return m
    return f


def body(w, l, h, colour, slots=1):
    def f():
        m = Mesh()
        m.box(0, 0, w, l, 10, h, colour)
        m.connectors = [(0, 0, h)] * slots
        return m
    return f


def propulsion(kind):
    def f():
        m = Mesh()
        if kind == "wheels":
            for x in (-45, 45):
                for z in (-40, 40):
                    m.box(x, z, 18, 34, 0, 34, "black")
        else:
            for x in (-45, 45):
                m.box(x, 0, 22, 110, 0, 30, "dark")
        return m
    return f


def turret(length, colour):
    def f():
        m = Mesh()
        m.box(0, length / 2, 12, length, -6, 6, colour)
        m.connectors.append((0, length, 0))
        return m
    return f


def mount():
    m = Mesh()
    m.box(0, 0, 40, 40, 0, 20, "grey")
    m.connectors.append((0, 0, 20))
    return m


def small(colour, size=40, shape="box"):
    def f():
        m = Mesh()
        if shape == "box":
            m.box(0, 0, size, size, 0, size, colour)
        else:
            m.pyramid(0, 0, size, size, 0, size, colour)
        return m
    return f


def marker(colour, n):
    def f():
        m = Mesh()
        m.pyramid(0, 0, 40, 40, 60, 0, colour)
        m.box(0, 0, 8 + (n % 8) * 2, 8, 60, 70, "white")
        return m
    return f


MODELS = {
    # Structures: (width, breadth) in tiles as in the structure stats.
    "structs/vxdemolish.pie": lambda: building(1, 1, 20, "red"),
    "structs/vxhq.pie": lambda: building(2, 2, 160, "steel", "blue", chimney),
    "structs/vxfactory.pie": lambda: building(3, 3, 120, "olive", "dark"),
    "structs/vxfactory1.pie": lambda: building(3, 3, 170, "olive", "dark"),
    "structs/vxfactory2.pie": lambda: building(3, 3, 220, "olive", "dark"),
    "structs/vxfacmod.pie": lambda: building(3, 3, 50, "dark"),
    "structs/vxlab.pie": lambda: building(2, 2, 90, "white", "steel", dome),
    "structs/vxlab1.pie": lambda: building(2, 2, 140, "white", "steel", dome),
    "structs/vxlabmod.pie": lambda: building(2, 2, 50, "steel"),
    "structs/vxpower.pie": lambda: building(2, 2, 110, "rust", "dark", chimney),
    "structs/vxpower1.pie": lambda: building(2, 2, 160, "rust", "dark", chimney),
    "structs/vxpowmod.pie": lambda: building(2, 2, 50, "rust"),
    "structs/vxderrick.pie": lambda: building(1, 1, 40, "brown", "dark", pump),
    "structs/vxcybfac.pie": lambda: building(1, 2, 100, "olive", "grey"),
    "structs/vxvtolfac.pie": lambda: building(3, 3, 100, "steel", "grey"),
    "structs/vxuplink.pie": lambda: building(2, 2, 140, "white", "blue", dome),
    "structs/vxlassat.pie": lambda: building(2, 2, 140, "dark", "red", dome),
    "structs/vxwall.pie": lambda: building(1, 1, 100, "grey"),
    "structs/vxtower.pie": tower("grey"),
    "structs/vxscavfac.pie": lambda: building(2, 1, 90, "rust", "brown"),
    "structs/vxscavtower.pie": tower("brown"),
    "structs/vxscavbunker.pie": lambda: building(1, 1, 60, "brown", "rust"),
    # Features.
    "features/vxoilres.pie": small("oil", 60, "pyramid"),
    "features/vxoildrum.pie": small("orange", 30),
    "features/vxboulder.pie": lambda: building(2, 2, 90, "grey"),
    "features/vxtree.pie": small("leaf", 90, "pyramid"),
    "features/vxscraphut.pie": lambda: building(1, 1, 80, "rust", "brown"),
    "features/vxwreck.pie": small("dark", 70),
    # Components.
    "components/bodies/vxbodyscout.pie": body(90, 120, 50, "olive"),
    "components/bodies/vxbodywarden.pie": body(110, 150, 65, "steel"),
    "components/prop/vxwheels.pie": propulsion("wheels"),
    "components/prop/vxtracks.pie": propulsion("tracks"),
    "components/weapons/vxrivet.pie": turret(60, "dark"),
    "components/weapons/vxslug.pie": turret(90, "steel"),
    "components/weapons/vxscrapgun.pie": turret(50, "rust"),
    "components/weapons/vxmount.pie": mount,
    "components/weapons/vxsensor.pie": small("blue", 30),
    "components/weapons/vxbuilder.pie": small("yellow", 40),
    "components/weapons/vxrepair.pie": small("white", 35),
    "components/weapons/vxjammer.pie": small("red", 30),
    # The proximity message arrow.
    "misc/arrow.pie": small("yellow", 50, "pyramid"),
}

# Effects and debris the engine loads by fixed names; simple shapes are enough.
MISC = ["fxsexp", "fxlexp", "fxdust", "fxsmoke", "parthead", "partlegs", "partarm", "partbody", "cybitrkt",
        "cybitlg1", "cybitgun", "cybitbod", "fxatexp", "fxssteam", "fxplasma", "fxblip", "cyshadow", "mitrnshd",
        "fxblood", "fxssmoke", "fxft", "fxpower", "fxmflare", "mirain", "misnow", "fxssplsh", "fxexpdrt",
        "fxlightr", "fxl3dshk", "blipenm", "blipres", "blipart", "miwrek1", "miwrek2", "miwrek3", "miwrek4",
        "miwrek5", "midebr1", "midebr2", "midebr3", "midebr4", "midebr5", "fxflecht"]
for i, name in enumerate(MISC):
    MODELS["misc/%s.pie" % name] = small(NAMES[i % len(NAMES)], 20 + (i % 5) * 8, "box" if i % 2 else "pyramid")
# Delivery point markers, numbered 1 to 32 per kind.
for n in range(1, 33):
    MODELS["misc/minum/minum%d.pie" % n] = marker("green", n)
    MODELS["misc/micnum/micnum%d.pie" % n] = marker("blue", n)
    MODELS["misc/mivnum/mivnum%d.pie" % n] = marker("orange", n)
MODELS["misc/mirnum1.pie"] = marker("red", 1)


def pit(colour, gun_colour, size=1, barrel=70):
    def f():
        m = Mesh()
        m.box(0, 0, size * 128 - 24, size * 128 - 24, 0, 40, colour)
        m.box(0, 0, 50, 50, 40, 70, gun_colour)
        m.connectors.append((0, 0, 70))
        return m
    return f


def carriage(kind):
    def f():
        m = Mesh()
        if kind == "halftracks":
            for x in (-45, 45):
                m.box(x, -25, 22, 60, 0, 30, "dark")
                m.box(x, 40, 18, 30, 0, 30, "black")
        elif kind == "hover":
            m.box(0, 0, 120, 140, 0, 16, "black")
        else:  # lift fans
            for x in (-70, 70):
                m.box(x, 0, 40, 60, 10, 26, "grey")
        return m
    return f


# Weapons, propulsions, bodies and defences of the wider research tree.
MODELS.update({
    "components/weapons/vxmortar.pie": turret(45, "olive"),
    "components/weapons/vxhowitzer.pie": turret(110, "olive"),
    "components/weapons/vxseeker.pie": turret(70, "white"),
    "components/weapons/vxskylance.pie": turret(80, "blue"),
    "components/weapons/vxnexus.pie": turret(60, "green"),
    "components/weapons/vxtorch.pie": turret(50, "orange"),
    "components/weapons/vxbomb.pie": small("dark", 30),
    "components/weapons/vxdart.pie": turret(40, "red"),
    "components/weapons/vxcbsensor.pie": small("orange", 34, "pyramid"),
    "components/prop/vxhalftracks.pie": carriage("halftracks"),
    "components/prop/vxhover.pie": carriage("hover"),
    "components/prop/vxlift.pie": carriage("lift"),
    "components/bodies/vxbodybastion.pie": body(130, 170, 80, "dark"),
    "components/bodies/vxbodystrider.pie": body(95, 130, 55, "sand"),
    "structs/vxsensortower.pie": tower("blue"),
    "structs/vxcbtower.pie": tower("orange"),
    "structs/vxmortarpit.pie": pit("sand", "olive"),
    "structs/vxhowitzerpit.pie": pit("sand", "olive", 2),
    "structs/vxseekerpit.pie": pit("grey", "white"),
    "structs/vxaasite.pie": pit("grey", "blue"),
    "structs/vxhardpoint.pie": tower("steel"),
    "structs/vxvtolpad.pie": lambda: building(1, 1, 12, "dark", "yellow"),
    "structs/vxrepairfac.pie": lambda: building(1, 1, 70, "white", "red"),
})

def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def page_pixel(x, y):
    i = (y // 32) * 8 + x // 32
    r, g, b = COLOURS[NAMES[i]] if i < len(NAMES) else (255, 0, 255)
    return (r, g, b, 255)


GROUNDS = {"sand": (196, 170, 120), "grass": (96, 130, 60), "rock": (120, 114, 104), "mud": (92, 74, 52)}


def tcmask_pixel(x, y):
    # The model shaders read the mask's first channel; the page is opaque.
    i = (y // 32) * 8 + x // 32
    m = 255 if i < len(NAMES) and NAMES[i] in TEAM_CELLS else 0
    return (m, m, m, 255)


def ground_pixel(colour):
    def f(x, y):
        # A little fixed grain so the ground is not a flat colour.
        n = ((x * 73856093) ^ (y * 19349663)) % 23 - 11
        return tuple(max(0, min(255, c + n)) for c in colour) + (255,)
    return f


# The 101 standard colours: interface colours first, then the team colours and greys.
PALETTE = [
    (0, 0, 0, 255), (255, 255, 255, 255), (20, 20, 30, 255), (230, 200, 40, 255), (40, 160, 60, 255),
    (200, 40, 30, 255), (50, 90, 190, 255), (150, 150, 160, 255), (90, 90, 100, 255), (40, 40, 50, 255),
    (0, 0, 0, 128), (255, 255, 255, 128), (230, 130, 30, 255), (120, 200, 230, 255), (180, 60, 180, 255),
    (100, 100, 100, 255), (215, 215, 225, 255), (128, 128, 128, 255), (64, 64, 64, 255), (192, 192, 192, 255),
]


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
# (30), the force rows (31) and the ranks (32).
INTERFACE_COLOURS = {
    14: (48, 52, 66, 255), 20: (28, 34, 48, 255), 29: (205, 85, 55, 255), 30: (95, 170, 85, 255),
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
        elif i < len(PALETTE):
            colour = PALETTE[i]
        else:
            level = 40 + (i * 37) % 200
            colour = ((level * 3) % 256, (level * 5) % 256, (level * 7) % 256, 255)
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
TILES = [("sand", (196, 170, 120)), ("grass", (96, 130, 60)), ("gravel", (150, 140, 120)), ("mud", (92, 74, 52)),
         ("rock", (120, 114, 104)), ("road", (70, 66, 60)), ("water", (40, 80, 130)), ("cliff", (100, 86, 70))]
TILES += [("variant", (170 - 6 * i, 150 - 4 * i, 110 - 3 * i)) for i in range(9)]
TILES += [("water", (40, 80, 130))]


def tile_pixel(kind, colour):
    def f(x, y):
        n = ((x * 73856093) ^ (y * 19349663)) % 17 - 8
        r, g, b = (max(0, min(255, c + n)) for c in colour)
        if kind == "road":
            # A decal: a paved band across the tile, the rest see-through so the ground shows.
            return (r, g, b, 255 if 40 <= y < 88 else 0)
        if kind == "water":
            wave = 12 if (x + 2 * y) % 32 < 4 else 0
            return (r + wave, g + wave, min(255, b + wave), 255)
        if kind == "cliff":
            stripe = 20 if (y // 12) % 2 else 0
            return (r - stripe if r > stripe else 0, g, b, 255)
        return (r, g, b, 255)
    return f


def sky_pixel(x, y):
    # A pale horizon under a deeper blue, with soft bands of cloud.
    t = y / 255.0
    cloud = 30 if ((x // 16 + y // 8) % 7 == 0 and y < 160) else 0
    return (int(90 + 120 * t) + cloud // 2, int(140 + 90 * t) + cloud // 2, min(255, int(200 + 40 * t) + cloud), 255)


def water_pixel(scale, phase, normal=False, specular=False):
    def f(x, y):
        v = ((x * scale + phase) % 64 + (y * scale * 3 + phase) % 48) % 32
        if normal:
            return (128 + (v - 16) * 2, 128 + (16 - v), 255, 255)
        if specular:
            return (60 + v * 3, 60 + v * 3, 60 + v * 3, 255)
        return (200 + v, 210 + v, 225 + min(v, 30), 255)
    return f


# Particle and sprite images the effects and the weather draw with.
SPRITES = {
    "page-vx-fx-smoke.png": lambda x, y: (120, 120, 120, max(0, 255 - 8 * int(((x - 31.5) ** 2 + (y - 31.5) ** 2) ** 0.5))),
    "page-vx-fx-fire.png": lambda x, y: (255, max(0, 220 - 4 * y), 40, max(0, 255 - 8 * int(((x - 31.5) ** 2 + (y - 31.5) ** 2) ** 0.5))),
    "page-vx-fx-spark.png": lambda x, y: (255, 240, 180, 255 if abs(x - 31.5) < 3 or abs(y - 31.5) < 3 else 0),
}


def write_terrain_art(root):
    tex = os.path.join(root, "texpages")
    folder = os.path.join(tex, "%s-%d" % (TILESET, TILE_SIZE))
    os.makedirs(folder, exist_ok=True)
    for number, (kind, colour) in enumerate(TILES):
        with open(os.path.join(folder, "tile-%02d.png" % number), "wb") as f:
            f.write(png(TILE_SIZE, TILE_SIZE, tile_pixel(kind, colour)))
    with open(os.path.join(tex, TILESET + ".radar"), "w") as f:
        f.write("".join("%02x%02x%02x" % colour for _, colour in TILES) + "\n")
    with open(os.path.join(tex, "page-25-sky-arizona.png"), "wb") as f:
        f.write(png(256, 256, sky_pixel))
    for number, name, scale in ((80, "page-80-water-1", 1), (81, "page-81-water-2", 2)):
        with open(os.path.join(tex, name + ".png"), "wb") as f:
            f.write(png(64, 64, water_pixel(scale, number)))
        with open(os.path.join(tex, name + "_nm.png"), "wb") as f:
            f.write(png(64, 64, water_pixel(scale, number, normal=True)))
        with open(os.path.join(tex, name + "_sm.png"), "wb") as f:
            f.write(png(64, 64, water_pixel(scale, number, specular=True)))
    for name, pixel in SPRITES.items():
        with open(os.path.join(tex, name), "wb") as f:
            f.write(png(64, 64, pixel))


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
    with open(os.path.join(root, "texpages", PAGE), "wb") as f:
        f.write(png(256, 256, page_pixel))
    with open(os.path.join(root, "texpages", TCMASK), "wb") as f:
        f.write(png(256, 256, tcmask_pixel))
    with open(os.path.join(root, "palette.txt"), "w") as f:
        f.write(palette_lines())
    os.makedirs(os.path.join(root, "texpages", "bdrops"), exist_ok=True)
    with open(os.path.join(root, "texpages", "bdrops", "backdrop00.png"), "wb") as f:
        f.write(png(640, 480, backdrop_pixel))
    for name, colour in GROUNDS.items():
        with open(os.path.join(root, "texpages", "page-vx-%s.png" % name), "wb") as f:
            f.write(png(64, 64, ground_pixel(colour)))
    write_terrain_art(root)
    print("wrote %d models, texpages/%s and %d ground textures" % (len(MODELS), PAGE, len(GROUNDS)))


if __name__ == "__main__":
    main()
