"""The model texture page: 8 x 8 material cells of 64 pixels, each painted with its own detail (panel lines,
rivets, treads, windows, stripes), and beside it the team-colour mask, the specular map and the normal map
that the model shaders read from the same coordinates."""
import math

PAGE = "page-90-vxmodels.png"
PAGE_SIZE = 512
CELL = 64
# Texture corners stay this many pixels inside their cell, so neighbouring cells do not bleed in.
INSET = 3


def _hash(x, y, seed):
    n = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xffffffff
    n = ((n ^ (n >> 13)) * 1274126177) & 0xffffffff
    return ((n ^ (n >> 16)) & 0xffff) / 65535.0


def tiled_noise(x, y, period, seed):
    """Smooth value noise in 0..1 on a lattice of unit cells that repeats every `period` cells."""
    x0, y0 = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - x0, y - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def h(i, j):
        return _hash(i % period, j % period, seed)
    a = h(x0, y0) + (h(x0 + 1, y0) - h(x0, y0)) * fx
    b = h(x0, y0 + 1) + (h(x0 + 1, y0 + 1) - h(x0, y0 + 1)) * fx
    return a + (b - a) * fy


def noise(x, y, scale, seed=1):
    """Smooth value noise in 0..1 with features `scale` pixels apart, repeating every cell of the page."""
    return tiled_noise(x / scale, y / scale, max(1, int(CELL / scale)), seed)


def grain(x, y, seed=1, amount=12):
    return (noise(x, y, 8, seed) * 0.6 + noise(x, y, 2, seed + 7) * 0.4 - 0.5) * 2 * amount


def shade(rgb, d):
    return tuple(max(0, min(255, int(c + d))) for c in rgb)


# Each painter gives (r, g, b), team mask 0..255, shine 0..255 and height 0..1 for a pixel of its cell.
def panels(base, team, shine, seed, w=32, h=32, rivets=True):
    def paint(x, y):
        d = grain(x, y, seed, 10) + (32 - y) * 0.35
        height = 0.5
        edge = x % w in (0, w - 1) or y % h in (0, h - 1)
        if edge:
            d -= 55
            height = 0.0
        elif rivets and (x % w in (4, w - 5)) and (y % h in (4, h - 5)):
            d += 45
            height = 1.0
        return shade(base, d), (0 if edge else team), shine, height
    return paint


def plates(base, team, shine, seed):
    def paint(x, y):
        d = grain(x, y, seed, 8)
        seam = (x + y) % 32 in (0, 1) or (x - y) % 48 == 0
        if seam:
            d -= 50
        d += 18 if (x + y) % 32 in (2, 3) else 0
        return shade(base, d), (0 if seam else team), shine, 0.0 if seam else 0.5
    return paint


def stripe(base, seed):
    def paint(x, y):
        band = 22 <= y < 42
        d = grain(x, y, seed, 8) + (-40 if y in (21, 42) else 0)
        colour = (225, 225, 220) if band else base
        return shade(colour, d), (255 if band else 0), 110, 0.5
    return paint


def brushed(base, shine, seed):
    def paint(x, y):
        d = (noise(x, y * 8, 2, seed) - 0.5) * 30 + grain(x, y, seed + 3, 4)
        return shade(base, d), 0, shine, 0.5
    return paint


def treads(x, y):
    link = y % 8
    d = grain(x, y, 5, 6)
    if link in (0, 1):
        return shade((95, 92, 88), d), 0, 150, 1.0
    if x < 6 or x > 57:
        return shade((60, 58, 56), d), 0, 80, 0.7
    return shade((34, 33, 32), d), 0, 40, 0.3


