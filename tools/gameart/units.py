"""Unit components: bodies, the propulsion sides each body carries, weapon and other turrets.
Model space: y is up, +z is the unit's front, +x its right side; a body stands on the unit's origin."""
import math

from .mesh import Model
from .fx import fx_rect, strip_quad
from .page import cell_rect

# Bodies: model name -> (width, length, underside, top, style). The turret stands on connector 0 on top.
BODIES = {
    "vxbodyscout": (78, 110, 20, 48, "scout"),
    "vxbodystrider": (74, 126, 18, 44, "strider"),
    "vxbodywarden": (102, 142, 22, 62, "warden"),
    "vxbodybastion": (126, 166, 24, 78, "bastion"),
    "vxbodytransporter": (120, 250, 34, 120, "transporter"),
}


def body_model(name):
    w, l, y0, y1, style = BODIES[name]
    m = Model()
    b = m.main
    h = y1 - y0
    if style == "scout":
        # A light wedge: a long sloped nose, a small raised cab behind it.
        b.frustum(0, -8, w, l - 16, w - 10, l - 50, y0, y1 - 12, "hull", top="armour", shift=-12)
        b.wedge(0, l / 2 - 20, w - 6, 40, y0, y1 - 14, "armour")
        b.box(-w / 4, -l / 4, w / 3, l / 4, y1 - 12, y1, "hull", top="window")
        b.box(w / 2 - 6, -l / 2 + 10, 8, 16, y1 - 16, y1 - 4, "redlight")
        b.box(-w / 2 + 6, -l / 2 + 10, 8, 16, y1 - 16, y1 - 4, "redlight")
        turret_at = (6, y1 - 12, -4)
    elif style == "strider":
        # A fast, narrow body: a pointed nose, raised fins at the back.
        b.frustum(0, 0, w, l, w - 24, l - 40, y0, y1, "hull", top="stripe", shift=-10)
        b.frustum(0, l / 2 - 8, w - 20, 20, 8, 8, y0 + 4, y1 - 10, "armour", shift=6)
        for side in (-1, 1):
            b.box(side * (w / 2 - 8), -l / 2 + 14, 6, 26, y1, y1 + 18, "stripe")
        b.box(0, -l / 2 + 4, w - 30, 8, y0 + 8, y1 - 6, "vent")
        turret_at = (0, y1, 6)
    elif style == "warden":
        # A medium tank hull: sloped glacis, side skirts, an engine deck with vents at the back.
        b.frustum(0, 0, w, l, w - 14, l - 36, y0, y1, "hull", top="armour", shift=-6)
        b.wedge(0, l / 2 - 14, w - 4, 30, y0, y1 - 18, "armour")
        for side in (-1, 1):
            b.box(side * (w / 2 + 3), 0, 6, l - 30, y0 + 6, y1 - 18, "stripe")
        b.box(0, -l / 2 + 22, w - 36, 28, y1, y1 + 4, "vent")
        b.box(w / 2 - 14, l / 2 - 26, 10, 10, y1 - 2, y1 + 10, "whitelight")
        turret_at = (0, y1, 10)
    elif style == "bastion":
        # A heavy hull: wide armoured sides, a stepped superstructure, exhaust stacks.
        b.frustum(0, 0, w, l, w - 10, l - 20, y0, y1 - 20, "armour", top="hull")
        b.frustum(0, 8, w - 34, l - 60, w - 50, l - 80, y1 - 20, y1, "hull", top="armour")
        b.wedge(0, l / 2 - 12, w - 6, 28, y0, y1 - 22, "armour")
        for side in (-1, 1):
            b.cylinder(7, y1 - 24, y1 + 6, "gunmetal", cx=side * (w / 2 - 14), cz=-l / 2 + 18, cap="black")
            b.box(side * (w / 2 + 4), 0, 8, l - 24, y0 + 4, y1 - 26, "stripe")
        turret_at = (0, y1, 14)
    else:
        # The transporter: a fuselage with a glazed nose, a tail and a loading ramp.
        b.frustum(0, 0, w, l, w - 30, l - 20, y0, y1, "hull", top="armour")
        b.frustum(0, l / 2 + 10, w - 30, 40, 30, 10, y0 + 20, y1 - 30, "window", shift=-6)
        b.box(0, -l / 2 + 10, 14, 50, y1, y1 + 60, "stripe")
        b.box(0, -l / 2 + 4, 90, 30, y1 + 30, y1 + 40, "armour")
        b.box(0, -l / 2 - 6, w - 40, 20, y0, y0 + 50, "hazard")
        for z in (-60, 0, 60):
            b.box(w / 2 - 4, z, 6, 30, y1 - 40, y1 - 20, "window")
            b.box(-w / 2 + 4, z, 6, 30, y1 - 40, y1 - 20, "window")
        turret_at = (0, y1, 0)
    # Connectors 0 to 4 carry turrets on top; 5 and 6 hold the weapons a flying unit hangs below it.
    b.connector(*turret_at)
    b.connector(-w / 4, turret_at[1], turret_at[2] - 10)
    b.connector(w / 4, turret_at[1], turret_at[2] - 10)
    b.connector(0, turret_at[1], turret_at[2] - 30)
    b.connector(0, turret_at[1], turret_at[2] + 20)
    b.connector(0, y0, 10)
    b.connector(0, y0, -20)
    return m


