"""Structures and features. A structure's model fills its footprint (tiles of 128 units, less a margin);
connectors carry its turrets (the first ones) or, on buildings without weapons, its lights (from the second
one on). Levels of a model are drawn together; a level with an object animation moves by itself."""
import math

from .mesh import Model

T = 128


def span(tiles):
    return tiles * T - 16


def pad(b, w, d, material="darkconcrete", height=6):
    b.box(0, 0, w, d, 0, height, material, top="concrete")


def lights(b, spots):
    """Connectors after the first: the blinking lights of a building without weapons."""
    b.connector(0, 0, 0)
    for x, y, z in spots:
        b.connector(x, y, z)


def hq():
    m = Model()
    b = m.main
    w = span(2)
    pad(b, w, w)
    b.box(0, 10, w - 40, w - 70, 6, 96, "hull", top="roof", sides=("window", "hull", "hull", "hull"))
    b.frustum(0, -w / 2 + 40, w - 40, 50, w - 60, 40, 6, 70, "armour", top="vent")
    b.box(-w / 2 + 46, w / 2 - 40, 40, 40, 6, 56, "darkconcrete", top="hatch")
    b.box(30, 10, 12, 12, 96, 170, "steel")
    b.box(30, 10, 30, 4, 170, 174, "redlight")
    # The sensor dish stands on the roof (connector 0).
    b.connector(-30, 96, 20)
    return m


def factory(level):
    m = Model()
    b = m.main
    w = span(3)
    h = 96 + 34 * level
    pad(b, w, w)
    b.box(0, -10, w - 30, w - 60, 6, h, "roof", top="roof", sides=("hull", "hull", "hull", "hull"))
    # A sawtooth roof of glazing and a big door with warning stripes on the front.
    for i in range(3):
        z = -w / 2 + 70 + i * 70
        b.wedge(0, z, w - 50, 60, h, h + 28, "roof", top="window")
    b.box(0, w / 2 - 40, 150, 8, 6, 80, "hazard")
    b.box(0, w / 2 - 44, 130, 4, 10, 74, "vent")
    for x in (-w / 2 + 40, w / 2 - 40):
        b.cylinder(12, h - 20, h + 50 + 20 * level, "pipe", cx=x, cz=-w / 2 + 40, cap="black")
    for k in range(level):
        b.box(-w / 2 + 60 + 40 * k, w / 2 - 90, 30, 30, h, h + 24, "vent")
    return m


def factory_module():
    m = Model()
    b = m.main
    w = span(3)
    b.box(0, -10, w - 40, w - 70, 0, 40, "armour", top="vent")
    b.cylinder(20, 40, 70, "copper", cx=-60, cz=-40, cap="hatch")
    b.cylinder(20, 40, 70, "copper", cx=60, cz=-40, cap="hatch")
    return m


def lab(level):
    m = Model()
    b = m.main
    w = span(2)
    pad(b, w, w)
    b.box(0, 0, w - 30, w - 30, 6, 64, "white", top="concrete", sides=("window", "white", "window", "white"))
    b.dome(60 + 14 * level, 64, "dome", squash=0.9)
    b.box(w / 2 - 40, -w / 2 + 40, 10, 10, 64, 150 + 30 * level, "steel")
    b.box(w / 2 - 40, -w / 2 + 40, 40, 6, 140 + 30 * level, 146 + 30 * level, "dish")
    lights(b, [(w / 2 - 40, 152 + 30 * level, -w / 2 + 40), (-w / 2 + 20, 66, w / 2 - 20)])
    return m


def lab_module():
    m = Model()
    b = m.main
    w = span(2)
    b.box(0, 0, w - 40, w - 40, 0, 30, "glass", top="solar")
    return m


def power(level):
    m = Model()
    b = m.main
    w = span(2)
    pad(b, w, w)
    b.box(-30, 0, w - 90, w - 30, 6, 70, "hull", top="vent", sides=("hazard", "hull", "hull", "hull"))
    # Cooling towers and copper coils: a generator reads as a generator from afar.
    b.cylinder(36, 6, 120 + 20 * level, "concrete", r1=26, cx=w / 2 - 46, cz=-w / 2 + 50, segments=12)
    b.cylinder(36, 6, 100 + 20 * level, "concrete", r1=26, cx=w / 2 - 46, cz=w / 2 - 50, segments=12)
    for z in (-40, 0, 40):
        b.cylinder(10, 70, 96, "copper", cx=-30, cz=z, cap="hatch")
    if level:
        b.box(-30, 0, 40, 100, 70, 90, "steel", top="vent")
    lights(b, [(w / 2 - 46, 124 + 20 * level, -w / 2 + 50), (-w / 2 + 20, 72, w / 2 - 20)])
    return m


