"""Meshes for the text model format (version 3): primitives placed through a frame stack, faces wound outwards
by construction, texture coordinates that spread each face over its material's cell of the model page."""
import math
from contextlib import contextmanager

from .page import cell_rect, PAGE, PAGE_SIZE


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _centroid(points):
    n = float(len(points))
    return (sum(p[0] for p in points) / n, sum(p[1] for p in points) / n, sum(p[2] for p in points) / n)


class Level:
    """One level of a model: points, triangles with their texture corners, connectors and an optional
    object animation."""

    def __init__(self):
        self.points = []
        self.index = {}
        self.polys = []  # (a, b, c, (uv, uv, uv), texanim or None)
        self.connectors = []
        self.anim = None  # (ms per frame, [(position xyz, rotation xyz in degrees, scale xyz)])
        self.stack = [lambda p: p]

    # --- placement -------------------------------------------------------------------------------------
    def _place(self, p):
        return self.stack[-1](p)

    @contextmanager
    def frame(self, x=0.0, y=0.0, z=0.0, yaw=0.0, pitch=0.0, roll=0.0, scale=1.0):
        """Places what is built inside at (x, y, z) of the current frame, turned by yaw (about y), pitch
        (about x) and roll (about z), in degrees."""
        outer = self.stack[-1]
        cy, sy = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
        cp, sp = math.cos(math.radians(pitch)), math.sin(math.radians(pitch))
        cr, sr = math.cos(math.radians(roll)), math.sin(math.radians(roll))

        def inner(p):
            px, py, pz = p[0] * scale, p[1] * scale, p[2] * scale
            px, py = px * cr - py * sr, px * sr + py * cr
            py, pz = py * cp - pz * sp, py * sp + pz * cp
            px, pz = px * cy + pz * sy, -px * sy + pz * cy
            return outer((px + x, py + y, pz + z))
        self.stack.append(inner)
        try:
            yield self
        finally:
            self.stack.pop()

    def point(self, p):
        q = self._place(p)
        key = (int(round(q[0])), int(round(q[1])), int(round(q[2])))
        if key not in self.index:
            self.index[key] = len(self.points)
            self.points.append(key)
        return self.index[key]

    def connector(self, x, y, z):
        """A connector at height y above (x, z); the file stores it as (x, z, y)."""
        q = self._place((x, y, z))
        self.connectors.append((int(round(q[0])), int(round(q[2])), int(round(q[1]))))

    # --- faces -----------------------------------------------------------------------------------------
    def face(self, corners, material, inside, uvs=None, texanim=None):
        """A convex face from its corners (local points, in order round the face), turned so that it faces
        away from `inside` (a local point). Texture corners default to the material cell's corners."""
        world = [self._place(c) for c in corners]
        centre = self._place(inside)
        if uvs is None:
            uvs = spread_uvs(material, len(corners))
        ids = [self.point(c) for c in corners]
        normal = _cross(_sub(world[1], world[0]), _sub(world[2], world[0]))
        if len(world) > 3 and _dot(normal, normal) < 1e-6:
            normal = _cross(_sub(world[2], world[0]), _sub(world[3], world[0]))
        # Faces are built with (b - a) x (c - a) pointing inwards and written in the reverse order.
        kept = _dot(normal, _sub(_centroid(world), centre)) < 0
        for i in range(1, len(ids) - 1):
            tri = [(ids[0], uvs[0]), (ids[i], uvs[i]), (ids[i + 1], uvs[i + 1])]
            if not kept:
                tri = [tri[0], tri[2], tri[1]]
            if len({t[0] for t in tri}) < 3:
                continue
            self.polys.append((tri[0][0], tri[1][0], tri[2][0], (tri[0][1], tri[1][1], tri[2][1]), texanim))

    def quad(self, a, b, c, d, material, inside):
        self.face([a, b, c, d], material, inside)

    # --- primitives ------------------------------------------------------------------------------------
    def frustum(self, cx, cz, w0, d0, w1, d1, y0, y1, material, top=None, bottom=False, shift=0.0, sides=None):
        """A box whose top face (w1 x d1, moved `shift` along z) may be smaller than its foot (w0 x d0);
        w1 = w0 and d1 = d0 make a plain box. `sides` names a material per side: front (+z), back, left, right."""
        b = [(cx - w0 / 2, y0, cz - d0 / 2), (cx + w0 / 2, y0, cz - d0 / 2), (cx + w0 / 2, y0, cz + d0 / 2),
             (cx - w0 / 2, y0, cz + d0 / 2)]
        t = [(cx - w1 / 2, y1, cz + shift - d1 / 2), (cx + w1 / 2, y1, cz + shift - d1 / 2),
             (cx + w1 / 2, y1, cz + shift + d1 / 2), (cx - w1 / 2, y1, cz + shift + d1 / 2)]
        inside = (cx, (y0 + y1) / 2, cz + shift / 2)
        front, back, left, right = sides or (material,) * 4
        self.face(t, top or material, inside)
        if bottom:
            self.face(b, material, inside)
        self.face([b[3], b[2], t[2], t[3]], front, inside)
        self.face([b[1], b[0], t[0], t[1]], back, inside)
        self.face([b[0], b[3], t[3], t[0]], left, inside)
        self.face([b[2], b[1], t[1], t[2]], right, inside)

    def box(self, cx, cz, w, d, y0, y1, material, top=None, bottom=False, sides=None):
        self.frustum(cx, cz, w, d, w, d, y0, y1, material, top, bottom, sides=sides)

    def wedge(self, cx, cz, w, d, y0, y1, material, top=None):
        """A ramp rising from the back (-z) at y0 to the front (+z) at y1, as a glacis or roof slope."""
        b = [(cx - w / 2, y0, cz - d / 2), (cx + w / 2, y0, cz - d / 2), (cx + w / 2, y0, cz + d / 2),
             (cx - w / 2, y0, cz + d / 2)]
        t = [(cx - w / 2, y1, cz + d / 2), (cx + w / 2, y1, cz + d / 2)]
        inside = (cx, y0 + (y1 - y0) / 3, cz + d / 6)
        self.face([b[0], b[1], t[1], t[0]], top or material, inside)
        self.face([b[3], b[2], t[1], t[0]], material, inside)
        self.face([b[0], b[3], t[0]], material, inside)
        self.face([b[1], b[2], t[1]], material, inside)

    def cylinder(self, r0, y0, y1, material, r1=None, segments=10, cap=None, bottom=False, cx=0.0, cz=0.0):
        """An upright cylinder (or cone frustum when r1 differs) round (cx, cz)."""
        r1 = r0 if r1 is None else r1
        ring0 = [(cx + r0 * math.cos(2 * math.pi * i / segments), y0, cz + r0 * math.sin(2 * math.pi * i / segments))
                 for i in range(segments)]
        ring1 = [(cx + r1 * math.cos(2 * math.pi * i / segments), y1, cz + r1 * math.sin(2 * math.pi * i / segments))
                 for i in range(segments)]
        inside = (cx, (y0 + y1) / 2, cz)
        u0, v0, u1, v1 = cell_rect(material)
        for i in range(segments):
            j = (i + 1) % segments
            ua, ub = u0 + (u1 - u0) * i / segments, u0 + (u1 - u0) * (i + 1) / segments
            if r1 > 0.5:
                self.face([ring0[i], ring0[j], ring1[j], ring1[i]], material, inside,
                          uvs=[(ua, v1), (ub, v1), (ub, v0), (ua, v0)])
            else:
                self.face([ring0[i], ring0[j], (cx, y1, cz)], material, inside,
                          uvs=[(ua, v1), (ub, v1), ((ua + ub) / 2, v0)])
        if cap and r1 > 0.5:
            self.face(ring1, cap, inside, uvs=disc_uvs(cap, segments))
        if bottom:
            self.face(ring0, cap or material, inside, uvs=disc_uvs(cap or material, segments))

    def tube(self, axis, r, a0, a1, material, cap=None, segments=8, at=(0.0, 0.0, 0.0), r1=None):
        """A cylinder lying along `axis` ("x" or "z") from a0 to a1 through the point `at`."""
        if axis == "z":
            with self.frame(at[0], at[1], at[2], pitch=90):
                # After the pitch the cylinder's height runs along +z; its start is at y = a0.
                self.cylinder(r, a0, a1, material, r1=r1, segments=segments, cap=cap, bottom=True)
        else:
            with self.frame(at[0], at[1], at[2], roll=-90):
                self.cylinder(r, a0, a1, material, r1=r1, segments=segments, cap=cap, bottom=True)

    def dome(self, r, y0, material, rings=4, segments=12, cx=0.0, cz=0.0, squash=1.0):
        inside = (cx, y0 + r * squash / 3, cz)
        prev = None
        u0, v0, u1, v1 = cell_rect(material)
        for k in range(rings + 1):
            a = (math.pi / 2) * k / rings
            rr, yy = r * math.cos(a), y0 + r * squash * math.sin(a)
            ring = [(cx + rr * math.cos(2 * math.pi * i / segments), yy, cz + rr * math.sin(2 * math.pi * i / segments))
                    for i in range(segments)]
            if prev is not None:
                for i in range(segments):
                    j = (i + 1) % segments
                    ua, ub = u0 + (u1 - u0) * i / segments, u0 + (u1 - u0) * (i + 1) / segments
                    va, vb = v1 - (v1 - v0) * (k - 1) / rings, v1 - (v1 - v0) * k / rings
                    if k == rings:
                        self.face([prev[i], prev[j], ring[0]], material, inside, uvs=[(ua, va), (ub, va), (ua, vb)])
                    else:
                        self.face([prev[i], prev[j], ring[j], ring[i]], material, inside,
                                  uvs=[(ua, va), (ub, va), (ub, vb), (ua, vb)])
            prev = ring

    def billboard(self, size, material_rect, frames, interval, per_row, height=0.0):
        """A square facing +z centred at `height`, textured from the first frame of an animation strip."""
        u0, v0, fw, fh = material_rect
        e = 0.5 / 512
        s = size / 2
        corners = [(-s, height - s, 0), (s, height - s, 0), (s, height + s, 0), (-s, height + s, 0)]
        uvs = [(u0 + e, v0 + fh - e), (u0 + fw - e, v0 + fh - e), (u0 + fw - e, v0 + e), (u0 + e, v0 + e)]
        ids = [self.point(c) for c in corners]
        anim = (frames, interval, fw, fh) if frames > 1 else None
        # Seen from the camera: the effect drawing turns the model to face it; both sides are drawn.
        for order in ((0, 1, 2, 3), (0, 3, 2, 1)):
            a, b, c, d = (ids[i] for i in order)
            ua, ub, uc, ud = (uvs[i] for i in order)
            self.polys.append((a, b, c, (ua, ub, uc), anim))
            self.polys.append((a, c, d, (ua, uc, ud), anim))

    def animate(self, ms_per_frame, frames):
        """An object animation: frames of (position, rotation in degrees, scale)."""
        self.anim = (ms_per_frame, frames)