# Propulsion sides: drawn on either side of the body at its width, along its length. Each kind must read also
# from straight above, where the body hides all but what stands out beside it: wheels stand apart with ground
# between them under team-coloured fenders; a track is one long band of links running past both ends of the body;
# a half-track has a wheel in front of a short band; a hover craft sits in a dark skirt that goes round the whole
# hull, edged in team colour, with a fan at each back corner; lift carries wings out to two large fans.
TRACK_WIDTH = 30
TYRE_WIDTH = 22


def wheel(b, x, z, r, width):
    b.tube("x", r, x - width / 2, x + width / 2, "tyre", cap="hub", segments=12, at=(0, r, z))


def wheel_layout(body):
    """Number, radius and centres (z) of a wheeled side: small enough wheels that a gap of ground shows between
    each two of them from above."""
    w, l, y0, _, _ = BODIES[body]
    n = 4 if l > 200 else 3 if l > 130 else 2
    r = min(max(15, y0 - 2), (l - 12 - 16 * (n - 1)) / (2 * n))
    first = l / 2 - r - 6
    step = (l - 2 * r - 12) / (n - 1)
    return r, [first - i * step for i in range(n)]


def track_height(body):
    return BODIES[body][2] + 8


def wheels_of(body, kind, left):
    """The round parts of a propulsion side that roll: (centre x, centre height, z, radius, width) each; tracks
    roll on the sprockets at their ends."""
    w, l, y0, _, _ = BODIES[body]
    s = -1 if left else 1
    if kind == "wheels":
        r, zs = wheel_layout(body)
        return [(s * (w / 2 + 12), r, z, r, TYRE_WIDTH) for z in zs]
    if kind == "halftracks":
        r = max(14, y0 - 4)
        return [(s * (w / 2 + 12), r, l / 2 - r - 4, r, TYRE_WIDTH)]
    if kind == "tracks":
        h = track_height(body)
        return [(s * (w / 2 + 13), h / 2, z, h / 2 - 1, TRACK_WIDTH + 2) for z in (l / 2 - 2, -l / 2 + 2)]
    return []


def fender(b, x, z, r, width):
    """A team-coloured guard over the inner half of a tyre: from above the wheels read as separate arcs."""
    with b.frame(x, 0, z):
        for k in range(4):
            a0, a1 = math.radians(20 + 35 * k), math.radians(20 + 35 * (k + 1))
            pts = [(math.cos(a) * (r + 3), r + math.sin(a) * (r + 3)) for a in (a0, a1)]
            (z0, y0), (z1, y1) = pts
            corners = [(-width / 2, y0, z0), (width / 2, y0, z0), (width / 2, y1, z1), (-width / 2, y1, z1)]
            b.face(corners, "armour", (0, r, 0))
            b.face([(c[0], c[1] + 2, c[2]) for c in corners], "armour", (0, r + 40, 0))