def power_module():
    m = Model()
    b = m.main
    w = span(2)
    b.box(-30, 0, w - 100, w - 50, 0, 34, "copper", top="vent")
    return m


def derrick(pumping):
    """An oil derrick: a lattice tower over the well and a pump jack whose beam nods while it pumps."""
    m = Model(levels=2)
    b = m.main
    w = span(1)
    b.box(0, 0, w, w, 0, 8, "darkconcrete", top="grating")
    for x in (-28, 28):
        for z in (-28, 28):
            with b.frame(x * 0.5, 8, z * 0.5, pitch=-z * 0.15, roll=x * 0.15):
                b.box(0, 0, 6, 6, 0, 130, "rust")
    b.box(0, 0, 26, 26, 120, 140, "rust", top="redlight")
    b.box(-34, 30, 20, 30, 8, 40, "fueltank")
    beam = m.levels[1]
    beam.box(0, 0, 8, 86, -5, 5, "yellow", top="hazard")
    beam.box(0, 40, 14, 16, -10, 10, "gunmetal")
    with beam.frame(0, -30, 0):
        beam.box(0, -38, 16, 18, -4, 26, "gunmetal")
    if pumping:
        frames = []
        for i in range(16):
            a = 14 * math.sin(2 * math.pi * i / 16)
            frames.append(((30, 70, 0), (a, 0, 0), (1, 1, 1)))
        beam.animate(90, frames)
    else:
        beam.animate(1000, [((30, 70, 0), (0, 0, 0), (1, 1, 1))])
    b.box(30, 0, 10, 10, 8, 70, "steel")
    if not pumping:
        m.events[1] = "vxderrick-pump.pie"
    return m


def cyborg_factory():
    m = Model()
    b = m.main
    w, d = span(1), span(2)
    pad(b, w, d)
    b.frustum(0, 0, w - 10, d - 20, w - 30, d - 40, 6, 80, "olive", top="vent")
    b.box(0, d / 2 - 18, 60, 6, 6, 60, "hazard")
    return m


def vtol_factory():
    m = Model()
    b = m.main
    w = span(3)
    pad(b, w, w)
    b.box(0, -40, w - 30, w - 120, 6, 90, "roof", top="roof")
    # A hangar with an arched roof and a landing square in front.
    b.dome(90, 90, "roof", squash=0.4, cz=-40)
    b.box(0, w / 2 - 50, w - 60, 80, 6, 10, "darkconcrete", top="pad")
    return m


def uplink():
    m = Model()
    b = m.main
    w = span(2)
    pad(b, w, w)
    b.box(0, 0, 70, 70, 6, 60, "white", top="hatch")
    b.box(0, 0, 14, 14, 60, 110, "steel")
    with b.frame(0, 110, 0, pitch=-40):
        b.frustum(0, 0, 150, 150, 110, 110, 0, 16, "dish", top="dish")
    lights(b, [(0, 112, 0), (w / 2 - 20, 8, w / 2 - 20), (-w / 2 + 20, 8, -w / 2 + 20)])
    return m


def lassat():
    """The laser satellite's ground post: an emitter that aims straight at the sky through stacked copper
    focusing coils to a glowing red lens, on a hazard-striped ring, with a small control hut in one corner.
    A gun barrel on a box read as artillery. It keeps the old model's extents (a 2 x 2 pad, 124 units high),
    which the game's sight, aiming and collision take from the model."""
    m = Model()
    b = m.main
    w = span(2)
    pad(b, w, w)
    b.cylinder(100, 6, 8, "hazard", cap="hazard", segments=20)
    b.cylinder(64, 8, 38, "dark", r1=56, cap="grating", segments=16)
    for k, (r0, r1, y0) in enumerate(((54, 48, 38), (46, 40, 56), (38, 32, 74))):
        b.cylinder(r0, y0, y0 + 12, "copper", r1=r1, segments=16, cap="dark")
        b.cylinder(r1 - 8, y0 + 12, y0 + 18, "dark", segments=16)
    b.cylinder(24, 92, 112, "gunmetal", r1=30, segments=16)
    b.cylinder(30, 112, 118, "steel", segments=16, cap="lens")
    b.cylinder(18, 118, 124, "redlight", r1=14, segments=12, cap="whitelight")
    # Four struts lean in from the foot of the coils to the lens ring, as a focusing crown.
    for k in range(4):
        with b.frame(yaw=45 + 90 * k):
            with b.frame(0, 38, 56, pitch=-17):
                b.box(0, 0, 6, 6, 0, 78, "steel")
    # The control hut, its windows towards the emitter, a whip antenna and a red lamp on its roof.
    b.box(-84, -84, 52, 52, 6, 46, "hull", top="roof", sides=("window", "hull", "hull", "window"))
    b.box(-96, -96, 4, 4, 46, 100, "steel")
    b.box(-72, -72, 10, 10, 46, 52, "redlight")
    return m


