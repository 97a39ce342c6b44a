"""Effect art: one sprite page of animation strips (explosions, fire, smoke, dust, flashes, sparks) and the
models the effects, projectiles and muzzle flashes draw with it. Effect models are camera-facing squares (or
crossed squares where the drawing does not turn them) whose texture frames run through a strip."""
import math

from .mesh import Model
from .page import _hash, noise

FX_PAGE = "page-91-vxfx.png"
# Eight frames of 64 pixels a row; twelve rows, the last four for what a unit throws up and turns while it moves.
FX_PAGE_W, FX_PAGE_H = 512, 768
FX_PAGE_SIZE = (FX_PAGE_W, FX_PAGE_H)
FRAME = 64
FRAMES = 8
# Strip name -> row, milliseconds per frame; for the beacon the time of its whole loop, since a building's lamps
# take the frame of the loop from the model's interval.
STRIPS = {"explosion": (0, 60), "fireball": (1, 70), "smoke": (2, 120), "dust": (3, 90), "fire": (4, 80),
          "flash": (5, 20), "spark": (6, 50), "beacon": (7, 1200), "spokes": (8, 90),
          "kickup": (9, 90), "treadmove": (10, 90), "rotor": (11, 90)}


ADDITIVE = ("explosion", "fireball", "fire", "flash", "spark", "spokes", "treadmove", "rotor")


def fx_rect(strip):
    """(u0, v0, frame width, frame height, frames, interval, frames per row) of a strip's first frame; the
    frame size is also the step from one frame to the next."""
    row, interval = STRIPS[strip]
    fw, fh = FRAME / FX_PAGE_W, FRAME / FX_PAGE_H
    return (0.0, row * fh, fw, fh, FRAMES, interval, FRAMES)


def frame_uvs(r):
    """The corners of a strip's first frame, half a pixel inside it."""
    u0, v0, fw, fh = r[:4]
    eu, ev = 0.5 / FX_PAGE_W, 0.5 / FX_PAGE_H
    return [(u0 + eu, v0 + fh - ev), (u0 + fw - eu, v0 + fh - ev), (u0 + fw - eu, v0 + ev), (u0 + eu, v0 + ev)]


def _clamp(v):
    return max(0, min(255, int(v)))


def _radial(x, y, frame, seed):
    dx, dy = x - 31.5, y - 31.5
    r = math.hypot(dx, dy) / 32
    a = math.atan2(dy, dx)
    ragged = 0.85 + 0.3 * noise(32 + math.cos(a) * 12 + frame * 7, 32 + math.sin(a) * 12, 6, seed)
    return r / ragged, noise(x + frame * 11, y + frame * 5, 5, seed + frame)