def tread_band(b, x, z0, z1, width, h, overhang=10):
    """A track's run of links from z0 (back) to z1 (front): a foot 6 units high, above it sides of links and
    ends sloping out to a top of links `overhang` longer at each end. Top and sides are laid in lengths of
    about 90 units so that the links are spaced as on a real track rather than stretched over the whole band."""
    hw = width / 2
    top0, top1 = z0 - overhang, z1 + overhang
    u0, v0, u1, v1 = cell_rect("tread")
    inside = (x, h / 2, (z0 + z1) / 2)

    def lengths(a, c):
        count = max(1, int(round((c - a) / 90)))
        return [(a + (c - a) * i / count, a + (c - a) * (i + 1) / count) for i in range(count)]
    for za, zb in lengths(top0, top1):
        b.face([(x - hw, h, za), (x + hw, h, za), (x + hw, h, zb), (x - hw, h, zb)], "tread", inside,
               uvs=[(u0, v1), (u1, v1), (u1, v0), (u0, v0)])
    for za, zb in lengths(z0, z1):
        for side in (-1, 1):
            b.face([(x + side * hw, 0, za), (x + side * hw, 0, zb), (x + side * hw, h, zb), (x + side * hw, h, za)],
                   "tread", inside, uvs=[(u0, v1), (u0, v0), (u1, v0), (u1, v1)])
    for end, top in ((z0, top0), (z1, top1)):
        b.face([(x - hw, 0, end), (x + hw, 0, end), (x + hw, h, top), (x - hw, h, top)], "tread", inside)
        for side in (-1, 1):
            b.face([(x + side * hw, 0, end), (x + side * hw, h, top), (x + side * hw, h, end)], "tread", inside)


def road_wheels(b, x, z0, z1, h, outer):
    """Road wheels along the outside of a track, seen from the side."""
    n = max(3, int((z1 - z0) / 34))
    r = h / 2 - 5
    for i in range(n):
        z = z0 + 14 + (z1 - z0 - 28) * i / (n - 1)
        b.tube("x", r, outer, outer + 2, "hub", cap="hub", segments=10, at=(0, r + 3, z))


def skirt_path(body):
    """The centre line of a hover skirt round one half of the hull, from the back middle round the back corner,
    along the side and round the front corner to the front middle (x, z), for the right side."""
    w, l, _, _, _ = BODIES[body]
    X, Z = w / 2 + 10, l / 2 + 8
    R = min(28.0, X - 4)
    pts = [(0.0, -Z)]
    for k in range(5):
        a = math.radians(-90 + 22.5 * k)
        pts.append((X - R + R * math.cos(a), -Z + R + R * math.sin(a)))
    for k in range(5):
        a = math.radians(22.5 * k)
        pts.append((X - R + R * math.cos(a), Z - R + R * math.sin(a)))
    pts.append((0.0, Z))
    return pts