def wall():
    m = Model()
    b = m.main
    w = span(1) + 16
    b.frustum(0, 0, w, 56, w, 40, 0, 100, "darkconcrete", top="concrete")
    b.box(0, 0, w, 40, 100, 110, "concrete")
    return m


def tower(material, top, height=110):
    m = Model()
    b = m.main
    b.frustum(0, 0, 80, 80, 56, 56, 0, height, material, top="hatch")
    b.box(0, 0, 70, 70, height - 10, height, top)
    b.connector(0, height, 0)
    return m


def hardpoint():
    m = Model()
    b = m.main
    w = span(1) + 16
    b.frustum(0, 0, w, w, w - 20, w - 20, 0, 100, "darkconcrete", top="hatch")
    b.box(0, w / 2 - 4, 60, 8, 40, 70, "vent")
    b.connector(0, 100, 0)
    return m


def pit(size, material, depth=30):
    m = Model()
    b = m.main
    w = span(size)
    b.frustum(0, 0, w, w, w - 30, w - 30, 0, depth, "sand", top=material)
    b.cylinder(w / 4, depth, depth + 10, "darkconcrete", cap="grating", segments=10)
    b.connector(0, depth + 10, 0)
    return m


def vtol_pad():
    m = Model()
    b = m.main
    w = span(1)
    b.box(0, 0, w, w, 0, 10, "darkconcrete", top="pad")
    lights(b, [(-w / 2 + 6, 12, -w / 2 + 6), (w / 2 - 6, 12, w / 2 - 6)])
    return m


def repair_facility():
    m = Model()
    b = m.main
    w = span(1)
    b.box(0, 0, w, w, 0, 8, "darkconcrete", top="grating")
    b.box(-34, 0, 30, w - 20, 8, 67, "white", top="white")
    b.box(-34, 0, 32, 40, 40, 48, "red")
    b.box(-34, 0, 32, 10, 30, 58, "red")
    # The cross on the roof, which is what the camera sees of the hut from above; it stays under the old roof's
    # height, which the game's sight and aiming take from the model.
    b.box(-34, 0, 24, 8, 67, 70, "red", top="red")
    b.box(-34, 0, 8, 24, 67, 70, "red", top="red")
    # A hazard-striped gantry over the bay, with its hoist hanging in the middle.
    for z in (-44, 44):
        b.box(36, z, 8, 8, 8, 66, "hazard")
    b.box(36, 0, 10, 96, 58, 66, "hazard", top="hazard")
    b.box(36, 0, 12, 12, 44, 58, "dark")
    b.connector(10, 70, 0)
    return m


def demolish():
    m = Model()
    b = m.main
    b.box(0, 0, 100, 100, 0, 6, "hazard")
    return m


def scav_factory():
    m = Model()
    b = m.main
    w, d = span(2), span(1)
    b.box(0, 0, w - 20, d - 10, 0, 70, "scavpaint", top="rust", sides=("plank", "rust", "plank", "rust"))
    b.wedge(0, 0, w - 10, d, 70, 96, "rust", top="roof")
    b.cylinder(8, 70, 130, "rust", cx=w / 2 - 30, cz=-20, cap="black")
    return m


def scav_tower():
    m = Model()
    b = m.main
    for x in (-26, 26):
        for z in (-26, 26):
            b.box(x, z, 8, 8, 0, 100, "plank")
    b.box(0, 0, 76, 76, 100, 110, "plank", top="plank")
    b.box(0, 0, 60, 60, 110, 124, "rust")
    b.connector(0, 110, 0)
    return m


def scav_bunker():
    """A squat round pillbox of patched concrete behind a ring of sandbags on a square pad, a dark firing slit all
    round under a rusty lid: a square box with a flat top read as a crate. It keeps the old box's extents and
    weapon mount, which the game's aiming, sight and footprint take from the model."""
    m = Model()
    b = m.main
    b.box(0, 0, 100, 100, 0, 2, "darkconcrete", top="darkconcrete")
    for k in range(12):
        with b.frame(yaw=k * 30 + (7 if k % 2 else 0)):
            b.frustum(40, 0, 12, 18, 9, 15, 2, 14 if k % 3 else 17, "canvas")
    b.cylinder(32, 2, 24, "darkconcrete", r1=30, segments=8)
    b.cylinder(28, 24, 36, "black", segments=8)
    b.cylinder(34, 36, 47, "rust", r1=29, segments=8, cap="rust", bottom=True)
    with b.frame(-6, 47, 4, yaw=20):
        b.box(0, 0, 30, 22, 0, 3, "scavpaint")
    for k in range(4):
        with b.frame(yaw=45 + k * 90):
            b.box(31, 0, 6, 8, 20, 38, "plank")
    b.connector(0, 50, 0)
    return m