def tyre(x, y):
    chevron = (y + abs(x - 32) // 2) % 12 < 5
    d = grain(x, y, 9, 5)
    return shade((30, 30, 30) if chevron else (48, 48, 46), d), 0, 30, 0.8 if chevron else 0.3


def hub(x, y):
    r = math.hypot(x - 31.5, y - 31.5)
    a = math.atan2(y - 31.5, x - 31.5)
    if r > 29:
        return (25, 25, 25), 0, 20, 0.4
    if r > 20:
        return shade((40, 40, 40), grain(x, y, 2, 4)), 0, 30, 0.6
    bolt = r > 10 and r < 14 and (a * 6 / math.pi) % 2 < 0.5
    return shade((150, 150, 155) if not bolt else (210, 210, 200), -r), 0, 170, 1.0 if bolt else 0.7


def blocks(base, seed, bw=32, bh=16):
    def paint(x, y):
        row = y // bh
        bx = (x + (bw // 2 if row % 2 else 0)) % bw
        mortar = bx == 0 or y % bh == 0
        d = grain(x, y, seed, 14) + (noise(x, y, 16, seed + 2) - 0.5) * 30
        return shade(base, d - (45 if mortar else 0)), 0, 15, 0.1 if mortar else 0.5
    return paint


def corrugated(base, seed):
    def paint(x, y):
        ridge = math.sin(x * math.pi / 4)
        return shade(base, ridge * 22 + grain(x, y, seed, 6)), 0, 90, 0.5 + ridge * 0.4
    return paint


def windows(x, y):
    frame = x % 16 in (0, 1) or y % 16 in (0, 1)
    if frame:
        return (70, 72, 78), 0, 60, 0.8
    lit = _hash(x // 16, y // 16, 4) > 0.55
    if lit:
        return shade((250, 215, 120), -((y % 16) * 3)), 0, 200, 0.3
    return shade((30, 45, 70), (16 - y % 16) * 3), 0, 240, 0.3


def hazard(x, y):
    on = ((x + y) // 10) % 2 == 0
    return shade((235, 190, 30) if on else (30, 30, 30), grain(x, y, 3, 6)), 0, 60, 0.5


def vent(x, y):
    slat = y % 6
    d = grain(x, y, 6, 5)
    if slat < 2:
        return shade((20, 20, 22), d), 0, 20, 0.1
    return shade((110, 112, 118), d + slat * 6), 0, 120, 0.5 + slat * 0.1


def rust(x, y):
    n = noise(x, y, 12, 11)
    base = (150, 82, 42) if n > 0.45 else (110, 70, 50)
    return shade(base, grain(x, y, 12, 18)), 0, 25, 0.4 + n * 0.2


def planks(x, y):
    seam = x % 16 == 0
    d = (noise(x, y * 6, 4, 13) - 0.5) * 40
    return shade((128, 92, 58), d - (50 if seam else 0)), 0, 10, 0.1 if seam else 0.5


def foliage(x, y):
    n = noise(x, y, 6, 17) * 0.7 + noise(x, y, 2, 19) * 0.3
    return shade((46, 96, 38), (n - 0.5) * 90), 0, 30, n


def bark(x, y):
    d = (noise(x * 6, y, 4, 23) - 0.5) * 60
    return shade((92, 66, 44), d), 0, 5, 0.5 + d / 200


def rock(x, y):
    n = noise(x, y, 10, 29) * 0.6 + noise(x, y, 3, 31) * 0.4
    crack = abs(noise(x, y, 20, 37) - 0.5) < 0.02
    return shade((132, 124, 112), (n - 0.5) * 70 - (60 if crack else 0)), 0, 20, n


def oil(x, y):
    sheen = math.sin((x + y * 0.5) / 5.0 + noise(x, y, 10, 41) * 6) * 25
    return shade((22, 20, 18), sheen * 0.5), 0, 255, 0.5


def drum(x, y):
    rib = y % 21 in (0, 1)
    label = 20 <= x < 44 and 24 <= y < 40
    if label:
        tri = abs(x - 32) < (y - 24) * 0.6 and y < 38
        return ((30, 30, 30) if tri else (235, 200, 40)), 0, 60, 0.5
    return shade((180, 60, 30), grain(x, y, 43, 10) - (40 if rib else 0)), 0, 120, 1.0 if rib else 0.5


def glow(rgb):
    def paint(x, y):
        r = math.hypot(x - 31.5, y - 31.5) / 32
        return shade(rgb, -r * 60), 0, 255, 0.5
    return paint


def solar(x, y):
    frame = x % 16 in (0, 15) or y % 16 in (0, 15)
    if frame:
        return (180, 180, 185), 0, 90, 0.8
    return shade((40, 70, 140), (x % 16 - y % 16) * 3), 0, 230, 0.4


def smooth(base, shine, seed):
    def paint(x, y):
        return shade(base, (32 - y) * 0.5 + grain(x, y, seed, 4)), 0, shine, 0.5
    return paint


def banded(base, band, seed, every=16):
    def paint(x, y):
        on = y % every < 3
        return shade(band if on else base, grain(x, y, seed, 6)), 0, 130, 0.8 if on else 0.5
    return paint


def canvas(x, y):
    weave = ((x // 2) + (y // 2)) % 2
    return shade((118, 112, 72), weave * 10 + grain(x, y, 47, 10)), 0, 5, 0.5


def fan(x, y):
    """A fan seen into its duct: a dark ring, three broad pale blades round a hub."""
    dx, dy = x - 31.5, y - 31.5
    r = math.hypot(dx, dy)
    if r > 28:
        return shade((70, 72, 78), grain(x, y, 89, 6)), 0, 150, 0.8
    if r < 6:
        return (170, 170, 176), 0, 200, 1.0
    a = math.degrees(math.atan2(dy, dx)) + r * 1.5
    blade = (a % 120) < 38
    if blade:
        return shade((176, 178, 184), -r * 1.2), 0, 170, 0.7
    return shade((22, 22, 26), grain(x, y, 97, 4)), 0, 20, 0.1


def skirt(x, y):
    """A hover skirt's top, laid along its length: dark rubber with a band of team colour in the middle."""
    if 24 <= y < 40:
        return shade((220, 220, 215), grain(x, y, 101, 6)), 255, 90, 0.6
    return rubber(y, x)


def rubber(x, y):
    fold = y % 10 < 2
    return shade((44, 44, 46), grain(x, y, 103, 6) - (16 if fold else 0)), 0, 35, 0.3 if fold else 0.5


def dish(x, y):
    r = math.hypot(x - 31.5, y - 31.5)
    return shade((215, 218, 222), -(r % 8) * 4), 0, 160, 0.5


def scorched(x, y):
    n = noise(x, y, 8, 53)
    ember = n > 0.78
    return (shade((120, 50, 20), n * 40) if ember else shade((40, 34, 30), (n - 0.5) * 50)), 0, 10, n


def lens(x, y):
    r = math.hypot(x - 31.5, y - 31.5)
    if r < 12:
        return (255, 230, 230) if r < 4 else (220, 30, 30), 0, 255, 1.0
    return shade((50, 50, 56), grain(x, y, 59, 6)), 0, 120, 0.5


def missile(x, y):
    if y < 14:
        return shade((200, 40, 30), grain(x, y, 61, 6)), 0, 120, 0.5
    return shade((225, 225, 220), grain(x, y, 61, 6) - (30 if y % 20 == 0 else 0)), 0, 140, 0.5


def hatch(x, y):
    r = math.hypot(x - 31.5, y - 31.5)
    ring = 17 < r < 21
    return shade((120, 122, 128), grain(x, y, 67, 8) - (50 if ring else 0)), 0, 110, 0.2 if ring else 0.5


def grating(x, y):
    hole = x % 6 > 1 and y % 6 > 1
    return ((25, 25, 25) if hole else shade((130, 130, 135), grain(x, y, 71, 6))), 0, 120, 0.2 if hole else 0.7


def pad(x, y):
    r = math.hypot(x - 31.5, y - 31.5)
    ring = 22 < r < 27
    h = (abs(x - 24) < 3 or abs(x - 39) < 3) and abs(y - 31.5) < 12 or (abs(y - 31.5) < 2.5 and 24 <= x <= 39)
    if ring or h:
        return (235, 200, 40), 0, 60, 0.5
    return shade((60, 62, 66), grain(x, y, 73, 8)), 0, 60, 0.5


def brick(x, y):
    return blocks((150, 78, 58), 79, 16, 8)(x, y)


def sand(x, y):
    return shade((196, 170, 120), grain(x, y, 83, 14)), 0, 5, 0.5


CELLS = [
    ("hull", panels((206, 206, 200), 255, 110, 1)),
    ("armour", plates((200, 200, 196), 255, 90, 2)),
    ("stripe", stripe((140, 142, 148), 3)),
    ("steel", brushed((150, 152, 158), 150, 4)),
    ("gunmetal", brushed((66, 68, 74), 170, 5)),
    ("tread", treads),
    ("tyre", tyre),
    ("hub", hub),
    ("concrete", blocks((172, 166, 152), 6)),
    ("darkconcrete", blocks((112, 108, 100), 7)),
    ("roof", corrugated((138, 144, 150), 8)),
    ("window", windows),
    ("hazard", hazard),
    ("vent", vent),
    ("rust", rust),
    ("plank", planks),
    ("leaf", foliage),
    ("bark", bark),
    ("rock", rock),
    ("oil", oil),
    ("drum", drum),
    ("redlight", glow((255, 60, 40))),
    ("greenlight", glow((80, 255, 110))),
    ("whitelight", glow((255, 245, 210))),
    ("solar", solar),
    # A pale blue-grey, not white: in full sun a white dome with a strong shine drew as one featureless glare.
    ("dome", smooth((188, 198, 212), 70, 9)),
    ("pipe", banded((140, 140, 146), (90, 90, 96), 10)),
    ("canvas", canvas),
    ("sand", sand),
    ("barrel", banded((58, 60, 66), (100, 102, 108), 11, 21)),
    ("dish", dish),
    ("copper", brushed((190, 112, 60), 200, 12)),
    ("glass", smooth((120, 170, 200), 230, 13)),
    ("scorched", scorched),
    ("lens", lens),
    ("scavpaint", panels((160, 120, 70), 0, 30, 14, 21, 16, rivets=False)),
    ("missile", missile),
    ("olive", panels((108, 118, 74), 0, 60, 15, 16, 32)),
    ("nexus", glow((90, 255, 160))),
    ("fueltank", banded((200, 110, 40), (120, 60, 20), 16)),
    ("hatch", hatch),
    ("grating", grating),
    ("pad", pad),
    ("brick", brick),
    ("black", smooth((26, 26, 28), 40, 17)),
    ("white", smooth((236, 236, 236), 80, 18)),
    ("yellow", smooth((230, 196, 40), 80, 19)),
    ("blue", smooth((60, 100, 200), 120, 20)),
    ("red", smooth((196, 44, 34), 100, 21)),
    ("orange", smooth((232, 128, 32), 90, 22)),
    ("green", smooth((50, 150, 70), 90, 23)),
    ("dark", smooth((52, 54, 60), 90, 24)),
    ("fan", fan),
    ("skirt", skirt),
    ("rubber", rubber),
]
NAMES = [name for name, _ in CELLS]
assert len(CELLS) <= 64


def cell_rect(material):
    """The texture-space rectangle (u0, v0, u1, v1) of a material's cell, inside its inset."""
    i = NAMES.index(material)
    x, y = (i % 8) * CELL, (i // 8) * CELL
    return ((x + INSET) / PAGE_SIZE, (y + INSET) / PAGE_SIZE, (x + CELL - INSET) / PAGE_SIZE,
            (y + CELL - INSET) / PAGE_SIZE)


def paint_page():
    """Four pictures of the page: colour, team mask, shine and height, as rows of per-pixel values."""
    colour, mask, shine, height = ({} for _ in range(4))
    for i, (_, painter) in enumerate(CELLS):
        ox, oy = (i % 8) * CELL, (i // 8) * CELL
        for y in range(CELL):
            for x in range(CELL):
                rgb, m, s, h = painter(x, y)
                colour[(ox + x, oy + y)], mask[(ox + x, oy + y)] = rgb, m
                shine[(ox + x, oy + y)], height[(ox + x, oy + y)] = s, h
    return colour, mask, shine, height


def page_pixels():
    colour, mask, shine, height = paint_page()
    missing = (60, 60, 64)

    def albedo(x, y):
        return colour.get((x, y), missing) + (255,)

    def tcmask(x, y):
        # The renderer takes a team-colour mask from the picture's alpha.
        m = mask.get((x, y), 0)
        return (m, m, m, m)

    def specular(x, y):
        s = shine.get((x, y), 0)
        return (s, s, s, 255)

    def normals(x, y):
        # The model shaders add the map's value, centred on mid-grey, to the surface normal.
        h = height.get((x, y), 0.5)
        dx = height.get((x + 1, y), h) - height.get((x - 1, y), h)
        dy = height.get((x, y + 1), h) - height.get((x, y - 1), h)
        return (max(0, min(255, int(128 - dx * 60))), max(0, min(255, int(128 - dy * 60))), 128, 255)
    return albedo, tcmask, specular, normals