def hover_skirt(b, body, s, height):
    """The skirt along the path: a soft dark tube whose top shows a band of team colour."""
    pts = [(s * px, pz) for px, pz in skirt_path(body)]
    half = 13
    u0, v0, u1, v1 = cell_rect("skirt")
    for i in range(len(pts) - 1):
        (xa, za), (xb, zb) = pts[i], pts[i + 1]
        dx, dz = xb - xa, zb - za
        n = math.hypot(dx, dz) or 1.0
        # The outward normal of the right side's path; the left side's mirror turns with it.
        na = nb = (s * dz / n, -s * dx / n)
        inner = [(xa - na[0] * half, za - na[1] * half), (xb - nb[0] * half, zb - nb[1] * half)]
        outer = [(xa + na[0] * half, za + na[1] * half), (xb + nb[0] * half, zb + nb[1] * half)]
        foot = [(xa + na[0] * (half - 5), za + na[1] * (half - 5)), (xb + nb[0] * (half - 5), zb + nb[1] * (half - 5))]
        mid = ((xa + xb) / 2, height / 2, (za + zb) / 2)
        b.face([(inner[0][0], height, inner[0][1]), (outer[0][0], height, outer[0][1]),
                (outer[1][0], height, outer[1][1]), (inner[1][0], height, inner[1][1])], "skirt",
               (mid[0], 0, mid[2]), uvs=[(u0, v1), (u0, v0), (u1, v0), (u1, v1)])
        b.face([(outer[0][0], height, outer[0][1]), (foot[0][0], 0, foot[0][1]), (foot[1][0], 0, foot[1][1]),
                (outer[1][0], height, outer[1][1])], "rubber", (xa - na[0] * 40, height / 2, za - na[1] * 40))
        b.face([(inner[0][0], height, inner[0][1]), (inner[0][0], 0, inner[0][1]), (inner[1][0], 0, inner[1][1]),
                (inner[1][0], height, inner[1][1])], "rubber", (xa + na[0] * 40, height / 2, za + na[1] * 40))


def fan_spots(body, kind, left):
    """The fans of a side (centre x, top height, z, radius): turned by what the unit shows while it moves."""
    w, l, y0, _, _ = BODIES[body]
    s = -1 if left else 1
    if kind == "hover":
        return [(s * (w / 2 + 8), y0 + 16, -l / 2 + 16, 17)]
    if kind == "lift":
        span = w / 2 + 40
        return [(s * (w / 2 + span - 8), y0 + 36, -6, 30)]
    return []


def side_model(body, kind, left):
    w, l, y0, _, _ = BODIES[body]
    s = -1 if left else 1
    m = Model()
    b = m.main
    if kind == "wheels":
        for wx, _, z, r, width in wheels_of(body, kind, left):
            wheel(b, wx, z, r, width)
            fender(b, wx - s * width / 4, z, r, width / 2)
    elif kind == "tracks":
        h = track_height(body)
        x = s * (w / 2 + 13)
        tread_band(b, x, -l / 2 + 4, l / 2 - 4, TRACK_WIDTH, h)
        outer = x + s * TRACK_WIDTH / 2
        road_wheels(b, x, -l / 2 + 4, l / 2 - 4, h, min(outer, outer + s * 2))
        for wx, cy, z, r, width in wheels_of(body, kind, left):
            b.tube("x", r, wx - width / 2, wx + width / 2, "hub", cap="hub", segments=10, at=(0, cy, z))
        # A team-coloured guard along the top of the outer side.
        b.box(outer + s * 1.5, 0, 3, l - 30, h - 10, h + 2, "armour")
    elif kind == "halftracks":
        h = track_height(body) - 2
        x = s * (w / 2 + 13)
        (wx, _, wz, r, width), = wheels_of(body, kind, left)
        wheel(b, wx, wz, r, width)
        fender(b, wx - s * width / 4, wz, r, width / 2)
        front = wz - r - 18
        tread_band(b, x, -l / 2 + 2, front, TRACK_WIDTH - 2, h, overhang=8)
        outer = x + s * (TRACK_WIDTH - 2) / 2
        road_wheels(b, x, -l / 2 + 2, front, h, min(outer, outer + s * 2))
        b.box(outer + s * 1.5, (front - l / 2 + 2) / 2, 3, front + l / 2 - 20, h - 10, h + 2, "armour")
    elif kind == "hover":
        hover_skirt(b, body, s, y0 + 4)
        for fx_, top, fz, r in fan_spots(body, kind, left):
            b.cylinder(r + 3, y0 - 2, top, "gunmetal", cx=fx_, cz=fz, cap="fan", segments=14)
    else:
        # Lift: a swept wing from the hull to a large ducted fan at its tip, with a navigation light.
        span = w / 2 + 40
        (fx_, top, fz, r), = fan_spots(body, kind, left)
        b.frustum(s * (w / 2 + span / 2 - 14), -4, span, 56, span, 36, y0 + 20, y0 + 28, "armour", top="stripe",
                  shift=-8)
        b.cylinder(r + 4, top - 16, top, "gunmetal", cx=fx_, cz=fz, cap="fan", bottom=True, segments=16)
        b.box(fx_ + s * (r + 4), fz, 6, 10, top - 10, top - 2, "redlight" if left else "greenlight")
    return m