def structure_models():
    return {
        "structs/vxhq.pie": hq,
        "structs/vxfactory.pie": lambda: factory(0),
        "structs/vxfactory1.pie": lambda: factory(1),
        "structs/vxfactory2.pie": lambda: factory(2),
        "structs/vxfacmod.pie": factory_module,
        "structs/vxlab.pie": lambda: lab(0),
        "structs/vxlab1.pie": lambda: lab(1),
        "structs/vxlabmod.pie": lab_module,
        "structs/vxpower.pie": lambda: power(0),
        "structs/vxpower1.pie": lambda: power(1),
        "structs/vxpowmod.pie": power_module,
        "structs/vxderrick.pie": lambda: derrick(False),
        "structs/vxderrick-pump.pie": lambda: derrick(True),
        "structs/vxcybfac.pie": cyborg_factory,
        "structs/vxvtolfac.pie": vtol_factory,
        "structs/vxuplink.pie": uplink,
        "structs/vxlassat.pie": lassat,
        "structs/vxwall.pie": wall,
        "structs/vxtower.pie": lambda: tower("darkconcrete", "gunmetal"),
        "structs/vxsensortower.pie": lambda: tower("steel", "blue", 140),
        "structs/vxcbtower.pie": lambda: tower("steel", "orange", 140),
        "structs/vxhardpoint.pie": hardpoint,
        "structs/vxmortarpit.pie": lambda: pit(1, "olive"),
        "structs/vxhowitzerpit.pie": lambda: pit(2, "olive"),
        "structs/vxseekerpit.pie": lambda: pit(1, "darkconcrete", 40),
        "structs/vxaasite.pie": lambda: pit(1, "steel", 20),
        "structs/vxvtolpad.pie": vtol_pad,
        "structs/vxrepairfac.pie": repair_facility,
        "structs/vxdemolish.pie": demolish,
        "structs/vxscavfac.pie": scav_factory,
        "structs/vxscavtower.pie": scav_tower,
        "structs/vxscavbunker.pie": scav_bunker,
    }


# Features.
def oil_resource():
    m = Model()
    b = m.main
    b.cylinder(46, 0, 3, "oil", cap="oil", segments=12)
    b.cylinder(14, 0, 24, "rust", cap="black", segments=8, cx=-10, cz=6)
    b.box(20, -18, 10, 10, 0, 14, "rust")
    return m


def oil_drum():
    m = Model()
    b = m.main
    b.cylinder(14, 0, 40, "drum", cap="hatch", segments=10)
    b.cylinder(12, 0, 34, "drum", cap="hatch", segments=10, cx=24, cz=8)
    return m


def boulder():
    m = Model()
    b = m.main
    for x, z, r, h, seed in ((-40, -30, 70, 80, 0), (40, 20, 60, 60, 1), (-10, 50, 40, 40, 2), (50, -50, 36, 30, 3)):
        with b.frame(x, 0, z, yaw=seed * 37):
            b.cylinder(r, 0, h, "rock", r1=r * 0.45, segments=6 + seed, cap="rock")
    return m


def tree():
    m = Model()
    b = m.main
    b.cylinder(8, 0, 60, "bark", r1=5, segments=6)
    for y0, r in ((40, 50), (80, 40), (115, 28)):
        b.cylinder(r, y0, y0 + 60, "leaf", r1=2, segments=8)
    return m


def scrap_hut():
    m = Model()
    b = m.main
    b.box(0, 0, 100, 84, 0, 60, "rust", sides=("plank", "rust", "scavpaint", "rust"), top="roof")
    b.wedge(0, 0, 110, 94, 60, 84, "roof")
    b.box(0, 43, 26, 4, 0, 44, "black")
    return m


def wreck():
    m = Model()
    b = m.main
    with b.frame(0, 0, 0, yaw=20, roll=8):
        b.frustum(0, 0, 96, 130, 80, 100, 0, 40, "scorched", top="scorched")
        b.box(0, 10, 50, 50, 40, 58, "scorched")
        b.tube("z", 5, 20, 80, "scorched", at=(0, 50, 10), segments=5)
    return m


def feature_models():
    return {
        "features/vxoilres.pie": oil_resource,
        "features/vxoildrum.pie": oil_drum,
        "features/vxboulder.pie": boulder,
        "features/vxtree.pie": tree,
        "features/vxscraphut.pie": scrap_hut,
        "features/vxwreck.pie": wreck,
    }
