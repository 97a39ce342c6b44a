"""Ground, tiles and sky. Ground textures tile seamlessly and come with height, normal and specular maps for
the finest terrain quality; classic tiles are the same grounds cut to tile size with their own edges; the sky
holds clouds over a hazy ring of distant hills, and the land beyond the map's edge (its alpha and last rows)."""
import math

from .page import _hash, tiled_noise as tnoise

GROUND = 256


def fbm(x, y, size, seed, octaves=4, base=8):
    """Layered noise over a square of `size` pixels that tiles; `base` cells across at the coarsest."""
    total, amp, norm = 0.0, 1.0, 0.0
    cells = base
    for o in range(octaves):
        total += amp * tnoise(x * cells / size, y * cells / size, cells, seed + o * 31)
        norm += amp
        amp *= 0.5
        cells *= 2
    return total / norm


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# Each ground gives colour and height (0..1) at a pixel of its tile of GROUND pixels.
def sand(x, y, s=GROUND):
    n = fbm(x, y, s, 101)
    ripple = math.sin((y + 12 * fbm(x, y, s, 103, 2, 4)) * 2 * math.pi * 10 / s) * 0.5 + 0.5
    pebble = _hash(x // 3, y // 3, 105) > 0.985
    h = 0.35 + 0.35 * ripple * 0.6 + n * 0.3
    col = mix((176, 150, 104), (214, 188, 138), n * 0.8 + ripple * 0.25)
    if pebble:
        col, h = (118, 104, 88), 0.9
    return col, h


def grass(x, y, s=GROUND):
    n = fbm(x, y, s, 111)
    blades = fbm(x, y, s, 113, 2, 64)
    soil = fbm(x, y, s, 117, 3, 6) > 0.62
    if soil:
        return mix((104, 84, 60), (128, 104, 74), n), 0.3 + n * 0.2
    return mix((62, 96, 40), (116, 146, 62), n * 0.7 + blades * 0.5), 0.4 + blades * 0.4


def rock(x, y, s=GROUND):
    n = fbm(x, y, s, 121, 5, 6)
    cracks = abs(fbm(x, y, s, 123, 3, 8) - 0.5)
    strata = math.sin(y * 2 * math.pi * 6 / s + n * 4) * 0.5 + 0.5
    col = mix((112, 104, 94), (164, 152, 136), n * 0.7 + strata * 0.3)
    h = 0.3 + n * 0.6
    if cracks < 0.012:
        col, h = mix(col, (60, 54, 48), 0.7), 0.05
    return col, h


def mud(x, y, s=GROUND):
    n = fbm(x, y, s, 131)
    puddle = fbm(x, y, s, 133, 3, 4) > 0.66
    tracks = (x % (s // 4)) in (10, 11, 12, 30, 31, 32) and fbm(x, y, s, 137, 2, 2) > 0.5
    if puddle:
        return mix((56, 48, 40), (76, 70, 62), n), 0.1
    col = mix((84, 66, 46), (118, 94, 66), n)
    if tracks:
        col = mix(col, (60, 48, 36), 0.6)
    return col, 0.3 + n * 0.4 - (0.15 if tracks else 0)


GROUNDS = {"sand": sand, "grass": grass, "rock": rock, "mud": mud}


def ground_maps(kind):
    """Colour, normal, specular and height pictures of a ground."""
    f = GROUNDS[kind]
    cache = {}

    def sample(x, y):
        key = (x % GROUND, y % GROUND)
        if key not in cache:
            cache[key] = f(*key)
        return cache[key]

    def colour(x, y):
        c, _ = sample(x, y)
        return tuple(int(v) for v in c) + (255,)

    def normal(x, y):
        dx = sample(x + 1, y)[1] - sample(x - 1, y)[1]
        dy = sample(x, y + 1)[1] - sample(x, y - 1)[1]
        nx, ny, nz = -dx * 3, -dy * 3, 1.0
        length = math.sqrt(nx * nx + ny * ny + nz * nz)
        return (int(128 + 127 * nx / length), int(128 + 127 * ny / length), int(128 + 127 * nz / length), 255)

    def specular(x, y):
        c, h = sample(x, y)
        wet = 90 if kind == "mud" and h < 0.15 else 0
        v = int(20 + wet + (30 if kind == "rock" else 0) * h)
        return (v, v, v, 255)

    def height(x, y):
        v = int(255 * max(0.0, min(1.0, sample(x, y)[1])))
        return (v, v, v, 255)
    return colour, normal, specular, height


# Classic tiles, numbered as the maps use them.
def tile_pixel(kind, size):
    scale = GROUND / size

    def ground(name):
        f = GROUNDS[name]
        return lambda x, y: f(int(x * scale), int(y * scale))

    def pixel(x, y):
        if kind in GROUNDS:
            c, _ = ground(kind)(x, y)
            return tuple(int(v) for v in c) + (255,)
        if kind == "gravel":
            c, _ = rock(int(x * scale * 2) % GROUND, int(y * scale * 2) % GROUND)
            c = mix(c, (170, 158, 136), 0.35)
            return tuple(int(v) for v in c) + (255,)
        if kind == "road":
            # A decal of packed gravel over the whole tile, with no direction of its own: the maps lay roads
            # as staircases of unturned tiles, along which a band across each tile would break into dashes.
            c, _ = rock(x * 2 % GROUND, y * 2 % GROUND)
            c = mix(c, (92, 86, 76), 0.55)
            if _hash(x // 3, y // 3, 141) > 0.93:
                c = mix(c, (150, 142, 128), 0.6)
            elif _hash(x // 2, y // 2, 143) > 0.95:
                c = mix(c, (48, 44, 40), 0.6)
            return tuple(int(v) for v in c) + (235,)
        if kind == "water":
            wave = math.sin((x + 2 * y) * 2 * math.pi / 32) * 8
            return (int(40 + wave), int(84 + wave), int(130 + wave), 255)
        if kind == "cliff":
            # Rock faces in lit strata, lighter at the top edges.
            c, _ = rock(int(x * scale) % GROUND, int(y * scale * 0.5) % GROUND)
            band = math.sin(y * 2 * math.pi * 5 / size) * 10
            return tuple(int(max(0, min(255, v * 0.95 + band))) for v in c) + (255,)
        # Variants: sand shading toward rock and mud.
        i = int(kind[7:])
        c1, _ = sand(int(x * scale), int(y * scale))
        c2, _ = (rock if i % 2 else mud)(int(x * scale), int(y * scale))
        c = mix(c1, c2, 0.15 + 0.08 * i)
        return tuple(int(v) for v in c) + (255,)
    return pixel


TILE_KINDS = (["sand", "grass", "gravel", "mud", "rock", "road", "water", "cliff"] +
              ["variant%d" % i for i in range(9)] + ["water"])
RADAR = {"sand": (196, 170, 120), "grass": (96, 130, 60), "gravel": (150, 140, 120), "mud": (92, 74, 52),
         "rock": (120, 114, 104), "road": (70, 66, 60), "water": (40, 80, 130), "cliff": (100, 86, 70)}


def radar_colour(kind):
    if kind in RADAR:
        return RADAR[kind]
    i = int(kind[7:])
    return (170 - 6 * i, 150 - 4 * i, 110 - 3 * i)


SKY_W, SKY_H = 512, 256


# The land beyond the map's edge, drawn by the sky program from two things the sky picture carries besides the
# sky: its alpha is a map of that land (fields, scrub, sand and rock, tiling both ways), and its last rows, which
# the sky box shows under the horizon band, are the colours of that land side by side, from the alpha's 0 at the
# left to its 255 at the right. The sky itself is opaque whatever the alpha says.
FAR_LAND = ((0.0, (164, 150, 112)), (0.18, (128, 124, 80)), (0.36, (96, 112, 60)), (0.52, (76, 94, 50)),
            (0.66, (104, 90, 66)), (0.82, (118, 112, 102)), (1.0, (140, 134, 124)))


def far_land_colour(t):
    for (t0, c0), (t1, c1) in zip(FAR_LAND, FAR_LAND[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0))
    return FAR_LAND[-1][1]


def far_land_map(x, y):
    """0..255: broad stretches of land with smaller fields in them; square on a 512-pixel grid though the picture
    is half as tall, so its rows step twice as far."""
    broad = fbm(x, y * 2, SKY_W, 221, 4, 2)
    fields = tnoise(x * 32 / SKY_W, y * 64 / SKY_W, 32, 223)
    v = broad * 0.85 + fields * 0.2 - 0.05
    return int(255 * max(0.0, min(1.0, (v - 0.22) / 0.56)))


def sky_pixel(x, y):
    """Rows 0 to 85 % are the sky above, 85 % to 97 % the horizon band, the last rows the colours of the land
    beyond the map's edge (see FAR_LAND)."""
    v = y / (SKY_H - 1)
    land = far_land_map(x, y)
    if v >= 0.97:
        return tuple(int(c) for c in far_land_colour(x / (SKY_W - 1))) + (land,)
    ground = far_land_colour(0.0)
    if v >= 0.85:
        # Distant hills in haze, their ridge line wandering round the horizon; the ground below them.
        t = (v - 0.85) / 0.12
        ridge = 0.45 + 0.35 * tnoise(x * 8 / SKY_W, 0.5, 8, 201) + 0.15 * tnoise(x * 32 / SKY_W, 0.5, 32, 203)
        haze = (196, 206, 214)
        if t < 1 - ridge:
            return tuple(int(c) for c in mix(haze, (226, 228, 226), t)) + (land,)
        depth = (t - (1 - ridge)) / max(ridge, 0.01)
        hill = mix((150, 150, 156), ground, depth)
        return tuple(int(c) for c in hill) + (land,)
    # Sky: deep blue overhead to a pale horizon, with soft clouds that wrap round.
    t = v / 0.85
    sky = mix((70, 118, 186), (196, 214, 230), t ** 1.5)
    cloud = fbm(x, y * 2, SKY_W, 211, 4, 4)
    c = max(0.0, (cloud - 0.55) * 2.5) * (1 - t * 0.6)
    return tuple(int(v) for v in mix(sky, (246, 246, 250), c)) + (land,)