def moving_model(body, kind):
    """What shows only while the unit moves: dust thrown up behind ground propulsion, a spray under a
    hover; drawn additive with its texture frames running. The sides themselves are drawn still, so what turns
    and runs is laid over them here: spokes just outside each wheel and sprocket face, links running along the top
    of each track, blades turning over each fan."""
    w, l, y0, _, _ = BODIES[body]
    m = Model(flags=0x2, extra_maps=False)
    b = m.main
    if kind != "lift":
        rect = fx_rect("kickup")
        size = 70
        spots = [(-w / 2, -l / 2 - 20), (w / 2, -l / 2 - 20)]
        if kind == "hover":
            spots = [(0, -l / 2 - 10), (-w / 2 - 6, 0), (w / 2 + 6, 0)]
        for x, z in spots:
            for yaw in (0, 90):
                with b.frame(x, 0, z, yaw=yaw):
                    b.billboard(size, rect[:4], rect[4], rect[5], rect[6], height=size / 2 - 4)
    spokes = fx_rect("spokes")
    links = fx_rect("treadmove")
    rotor = fx_rect("rotor")
    for left in (True, False):
        s = -1 if left else 1
        for x, cy, z, r, width in wheels_of(body, kind, left):
            face = x + s * (width / 2 + 1.5)
            strip_quad(b, spokes, [(face, cy - r, z - r), (face, cy - r, z + r), (face, cy + r, z + r),
                                   (face, cy + r, z - r)])
        if kind in ("tracks", "halftracks"):
            x = s * (w / 2 + 13)
            hw = (TRACK_WIDTH if kind == "tracks" else TRACK_WIDTH - 2) / 2
            h = track_height(body) + (0 if kind == "tracks" else -2) + 1
            if kind == "tracks":
                top0, top1 = -l / 2 + 4 - 10, l / 2 - 4 + 10
            else:
                (_, _, wz, r, _), = wheels_of(body, kind, left)
                top0, top1 = -l / 2 + 2 - 8, wz - r - 18 + 8
            count = max(1, int(round((top1 - top0) / 90)))
            for i in range(count):
                za = top0 + (top1 - top0) * i / count
                zb = top0 + (top1 - top0) * (i + 1) / count
                strip_quad(b, links, [(x - hw, h, za), (x + hw, h, za), (x + hw, h, zb), (x - hw, h, zb)])
        for x, top, z, r in fan_spots(body, kind, left):
            strip_quad(b, rotor, [(x - r, top + 1, z - r), (x + r, top + 1, z - r), (x + r, top + 1, z + r),
                                  (x - r, top + 1, z + r)])
    m.page, m.page_size = fx_page()
    return m


def fx_page():
    from .fx import FX_PAGE, FX_PAGE_SIZE
    return FX_PAGE, FX_PAGE_SIZE


TURRET_SCALE = 1.3

PROPULSIONS = {"WheelsBasic": "wheels", "TracksBasic": "tracks", "HalfTracksBasic": "halftracks",
               "HoverBasic": "hover", "VtolLift": "lift"}