def sprite(strip, frame, x, y):
    t = frame / (FRAMES - 1)
    if strip in ("explosion", "fireball"):
        # A hot core that swells, cools from white through orange to dark red and breaks up.
        r, n = _radial(x, y, frame, 3 if strip == "explosion" else 5)
        size = 0.35 + 0.65 * math.sqrt(t) if strip == "explosion" else 0.45 + 0.55 * t
        if r > size:
            return (0, 0, 0, 0)
        heat = (1 - r / size) * (1 - 0.75 * t) + n * 0.25
        col = (255 * min(1, heat * 2.2), 235 * min(1, heat * 1.5) * (1 - 0.5 * t), 120 * max(0, heat - 0.55) * 2)
        fade = (1 - t) ** 0.7
        return tuple(_clamp(c * fade) for c in col) + (_clamp(255 * fade * min(1, heat * 3)),)
    if strip == "kickup":
        # The dust a moving unit throws up, which the drawing adds over the ground: a dim puff, so that it
        # lightens the ground as dust does instead of glinting.
        r, g, b, a = sprite("dust", frame, x, y)
        return (r * 2 // 5, g * 2 // 5, b * 2 // 5, a)
    if strip in ("smoke", "dust"):
        # A full puff that churns from frame to frame: the drawing grows and fades smoke and dust over their
        # lives and loops these frames, so a puff that grew and faded by itself would pulse and stay faint.
        r, n = _radial(x, y, frame, 7 if strip == "smoke" else 9)
        size = 0.9
        if r > size:
            return (0, 0, 0, 0)
        body = min(1.0, (1 - r / size) * 1.6) * (0.65 + 0.35 * n)
        base = (112, 110, 108) if strip == "smoke" else (176, 146, 104)
        return tuple(_clamp(c * (0.75 + 0.35 * n)) for c in base) + (_clamp(245 * body),)
    if strip == "fire":
        # Tongues of flame rising: brighter at the foot, flickering along the height.
        dx, h = (x - 31.5) / 32, (63 - y) / 63
        wobble = noise(x + frame * 3, y + frame * 9, 6, 11) - 0.5
        width = (1 - h) * 0.8 + wobble * 0.3
        if abs(dx) > width or h > 0.95:
            return (0, 0, 0, 0)
        heat = (1 - abs(dx) / max(width, 0.05)) * (1 - h * 0.8)
        return (_clamp(255 * min(1, heat * 2)), _clamp(200 * heat), _clamp(60 * heat), _clamp(255 * heat))
    if strip == "flash":
        # A star-shaped muzzle flash that opens and dies.
        dx, dy = x - 31.5, y - 31.5
        r = math.hypot(dx, dy) / 32
        a = math.atan2(dy, dx)
        spikes = 0.55 + 0.45 * abs(math.cos(a * 3 + frame))
        size = (0.5 + 0.5 * math.sin(math.pi * min(1, (frame + 1) / 4))) * spikes * (1 - t * 0.6)
        if r > size:
            return (0, 0, 0, 0)
        heat = 1 - r / size
        return (255, _clamp(220 * heat + 35), _clamp(150 * heat * heat), _clamp(255 * heat))
    if strip == "spark":
        # Electric sparks: thin bright streaks that jump about.
        dx, dy = x - 31.5, y - 31.5
        best = 0
        for k in range(5):
            a = _hash(k, frame, 13) * math.tau
            d = abs(dx * math.sin(a) - dy * math.cos(a))
            along = dx * math.cos(a) + dy * math.sin(a)
            if 0 < along < 10 + 20 * _hash(k, frame, 17):
                best = max(best, 1 - d / 2.5)
        glow = max(0.0, 1 - math.hypot(dx, dy) / 14)
        v = max(best, glow * 0.8)
        return (_clamp(180 * v + 60 * glow), _clamp(230 * v), 255 if v > 0 else 0, _clamp(255 * v))
    if strip == "spokes":
        # A wheel's face turning: four spokes and a dashed rim, an eighth of a quarter turn further each frame
        # (the four spokes repeat every quarter turn), light grey that the drawing adds over the dark tyre.
        dx, dy = x - 31.5, y - 31.5
        r = math.hypot(dx, dy)
        if r > 30:
            return (0, 0, 0, 0)
        a = math.degrees(math.atan2(dy, dx)) - frame * 90 / FRAMES
        v = 0.0
        if r < 6:
            v = 0.8
        elif r < 24:
            off = min((a - k * 90) % 360 for k in range(4))
            off = min(off, 360 - off)
            v = max(0.0, 1 - r * math.radians(off) / 3.0)
        elif a % 45 < 22.5:
            v = 0.9
        return (170, 170, 165, _clamp(255 * v))
    if strip == "treadmove":
        # A track's links running: a light bar every eight pixels, two pixels further each frame, so that over
        # the eight frames the bars move on by two links; added over the dark tread.
        if x < 5 or x > 58:
            return (0, 0, 0, 0)
        return (120, 118, 112, 255) if (y + 2 * frame) % 8 in (0, 1) else (0, 0, 0, 0)
    if strip == "rotor":
        # Fan blades turning: three pale blades blurred along their turn, an eighth of a turn further each
        # frame, one whole turn over the eight frames.
        dx, dy = x - 31.5, y - 31.5
        r = math.hypot(dx, dy)
        if r > 29 or r < 5:
            return (0, 0, 0, 0)
        a = (math.degrees(math.atan2(dy, dx)) - frame * 360 / FRAMES) % 120
        v = max(0.0, 1 - abs(a - 20) / 22)
        return (150, 152, 150, _clamp(200 * v))
    # Beacon: a building's signal lamp, which is drawn as a solid model (not added to what lies behind): a red
    # lens in a dark rim, lit for two frames of eight, dull for the others.
    r = max(abs(x - 31.5), abs(y - 31.5)) / 32
    if r > 0.8:
        return (58, 58, 62, 255)
    glow = math.hypot(x - 31.5, y - 31.5) / 26
    if frame < 2:
        return (255, _clamp(230 - 170 * glow), _clamp(190 - 150 * glow), 255)
    return (_clamp(110 - 30 * glow), 26, 22, 255)


def fx_page_pixel():
    rows = {row: strip for strip, (row, _) in STRIPS.items()}

    def pixel(x, y):
        strip = rows.get(y // FRAME)
        if strip is None:
            return (0, 0, 0, 0)
        r, g, b, a = sprite(strip, x // FRAME, x % FRAME, y % FRAME)
        if strip in ADDITIVE:
            # Drawn added to what lies behind: the colour carries the coverage, black adds nothing.
            return (r * a // 255, g * a // 255, b * a // 255, a)
        return (r, g, b, a)
    return pixel


def _fx_model(flags=0x200):
    m = Model(page=FX_PAGE, page_size=FX_PAGE_SIZE, flags=flags, extra_maps=False)
    return m


def billboard(strip, size, height=0.0, flags=0x200):
    """One square facing the camera (the effect drawing turns it)."""
    m = _fx_model(flags)
    r = fx_rect(strip)
    m.main.billboard(size, r[:4], r[4], r[5], r[6], height=height)
    return m


def crossed(strip, size, height=0.0, flags=0x200, along=False, length=None):
    """Squares crossed at right angles, seen from any side: for effects the drawing does not turn. With
    `along`, they lie along +z from the origin (a flash or a tracer that points where the shot goes)."""
    m = _fx_model(flags)
    r = fx_rect(strip)
    b = m.main
    s = size / 2
    if along:
        length = length or size
        strip_quad(b, r, [(0, -s, 0), (0, -s, length), (0, s, length), (0, s, 0)])
        strip_quad(b, r, [(-s, 0, 0), (-s, 0, length), (s, 0, length), (s, 0, 0)])
    else:
        strip_quad(b, r, [(-s, height - s, 0), (s, height - s, 0), (s, height + s, 0), (-s, height + s, 0)])
        strip_quad(b, r, [(0, height - s, -s), (0, height - s, s), (0, height + s, s), (0, height + s, -s)])
    return m


def lamp(size=12):
    """A building's signal lamp: a small box whose faces run through the beacon strip (the drawing puts one at
    each of the building model's connectors after the first, solid)."""
    m = _fx_model()
    r = fx_rect("beacon")
    b = m.main
    s = size / 2
    top = [(-s, s, -s), (s, s, -s), (s, s, s), (-s, s, s)]
    strip_quad(b, r, top)
    for (x0, z0), (x1, z1) in (((-s, -s), (s, -s)), ((s, -s), (s, s)), ((s, s), (-s, s)), ((-s, s), (-s, -s))):
        strip_quad(b, r, [(x0, -s, z0), (x1, -s, z1), (x1, s, z1), (x0, s, z0)])
    return m


def strip_quad(b, r, corners):
    """A rectangle from its four corners, both sides, with the strip's animation."""
    _, _, fw, fh, frames, interval, _ = r
    uvs = frame_uvs(r)
    ids = [b.point(c) for c in corners]
    anim = (frames, interval, fw, fh)
    for order in ((0, 1, 2, 3), (0, 3, 2, 1)):
        a, bb, c, d = (ids[i] for i in order)
        ua, ub, uc, ud = (uvs[i] for i in order)
        b.polys.append((a, bb, c, (ua, ub, uc), anim))
        b.polys.append((a, c, d, (ua, uc, ud), anim))


def shell(colour="dark", length=24, radius=5):
    """A shell in flight: a short dark body along +z."""
    m = Model(flags=0x201)
    m.main.tube("z", radius, -length / 2, length / 2, colour, cap=colour, segments=6)
    return m


def missile_body():
    m = Model(flags=0x201)
    b = m.main
    b.tube("z", 4, -22, 16, "missile", cap="red", segments=6)
    b.tube("z", 3, -26, -22, "whitelight", cap="whitelight", segments=6)
    for roll in (0, 90):
        with b.frame(0, 0, -18, roll=roll):
            b.box(0, 0, 18, 8, -1, 1, "dark")
    return m


def bomb_body():
    m = Model(flags=0x201)
    b = m.main
    b.tube("z", 6, -14, 14, "dark", cap="red", segments=8)
    b.box(0, -16, 16, 6, -1, 1, "dark")
    return m


def effect_models():
    """Models of the effects, projectiles and muzzle flashes, by file name under the data folder."""
    # Smoke, dust and sparks start at part of their size and grow over their lives (the drawing scales them).
    models = {
        "misc/fxsexp.pie": lambda: billboard("explosion", 90),
        "misc/fxlexp.pie": lambda: billboard("fireball", 200),
        "misc/fxatexp.pie": lambda: billboard("fireball", 140),
        "misc/fxexpdrt.pie": lambda: billboard("dust", 150),
        "misc/fxdust.pie": lambda: billboard("dust", 140),
        "misc/fxsmoke.pie": lambda: billboard("smoke", 190),
        "misc/fxssmoke.pie": lambda: billboard("smoke", 80),
        "misc/fxssteam.pie": lambda: billboard("smoke", 60),
        "misc/fxssplsh.pie": lambda: billboard("smoke", 70),
        "misc/fxplasma.pie": lambda: billboard("spark", 200),
        "misc/fxpower.pie": lambda: billboard("spark", 60),
        # The flamer's flames (and the repair beam and firework stars, which share the model).
        "misc/fxft.pie": lambda: billboard("fireball", 70),
        "misc/fxblood.pie": lambda: billboard("dust", 40),
        "misc/fxl3dshk.pie": lambda: billboard("explosion", 260),
        "misc/fxflecht.pie": lambda: billboard("explosion", 50),
        "misc/fxmflare.pie": lambda: crossed("flash", 40, along=True),
        "misc/fxlightr.pie": lamp,
        "misc/fxblip.pie": lambda: crossed("spark", 70, height=20),
        # Muzzle flashes by weapon size, and what flies.
        "effects/vxflashsmall.pie": lambda: crossed("flash", 26, along=True, length=40),
        "effects/vxflashmedium.pie": lambda: crossed("flash", 44, along=True, length=64),
        "effects/vxflashlarge.pie": lambda: crossed("flash", 70, along=True, length=110),
        "effects/vxflashrocket.pie": lambda: crossed("fire", 40, along=True, length=50),
        "effects/vxtracer.pie": lambda: crossed("flash", 8, along=True, length=70, flags=0x2),
        "effects/vxtracerheavy.pie": lambda: crossed("flash", 14, along=True, length=50, flags=0x2),
        "effects/vxshell.pie": lambda: shell(),
        "effects/vxmissile.pie": missile_body,
        "effects/vxbombfall.pie": bomb_body,
    }
    return models


# Which muzzle flash, flight model and trail each weapon shows.
WEAPON_GFX = {
    "GunRivet": ("vxflashsmall.pie", "vxtracer.pie", None),
    "GunScrap": ("vxflashsmall.pie", "vxtracer.pie", None),
    "CannonSlug": ("vxflashmedium.pie", "vxtracerheavy.pie", None),
    "MortarLob": ("vxflashmedium.pie", "vxshell.pie", None),
    "HowitzerField": ("vxflashlarge.pie", "vxshell.pie", None),
    "MissileSeeker": ("vxflashrocket.pie", "vxmissile.pie", "fxssmoke.pie"),
    "MissileSkyLance": ("vxflashrocket.pie", "vxmissile.pie", "fxssmoke.pie"),
    "RocketDart": ("vxflashrocket.pie", "vxmissile.pie", "fxssmoke.pie"),
    "BombCluster": (None, "vxbombfall.pie", None),
    "FlameTorch": ("vxflashrocket.pie", None, None),
    "NexusBeam": (None, None, None),
}