def spread_uvs(material, n):
    u0, v0, u1, v1 = cell_rect(material)
    if n == 4:
        return [(u0, v1), (u1, v1), (u1, v0), (u0, v0)]
    if n == 3:
        return [(u0, v1), (u1, v1), ((u0 + u1) / 2, v0)]
    return disc_uvs(material, n)


def disc_uvs(material, n):
    u0, v0, u1, v1 = cell_rect(material)
    cu, cv, ru, rv = (u0 + u1) / 2, (v0 + v1) / 2, (u1 - u0) / 2, (v1 - v0) / 2
    return [(cu + ru * math.cos(2 * math.pi * i / n), cv + rv * math.sin(2 * math.pi * i / n)) for i in range(n)]


class Model:
    """A model file: one or more levels drawn together, one texture page."""

    def __init__(self, levels=1, page=PAGE, page_size=PAGE_SIZE, flags=0x10200, extra_maps=True, interpolate=True):
        self.levels = [Level() for _ in range(levels)]
        self.interpolate = interpolate
        # Animation events: slot -> the model shown instead while the object plays that event.
        self.events = {}
        self.page = page
        self.page_size = page_size
        self.flags = flags
        self.extra_maps = extra_maps

    @property
    def main(self):
        return self.levels[0]

    def scaled(self, f):
        """The model made f times larger (points and connectors)."""
        for level in self.levels:
            level.points = [tuple(int(round(c * f)) for c in p) for p in level.points]
            level.connectors = [tuple(int(round(c * f)) for c in p) for p in level.connectors]
        return self

    def text(self):
        out = ["PIE 3", "TYPE %x" % self.flags]
        if not self.interpolate:
            # Turning parts step from frame to frame: blending would take the long way round past half a turn.
            out.append("INTERPOLATE 0")
        w, h = self.page_size if isinstance(self.page_size, tuple) else (self.page_size, self.page_size)
        out.append("TEXTURE 0 %s %d %d" % (self.page, w, h))
        if self.extra_maps:
            base = self.page[:-4]
            out += ["NORMALMAP 0 %s_nm.png" % base, "SPECULARMAP 0 %s_sm.png" % base]
        out += ["EVENT %d %s" % (slot, name) for slot, name in sorted(self.events.items())]
        out.append("LEVELS %d" % len(self.levels))
        for n, level in enumerate(self.levels, 1):
            out += ["LEVEL %d" % n, "POINTS %d" % len(level.points)]
            out += ["\t%d %d %d" % p for p in level.points]
            out.append("POLYGONS %d" % len(level.polys))
            for a, b, c, uv, anim in level.polys:
                # Written c, b, a: the reader's winding is the reverse of the builder's.
                coords = "%.4f %.4f %.4f %.4f %.4f %.4f" % (uv[2] + uv[1] + uv[0])
                if anim:
                    out.append("\t4200 3 %d %d %d %d %d %.4f %.4f %s" % ((c, b, a) + anim + (coords,)))
                else:
                    out.append("\t200 3 %d %d %d %s" % (c, b, a, coords))
            if level.connectors:
                out.append("CONNECTORS %d" % len(level.connectors))
                out += ["\t%d %d %d" % c for c in level.connectors]
            if level.anim:
                ms, frames = level.anim
                out.append("ANIMOBJECT %d 0 %d" % (ms, len(frames)))
                for i, (pos, rot, scale) in enumerate(frames):
                    # Position in thousandths with its second and third values exchanged; rotation in
                    # thousandths of a degree, turned the other way; as the reader expects.
                    out.append("\t%d %d %d %d %d %d %d %.3f %.3f %.3f" % (
                        i, round(pos[0] * 1000), round(pos[2] * 1000), round(pos[1] * 1000),
                        round(-rot[0] * 1000), round(-rot[2] * 1000), round(-rot[1] * 1000),
                        scale[0], scale[1], scale[2]))
        return "\n".join(out) + "\n"