# Turrets: the origin is the mount's top; barrels point along +z. Weapon models put a connector at each
# barrel's end, where the muzzle flash shows.
def mount_model():
    m = Model()
    b = m.main
    b.cylinder(22, 0, 8, "gunmetal", cap="hatch", segments=12)
    b.cylinder(14, 8, 14, "steel", cap="steel", segments=10)
    b.connector(0, 14, 0)
    return m


def weapon_model(kind):
    m = Model()
    b = m.main
    if kind == "rivet":
        # A light machine gun: a receiver, twin thin barrels, an ammunition box on the side.
        b.box(0, 0, 26, 34, 0, 18, "gunmetal", top="hull")
        b.box(16, -4, 10, 18, 2, 16, "olive")
        for x in (-5, 5):
            b.tube("z", 2.5, 16, 58, "barrel", at=(x, 10, 0), segments=6)
            b.connector(x, 10, 58)
    elif kind == "slug":
        # A cannon turret: a sloped armoured box and one thick barrel with a muzzle brake.
        b.frustum(0, -4, 40, 50, 30, 36, 0, 22, "hull", top="armour", shift=-4)
        b.tube("z", 5, 20, 86, "barrel", at=(0, 12, 0))
        b.box(0, 88, 14, 10, 6, 18, "gunmetal")
        b.connector(0, 12, 94)
    elif kind == "scrap":
        # A scavenger's gun: welded rusty plates and a pipe for a barrel.
        b.box(0, 0, 30, 30, 0, 14, "rust", top="scavpaint")
        b.box(-6, -6, 12, 10, 14, 24, "plank")
        b.tube("z", 4, 12, 56, "pipe", at=(4, 9, 0), segments=6)
        b.connector(4, 9, 58)
    elif kind == "mortar":
        # A stubby wide tube pointing steeply up on a base plate.
        b.box(0, 0, 36, 36, 0, 6, "olive")
        with b.frame(0, 6, 4, pitch=-50):
            b.cylinder(8, 0, 40, "barrel", cap="black", segments=8)
        b.box(-10, -12, 10, 14, 6, 16, "olive")
        b.connector(0, 36, 30)
    elif kind == "howitzer":
        # A long gun with recoil cylinders over a big breech.
        b.box(0, -8, 40, 44, 0, 24, "olive", top="armour")
        b.tube("z", 6, 14, 120, "barrel", at=(0, 16, 0))
        for x in (-8, 8):
            b.tube("z", 3, 10, 60, "steel", at=(x, 24, 0), segments=6)
        b.box(0, 122, 16, 10, 8, 24, "gunmetal")
        b.connector(0, 16, 128)
    elif kind == "seeker":
        # A missile launcher: four white missiles with red noses lie open on rails over a cradle, tipped up a
        # little, so that from above a player sees the missiles themselves rather than a closed box.
        b.box(0, -4, 30, 40, 0, 14, "olive", top="hazard")
        with b.frame(0, 14, 0, pitch=-12):
            b.box(0, 4, 46, 44, 0, 4, "gunmetal")
            for x in (-16, -5.5, 5.5, 16):
                b.tube("z", 4.5, -20, 26, "white", cap="red", at=(x, 9, 0), segments=8)
                b.tube("z", 4.5, 26, 34, "red", at=(x, 9, 0), r1=0.1, segments=8)
                b.box(x, -18, 1.5, 8, 4, 18, "dark")
                b.connector(x, 9, 34)
    elif kind == "skylance":
        # Anti-aircraft: two missile rails angled to the sky beside a small radar.
        b.box(0, 0, 40, 34, 0, 12, "gunmetal")
        for x in (-14, 14):
            with b.frame(x, 12, 0, pitch=-35):
                b.box(0, 20, 10, 56, 0, 8, "steel")
                b.tube("z", 4, 4, 46, "missile", at=(0, 12, 0), segments=6)
        b.box(0, -12, 6, 6, 12, 34, "steel")
        b.box(0, -12, 26, 4, 34, 46, "dish")
        b.connector(-14, 40, 30)
        b.connector(14, 40, 30)
    elif kind == "nexus":
        # The electronic beam: a green-lit emitter ring on a short arm.
        b.box(0, -4, 30, 30, 0, 16, "dark", top="hull")
        b.tube("z", 6, 10, 40, "steel", at=(0, 12, 0), segments=8)
        b.tube("z", 14, 40, 50, "nexus", cap="nexus", at=(0, 12, 0), segments=10)
        b.connector(0, 12, 54)
    elif kind == "torch":
        # A flamer: two fuel tanks behind a short, wide nozzle.
        for x in (-9, 9):
            b.tube("z", 8, -24, 8, "fueltank", cap="fueltank", at=(x, 10, 0), segments=8)
        b.tube("z", 5, 6, 40, "gunmetal", at=(0, 12, 0), r1=7, segments=8)
        b.connector(0, 12, 42)
    elif kind == "bomb":
        # A bomb bay: a box under the aircraft with a row of bombs showing below it.
        b.box(0, 0, 36, 56, 0, 12, "olive", top="hazard")
        for z in (-16, 0, 16):
            b.tube("z", 6, z - 7, z + 7, "dark", cap="red", at=(0, -4, 0), segments=6)
        b.connector(0, -8, 0)
    elif kind == "dart":
        # A rocket pod: six tubes in a block.
        b.box(0, 8, 36, 40, 0, 30, "olive", top="stripe")
        for x in (-10, 0, 10):
            for y in (8, 22):
                b.tube("z", 4, 28, 30, "black", cap="red", at=(x, y, 0), segments=6)
                b.connector(x, y, 30)
    return m


def single_turret(kind):
    m = Model()
    b = m.main
    if kind == "sensor":
        # A radar: a broad round dish on a thin mast, turned up to the sky and a little forward, with a red
        # receiver on an arm before it; from above it is a large pale disc, unlike any gun.
        b.box(0, -4, 18, 18, 0, 8, "gunmetal", top="hatch")
        b.box(0, -4, 5, 5, 8, 34, "steel")
        with b.frame(0, 38, -4, pitch=15):
            b.cylinder(32, -3, 1, "steel", r1=34, segments=14, cap="dish")
            b.cylinder(32, -5, -3, "steel", segments=14, cap="steel", bottom=True)
            b.cylinder(2.5, 1, 20, "steel", segments=6)
            b.cylinder(5, 20, 26, "redlight", segments=8, cap="redlight")
    elif kind == "cbsensor":
        # Counter-battery radar: a flat array board tipped back to the sky the enemy's shells cross, on an orange
        # pedestal; its face dark slats framed in orange with a red lamp at its top edge, so that from any side it
        # is a tilted orange board, unlike the sensor's round pale dish (a plain pale slab read as a white box).
        b.box(0, 0, 18, 18, 0, 10, "orange", top="hatch")
        b.box(0, 0, 6, 6, 10, 28, "steel")
        with b.frame(0, 28, 0, pitch=-55):
            b.box(0, 0, 52, 44, -4, 2, "orange", bottom=True)
            b.box(0, 0, 42, 34, 2, 4, "vent")
            b.box(0, -19, 8, 4, 2, 8, "redlight")
        b.box(0, 10, 10, 8, 16, 24, "lens")
    elif kind == "builder":
        # A truck's crane, told from a gun at a glance in the factory's list: a broad yellow deck with a striped
        # counterweight and a glazed cab, a striped boom raised high over the nose, and a yellow bucket hanging
        # from its tip on a cable. (A low arm on a small yellow box read as one more gun turret.)
        b.box(0, -4, 40, 36, 0, 14, "yellow", top="hazard")
        b.box(0, -26, 38, 10, 4, 24, "hazard")
        b.box(-11, 2, 14, 16, 14, 30, "yellow", top="window")
        with b.frame(8, 14, -10, pitch=-48):
            b.box(0, 28, 9, 60, 0, 9, "hazard")
            b.box(0, 56, 12, 8, -2, 11, "yellow")
        b.box(8, 30, 2, 2, 38, 58, "steel")
        b.frustum(8, 30, 14, 12, 24, 20, 26, 40, "yellow", top="black", bottom=True)
        b.connector(8, 30, 30)
    elif kind == "repair":
        # A white repair pack with a red cross and a working arm.
        b.box(0, -6, 32, 30, 0, 24, "white", top="white")
        b.box(0, -6, 22, 6, 24, 26, "red")
        b.box(0, -6, 6, 22, 24, 26, "red")
        with b.frame(10, 14, 6, pitch=20):
            b.box(0, 12, 6, 26, 0, 6, "steel")
        b.connector(10, 18, 34)
    elif kind == "jammer":
        # Electronic counter-measures: a cluster of antennas with red lights.
        b.box(0, 0, 26, 26, 0, 10, "dark")
        for x, z, h in ((-8, -6, 40), (8, -6, 30), (0, 8, 48)):
            b.box(x, z, 3, 3, 10, 10 + h, "steel")
            b.box(x, z, 6, 6, 10 + h, 14 + h, "redlight")
    return m


WEAPONS = {"vxrivet": "rivet", "vxslug": "slug", "vxscrapgun": "scrap", "vxmortar": "mortar",
           "vxhowitzer": "howitzer", "vxseeker": "seeker", "vxskylance": "skylance", "vxnexus": "nexus",
           "vxtorch": "torch", "vxbomb": "bomb", "vxdart": "dart"}
TURRETS = {"vxsensor": "sensor", "vxcbsensor": "cbsensor", "vxbuilder": "builder", "vxrepair": "repair",
           "vxjammer": "jammer"}


def unit_models():
    models = {}
    for name in BODIES:
        models["components/bodies/%s.pie" % name] = lambda n=name: body_model(n)
        for kind in set(PROPULSIONS.values()):
            for left in (True, False):
                path = "components/prop/%s-%s-%s.pie" % (kind, name[6:], "l" if left else "r")
                models[path] = lambda n=name, k=kind, s=left: side_model(n, k, s)
            models["components/prop/%s-%s-move.pie" % (kind, name[6:])] = lambda n=name, k=kind: moving_model(n, k)
    # The propulsion's own model shows it in the design screen's component list, on a scout body's width.
    for stat, kind in PROPULSIONS.items():
        models["components/prop/vx%s.pie" % kind] = lambda k=kind: both_sides("vxbodyscout", k)
    models["components/weapons/vxmount.pie"] = mount_model
    # Turrets a little larger than life, so that they read from the default camera height.
    for name, kind in WEAPONS.items():
        models["components/weapons/%s.pie" % name] = lambda k=kind: weapon_model(k).scaled(TURRET_SCALE)
    for name, kind in TURRETS.items():
        models["components/weapons/%s.pie" % name] = lambda k=kind: single_turret(k).scaled(TURRET_SCALE)
    return models


def both_sides(body, kind):
    m = side_model(body, kind, True)
    other = side_model(body, kind, False).main
    offset = len(m.main.points)
    m.main.points += other.points
    m.main.polys += [(a + offset, b + offset, c + offset, uv, anim) for a, b, c, uv, anim in other.polys]
    return m


def propulsion_extra_models():
    """The bodies' "propulsionExtraModels" entries: per body and propulsion, the side and moving models."""
    out = {}
    body_of = {"BodyScout": "vxbodyscout", "BodyStrider": "vxbodystrider", "BodyWarden": "vxbodywarden",
               "BodyBastion": "vxbodybastion", "BodyTransporter": "vxbodytransporter"}
    for stat, name in body_of.items():
        out[stat] = {prop: {"left": "%s-%s-l.pie" % (kind, name[6:]), "right": "%s-%s-r.pie" % (kind, name[6:]),
                            "moving": "%s-%s-move.pie" % (kind, name[6:])}
                     for prop, kind in PROPULSIONS.items()}
    return out
