#!/usr/bin/env python3
"""Writes the game's models, assets/models/*.glb (glTF 2.0 binary).

Every model is made here from a few solids (boxes, prisms, cylinders, cones,
low blobs), flat-shaded, with a colour per face and ambient occlusion baked
into the vertices; the files are what the game loads, this script is how they
were made. Standard library only. Run from anywhere: python3 scripts/make_models.py
(--out DIR writes elsewhere; names after it make only those models). The output
is deterministic: running it again writes the same bytes, which a test checks
against the committed files.

Conventions (the game's): metres, y up, the model's front faces +z, the origin
at the centre of its footprint on the ground. Nodes the game changes are named:
"Walls", "Roof", "Body", "Awning" are drawn white so that the game tints them
per instance; limbs and moving parts have their pivot at the node's origin.
Colours below are written as shown on screen (sRGB) and stored linear, as
glTF wants them. Occlusion is the application attribute _AO (float,
1 = open sky, lower in corners, under eaves and near the ground). Windows that
the game lights after dark carry the application attribute _GLOW (float, one
value in (0, 1] per window, 0 elsewhere; only meshes with such a window have it).
"""

import json
import math
import os
import struct
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "assets", "models")

# ---------------------------------------------------------------- palette

WHITE = (1.0, 1.0, 1.0)
GLASS = (0.16, 0.24, 0.34)
GLASS_LIT = (0.55, 0.68, 0.78)
FRAME = (0.95, 0.94, 0.9)
DOOR_WOOD = (0.45, 0.27, 0.15)
DOOR_BLUE = (0.18, 0.32, 0.55)
PLINTH = (0.55, 0.53, 0.5)
STONE = (0.72, 0.7, 0.66)
DARK_ROOF = (0.28, 0.28, 0.3)
CHIMNEY = (0.6, 0.33, 0.25)
METAL = (0.35, 0.36, 0.38)
STEEL = (0.62, 0.64, 0.66)
RUBBER = (0.08, 0.08, 0.09)
LAMP_GLOW = (1.0, 0.93, 0.7)
HEADLIGHT = (0.98, 0.96, 0.86)
TAIL = (0.75, 0.08, 0.06)
BARK = (0.42, 0.28, 0.16)
LEAF = (0.28, 0.55, 0.22)
LEAF_DARK = (0.2, 0.44, 0.2)
PINE = (0.16, 0.4, 0.24)
SIGN_GREEN = (0.1, 0.5, 0.3)
SIGN_YELLOW = (1.0, 0.8, 0.1)
WOOD_PALE = (0.9, 0.86, 0.76)


def to_linear(c):
    return tuple(x / 12.92 if x <= 0.04045 else ((x + 0.055) / 1.055) ** 2.4 for x in c)


# ---------------------------------------------------------------- vectors

def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(dot(a, a))
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-12 else (0.0, 1.0, 0.0)


# ---------------------------------------------------------------- modelling

class Node:
    """A named part of a model: faces in its own frame, placed at `at`."""

    def __init__(self, name, at=(0.0, 0.0, 0.0)):
        self.name = name
        self.at = at
        self.faces = []     # (points, colour, solid index, glow)
        self.solids = []    # AABBs in the node's frame, the occluders
        self.children = []

    def child(self, name, at=(0.0, 0.0, 0.0)):
        n = Node(name, at)
        self.children.append(n)
        return n

    def _solid(self, pts):
        lo = tuple(min(p[i] for p in pts) for i in range(3))
        hi = tuple(max(p[i] for p in pts) for i in range(3))
        self.solids.append((lo, hi))
        return len(self.solids) - 1

    def poly(self, pts, colour, solid=-1, away=None, glow=0.0):
        """A flat face, wound to face away from its solid's centre or from `away`;
        a face with neither (a thin sheet) gets both sides."""
        pts = list(pts)
        if solid >= 0:
            lo, hi = self.solids[solid]
            away = mul(add(lo, hi), 0.5)
        n = cross(sub(pts[1], pts[0]), sub(pts[2], pts[0]))
        if away is None:
            self.faces.append((pts, colour, solid, glow))
            self.faces.append((list(reversed(pts)), colour, solid, glow))
            return
        centroid = mul(tuple(sum(p[i] for p in pts) for i in range(3)), 1.0 / len(pts))
        if dot(n, sub(centroid, away)) < 0:
            pts.reverse()
        self.faces.append((pts, colour, solid, glow))

    def box(self, lo, hi, colour, bottom=False, colours=None, glow=0.0):
        """An axis-aligned box; `colours` may override per face: +x -x +y -y +z -z."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        s = self._solid([lo, hi])
        c = colours or {}
        faces = {
            "+x": [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)],
            "-x": [(x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0)],
            "+y": [(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)],
            "-y": [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],
            "+z": [(x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1)],
            "-z": [(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)],
        }
        for key, pts in faces.items():
            if key == "-y" and not bottom:
                continue
            self.poly(pts, c.get(key, colour), s, glow=glow)

    def gable(self, x0, x1, z0, z1, y0, y1, colour, end_colour=None, overhang=0.0, along_z=True):
        """A pitched roof: ridge at y1 over the middle, eaves at y0."""
        s = self._solid([(x0 - overhang, y0, z0 - overhang), (x1 + overhang, y1, z1 + overhang)])
        end = end_colour or colour
        if along_z:
            xm = (x0 + x1) / 2
            a, b = x0 - overhang, x1 + overhang
            f, k = z1 + overhang, z0 - overhang
            self.poly([(a, y0, k), (a, y0, f), (xm, y1, f), (xm, y1, k)], colour, s)
            self.poly([(b, y0, f), (b, y0, k), (xm, y1, k), (xm, y1, f)], colour, s)
            self.poly([(x0, y0, z1), (x1, y0, z1), (xm, y1, z1)], end, s)
            self.poly([(x1, y0, z0), (x0, y0, z0), (xm, y1, z0)], end, s)
            self.poly([(a, y0, k), (b, y0, k), (b, y0, f), (a, y0, f)], end, s)
        else:
            zm = (z0 + z1) / 2
            a, b = z0 - overhang, z1 + overhang
            l, r = x0 - overhang, x1 + overhang
            self.poly([(r, y0, b), (l, y0, b), (l, y1, zm), (r, y1, zm)], colour, s)
            self.poly([(l, y0, a), (r, y0, a), (r, y1, zm), (l, y1, zm)], colour, s)
            self.poly([(x1, y0, z0), (x1, y0, z1), (x1, y1, zm)], end, s)
            self.poly([(x0, y0, z1), (x0, y0, z0), (x0, y1, zm)], end, s)
            self.poly([(l, y0, a), (l, y0, b), (r, y0, b), (r, y0, a)], end, s)

    def cylinder(self, base, radius, height, colour, sides=8, axis="y", caps=True, top_colour=None):
        pts_lo, pts_hi = [], []
        for i in range(sides):
            t = 2 * math.pi * (i + 0.5) / sides
            u, v = radius * math.cos(t), radius * math.sin(t)
            if axis == "y":
                pts_lo.append(add(base, (u, 0, v)))
                pts_hi.append(add(base, (u, height, v)))
            elif axis == "x":
                pts_lo.append(add(base, (0, u, v)))
                pts_hi.append(add(base, (height, u, v)))
            else:
                pts_lo.append(add(base, (u, v, 0)))
                pts_hi.append(add(base, (u, v, height)))
        s = self._solid(pts_lo + pts_hi)
        for i in range(sides):
            j = (i + 1) % sides
            self.poly([pts_lo[i], pts_lo[j], pts_hi[j], pts_hi[i]], colour, s)
        if caps:
            self.poly(pts_hi, top_colour or colour, s)
            self.poly(list(reversed(pts_lo)), top_colour or colour, s)

    def cone(self, base, radius, height, colour, sides=8):
        ring = [add(base, (radius * math.cos(2 * math.pi * (i + 0.5) / sides), 0,
                           radius * math.sin(2 * math.pi * (i + 0.5) / sides))) for i in range(sides)]
        apex = add(base, (0, height, 0))
        s = self._solid(ring + [apex])
        for i in range(sides):
            self.poly([ring[i], ring[(i + 1) % sides], apex], colour, s)
        self.poly(list(reversed(ring)), colour, s)

    def blob(self, centre, radii, colour, colour2=None):
        """A low-poly ellipsoid (an icosahedron, faces alternately shaded)."""
        t = (1 + math.sqrt(5)) / 2
        v = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
             (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
        f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11),
             (6, 2, 10), (8, 6, 7), (9, 8, 1)]
        pts = [add(centre, (x / math.sqrt(1 + t * t) * radii[0], y / math.sqrt(1 + t * t) * radii[1],
                            z / math.sqrt(1 + t * t) * radii[2])) for x, y, z in v]
        s = self._solid(pts)
        for i, (a, b, c) in enumerate(f):
            self.poly([pts[a], pts[b], pts[c]], colour2 if colour2 and i % 3 == 0 else colour, s)


class Windows:
    """Numbers the lit windows of one model: spread over (0, 1] so that any share
    the game lights picks windows all over the house, not one floor."""
    count = 0

    @classmethod
    def next(cls):
        cls.count += 1
        return 0.05 + 0.95 * ((cls.count * 0.6180339887) % 1.0)


def window(node, face, u, v, w, h, wall, glass=GLASS, frame=FRAME, depth=0.06, sill=True):
    """A framed window on a wall facing `face` (+z, -z, +x, -x) at wall coordinate `wall`;
    (u, v) is the window's centre along the wall and its height. Its pane lights after dark."""
    def place(a0, a1, b0, b1, d0, d1):
        if face == "+z":
            return (a0, b0, wall + d0), (a1, b1, wall + d1)
        if face == "-z":
            return (a0, b0, wall - d1), (a1, b1, wall - d0)
        if face == "+x":
            return (wall + d0, b0, a0), (wall + d1, b1, a1)
        return (wall - d1, b0, a0), (wall - d0, b1, a1)
    f = 0.09
    lo, hi = place(u - w / 2 - f, u + w / 2 + f, v - h / 2 - f, v + h / 2 + f, -0.02, depth * 0.6)
    node.box(lo, hi, frame)
    lo, hi = place(u - w / 2, u + w / 2, v - h / 2, v + h / 2, -0.02, depth)
    node.box(lo, hi, glass, glow=Windows.next())
    # The glazing bar: a window reads as a window from afar.
    lo, hi = place(u - 0.03, u + 0.03, v - h / 2, v + h / 2, -0.02, depth + 0.02)
    node.box(lo, hi, frame)
    if sill:
        lo, hi = place(u - w / 2 - 0.15, u + w / 2 + 0.15, v - h / 2 - 0.16, v - h / 2 - 0.06, -0.02, depth + 0.12)
        node.box(lo, hi, STONE)


def door(node, face, u, wall, w, h, colour, glass=GLASS):
    def place(a0, a1, b0, b1, d0, d1):
        if face == "+z":
            return (a0, b0, wall + d0), (a1, b1, wall + d1)
        return (wall + d0, b0, a0), (wall + d1, b1, a1)
    lo, hi = place(u - w / 2 - 0.1, u + w / 2 + 0.1, 0.0, h + 0.1, -0.02, 0.05)
    node.box(lo, hi, FRAME)
    lo, hi = place(u - w / 2, u + w / 2, 0.0, h, -0.02, 0.08)
    node.box(lo, hi, colour)
    lo, hi = place(u - w / 4, u + w / 4, h * 0.62, h * 0.88, -0.02, 0.1)
    node.box(lo, hi, glass)
    # A step up to the door.
    lo, hi = place(u - w / 2 - 0.2, u + w / 2 + 0.2, 0.0, 0.15, -0.02, 0.45)
    node.box(lo, hi, STONE)


# ---------------------------------------------------------------- the models

def house_gabled():
    """Two floors, the gable to the street, a chimney; 10 x 12 m, 8 m to the ridge."""
    root = Node("HouseGabled")
    walls = root.child("Walls")
    hw, hd, eave = 5.0, 6.0, 5.6
    walls.box((-hw, 0, -hd), (hw, eave, hd), WHITE)
    roof = root.child("Roof")
    roof.gable(-hw, hw, -hd, hd, eave, 8.0, WHITE, end_colour=WHITE, overhang=0.35)
    d = root.child("Details")
    d.box((-hw - 0.05, 0, -hd - 0.05), (hw + 0.05, 0.45, hd + 0.05), PLINTH)
    door(d, "+z", -2.2, hd, 1.1, 2.2, DOOR_WOOD)
    for u in (1.2, 3.3):
        window(d, "+z", u, 1.55, 1.2, 1.3, hd)
    for u in (-3.0, 0.0, 3.0):
        window(d, "+z", u, 4.1, 1.1, 1.2, hd)
    window(d, "+z", 0.0, 6.5, 0.8, 0.8, hd)
    for face, wall in (("+x", hw), ("-x", -hw)):
        for u in (-3.5, 0.0, 3.5):
            window(d, face, u, 1.55, 1.1, 1.3, wall)
            window(d, face, u, 4.1, 1.1, 1.2, wall)
    for u in (-3.0, 0.0, 3.0):
        window(d, "-z", u, 1.55, 1.1, 1.3, -hd)
        window(d, "-z", u, 4.1, 1.1, 1.2, -hd)
    d.box((2.2, 6.2, -2.5), (3.0, 8.6, -1.7), CHIMNEY)
    d.box((2.1, 8.6, -2.6), (3.1, 8.8, -1.6), STONE)
    return root


def house_broad():
    """Two floors, the ridge along the street, a porch and dormers; 12 x 9 m."""
    root = Node("HouseBroad")
    hw, hd, eave = 6.0, 4.5, 5.4
    root.child("Walls").box((-hw, 0, -hd), (hw, eave, hd), WHITE)
    roof = root.child("Roof")
    roof.gable(-hw, hw, -hd, hd, eave, 7.6, WHITE, overhang=0.4, along_z=False)
    d = root.child("Details")
    d.box((-hw - 0.05, 0, -hd - 0.05), (hw + 0.05, 0.45, hd + 0.05), PLINTH)
    door(d, "+z", 0.0, hd, 1.2, 2.25, DOOR_BLUE)
    # Porch: a little roof on two posts.
    d.box((-1.3, 2.6, hd), (1.3, 2.75, hd + 1.4), DARK_ROOF)
    for x in (-1.15, 1.15):
        d.box((x - 0.08, 0, hd + 1.2), (x + 0.08, 2.6, hd + 1.36), FRAME)
    for u in (-4.2, -2.2, 2.2, 4.2):
        window(d, "+z", u, 1.6, 1.2, 1.35, hd)
    for u in (-4.2, -1.4, 1.4, 4.2):
        window(d, "+z", u, 4.0, 1.1, 1.2, hd)
        window(d, "-z", u, 1.6, 1.1, 1.3, -hd)
        window(d, "-z", u, 4.0, 1.1, 1.2, -hd)
    for face, wall in (("+x", hw), ("-x", -hw)):
        window(d, face, 0.0, 1.6, 1.1, 1.3, wall)
        window(d, face, 0.0, 4.0, 1.1, 1.2, wall)
        window(d, face, 0.0, 6.3, 0.7, 0.7, wall)
    d.box((-4.6, 6.0, -0.6), (-3.9, 8.3, 0.1), CHIMNEY)
    return root


def terrace_flat():
    """Three floors under a flat roof with a cornice; 9 x 10 m, 10 m tall."""
    root = Node("TerraceFlat")
    hw, hd, top = 4.5, 5.0, 9.6
    root.child("Walls").box((-hw, 0, -hd), (hw, top, hd), WHITE)
    roof = root.child("Roof")
    # The cornice and the parapet, tinted with the roof; the flat top is dark.
    roof.box((-hw - 0.25, top, -hd - 0.25), (hw + 0.25, top + 0.35, hd + 0.25), WHITE,
             colours={"+y": DARK_ROOF})
    d = root.child("Details")
    d.box((-hw - 0.05, 0, -hd - 0.05), (hw + 0.05, 0.5, hd + 0.05), PLINTH)
    d.box((-hw - 0.06, 3.05, -hd - 0.06), (hw + 0.06, 3.25, hd + 0.06), STONE)
    door(d, "+z", 2.6, hd, 1.15, 2.3, DOOR_WOOD)
    window(d, "+z", -1.6, 1.6, 2.6, 1.5, hd)
    for floor in (4.6, 7.7):
        for u in (-2.8, 0.0, 2.8):
            window(d, "+z", u, floor, 1.1, 1.5, hd)
            window(d, "-z", u, floor, 1.1, 1.5, -hd)
        for face, wall in (("+x", hw), ("-x", -hw)):
            for u in (-2.5, 2.5):
                window(d, face, u, floor, 1.0, 1.4, wall)
    for u in (-2.8, 0.0, 2.8):
        window(d, "-z", u, 1.6, 1.1, 1.4, -hd)
    return root


def shop_front():
    """A shop with a flat roof, a big window, a striped awning and a sign; 10 x 10 m."""
    root = Node("ShopFront")
    hw, hd, top = 5.0, 5.0, 4.8
    root.child("Walls").box((-hw, 0, -hd), (hw, top, hd), WHITE)
    root.child("Roof").box((-hw - 0.2, top, -hd - 0.2), (hw + 0.2, top + 0.4, hd + 0.2), WHITE,
                           colours={"+y": DARK_ROOF})
    d = root.child("Details")
    d.box((-hw - 0.05, 0, -hd - 0.05), (hw + 0.05, 0.3, hd + 0.05), PLINTH)
    # The shop window: one wide pane with mullions, lit from inside.
    d.box((-4.3, 0.3, hd - 0.02), (1.9, 2.9, hd + 0.08), FRAME)
    d.box((-4.15, 0.55, hd), (1.75, 2.75, hd + 0.12), GLASS_LIT, glow=Windows.next())
    for u in (-2.2, -0.25):
        d.box((u - 0.04, 0.55, hd), (u + 0.04, 2.75, hd + 0.14), FRAME)
    door(d, "+z", 3.3, hd, 1.3, 2.4, GLASS_LIT, glass=FRAME)
    awning = root.child("Awning")
    # Stripes: every other one white, the rest tinted with the awning.
    n = 8
    for i in range(n):
        x0 = -hw + 0.1 + i * (2 * hw - 0.2) / n
        x1 = x0 + (2 * hw - 0.2) / n
        colour = WHITE if i % 2 == 0 else (0.92, 0.92, 0.9)
        awning.poly([(x1, 3.1, hd), (x0, 3.1, hd), (x0, 2.7, hd + 1.3), (x1, 2.7, hd + 1.3)], colour)
        awning.poly([(x0, 2.7, hd + 1.3), (x0, 2.7, hd), (x1, 2.7, hd), (x1, 2.7, hd + 1.3)], colour)
        awning.poly([(x0, 2.7, hd + 1.3), (x1, 2.7, hd + 1.3), (x1, 2.45, hd + 1.3), (x0, 2.45, hd + 1.3)],
                    colour if i % 2 else (0.8, 0.8, 0.8))
    sign = root.child("Sign")
    sign.box((-3.6, 3.45, hd), (3.6, 4.35, hd + 0.15), WHITE, colours={"+z": (0.98, 0.97, 0.92)})
    for i in range(5):
        x = -2.8 + i * 1.4
        d.box((x, 3.62, hd + 0.15), (x + 0.9, 4.18, hd + 0.2), (0.15, 0.15, 0.18))
    for face, wall in (("+x", hw), ("-x", -hw)):
        window(d, face, -1.5, 1.7, 1.2, 1.2, wall)
        window(d, face, 2.0, 1.7, 1.2, 1.2, wall)
    window(d, "-z", 0.0, 1.7, 1.2, 1.2, -hd)
    return root


def tree_broadleaf():
    root = Node("TreeBroadleaf")
    d = root.child("Tree")
    d.cylinder((0, 0, 0), 0.22, 2.6, BARK, sides=6)
    d.blob((0, 3.6, 0), (1.7, 1.6, 1.7), LEAF, LEAF_DARK)
    d.blob((0.7, 4.6, 0.3), (1.1, 1.0, 1.1), LEAF, LEAF_DARK)
    d.blob((-0.8, 4.3, -0.4), (1.0, 1.0, 1.0), LEAF_DARK, LEAF)
    return root


def tree_pine():
    root = Node("TreePine")
    d = root.child("Tree")
    d.cylinder((0, 0, 0), 0.2, 1.4, BARK, sides=6)
    d.cone((0, 1.1, 0), 1.6, 2.4, PINE, sides=7)
    d.cone((0, 2.4, 0), 1.25, 2.2, PINE, sides=7)
    d.cone((0, 3.6, 0), 0.85, 2.0, PINE, sides=7)
    return root


def car_hatchback():
    """A small parked car, 2 x 4.3 m, 1.45 m tall; the body is tinted per car."""
    root = Node("CarHatchback")
    body = root.child("Body")
    body.box((-0.9, 0.3, -2.1), (0.9, 0.95, 2.1), WHITE)
    cabin = (0.0, 0.9, -0.5)
    body.poly([(-0.8, 0.95, -1.9), (-0.8, 0.95, 1.0), (-0.7, 1.45, 0.5), (-0.7, 1.45, -1.7)], WHITE, away=cabin)
    body.poly([(0.8, 0.95, 1.0), (0.8, 0.95, -1.9), (0.7, 1.45, -1.7), (0.7, 1.45, 0.5)], WHITE, away=cabin)
    body.poly([(-0.7, 1.45, -1.7), (-0.7, 1.45, 0.5), (0.7, 1.45, 0.5), (0.7, 1.45, -1.7)], WHITE, away=cabin)
    d = root.child("Details")
    # Glass: windscreen, rear window and the side windows.
    d.poly([(0.8, 0.97, 1.01), (-0.8, 0.97, 1.01), (-0.7, 1.43, 0.51), (0.7, 1.43, 0.51)], GLASS, away=cabin)
    d.poly([(-0.8, 0.97, -1.92), (0.8, 0.97, -1.92), (0.7, 1.43, -1.72), (-0.7, 1.43, -1.72)], GLASS, away=cabin)
    for x, s in ((-0.815, -1), (0.815, 1)):
        pts = [(x, 1.0, 0.85), (x, 1.0, -1.75), (x - s * 0.09, 1.4, -1.62), (x - s * 0.09, 1.4, 0.45)]
        d.poly(pts, GLASS, away=cabin)
    d.box((-0.92, 0.25, 2.05), (0.92, 0.5, 2.2), METAL)
    d.box((-0.92, 0.25, -2.2), (0.92, 0.5, -2.05), METAL)
    for x in (-0.62, 0.62):
        d.box((x - 0.2, 0.68, 2.08), (x + 0.2, 0.85, 2.14), HEADLIGHT)
        d.box((x - 0.18, 0.7, -2.14), (x + 0.18, 0.86, -2.08), TAIL)
    for x in (-0.8, 0.6):
        for z in (-1.35, 1.35):
            d.cylinder((x, 0.33, z), 0.33, 0.2, RUBBER, sides=10, axis="x", top_colour=STEEL)
    return root


def street_lamp():
    root = Node("StreetLamp")
    d = root.child("Lamp")
    d.box((-0.2, 0, -0.2), (0.2, 0.4, 0.2), METAL)
    d.cylinder((0, 0.4, 0), 0.08, 5.2, METAL, sides=6)
    d.box((-0.05, 5.5, -0.05), (0.05, 5.6, 1.3), METAL)
    d.box((-0.22, 5.35, 1.0), (0.22, 5.6, 1.6), METAL)
    d.box((-0.17, 5.3, 1.05), (0.17, 5.36, 1.55), LAMP_GLOW)
    return root


def bus_shelter():
    """A shelter open to the road (+z), with a bench, a glass back and the stop's sign."""
    root = Node("BusShelter")
    d = root.child("Shelter")
    hw, back, front, top = 2.0, -0.7, 0.7, 2.5
    for x in (-hw, hw):
        d.box((x - 0.06, 0, back - 0.06), (x + 0.06, top, back + 0.06), METAL)
        d.box((x - 0.06, 0, front - 0.06), (x + 0.06, top, front + 0.06), METAL)
    d.box((-hw - 0.15, top, back - 0.2), (hw + 0.15, top + 0.12, front + 0.25), STEEL)
    d.box((-hw, 0.1, back - 0.03), (hw, top - 0.1, back + 0.03), GLASS_LIT)
    for x in (-hw,):
        d.box((x - 0.03, 0.1, back), (x + 0.03, top - 0.1, front - 0.1), GLASS_LIT)
    # An advert panel at the closed end.
    d.box((hw - 0.05, 0.5, back + 0.05), (hw + 0.05, 2.2, front - 0.15), (0.95, 0.6, 0.15))
    d.box((-1.4, 0.45, back + 0.1), (1.4, 0.52, back + 0.5), WOOD_PALE)
    for x in (-1.2, 1.2):
        d.box((x - 0.05, 0, back + 0.2), (x + 0.05, 0.45, back + 0.4), METAL)
    # The stop's sign on its own pole by the kerb: a round green plate with a bus.
    sign = root.child("Sign", (hw + 0.8, 0, front + 0.3))
    sign.cylinder((0, 0, 0), 0.05, 2.9, STEEL, sides=6)
    sign.cylinder((0, 2.5, -0.03), 0.38, 0.06, SIGN_GREEN, sides=12, axis="z")
    sign.box((-0.22, 2.43, 0.03), (0.22, 2.63, 0.06), SIGN_YELLOW)
    sign.box((-0.2, 2.63, 0.03), (0.2, 2.72, 0.06), WHITE)
    for x in (-0.13, 0.13):
        sign.box((x - 0.04, 2.37, 0.03), (x + 0.04, 2.45, 0.07), RUBBER)
    return root


def fence_picket():
    """A 2 m section of white picket fence along x."""
    root = Node("FencePicket")
    d = root.child("Fence")
    d.box((-1.0, 0.3, -0.04), (1.0, 0.38, 0.0), FRAME)
    d.box((-1.0, 0.72, -0.04), (1.0, 0.8, 0.0), FRAME)
    for i in range(8):
        x = -0.94 + i * 0.25
        d.box((x - 0.045, 0, 0.0), (x + 0.045, 0.95, 0.05), FRAME)
        d.poly([(x - 0.045, 0.95, 0.05), (x + 0.045, 0.95, 0.05), (x, 1.05, 0.05)], FRAME)
    return root


SKIN = (0.93, 0.76, 0.62)
HAIR = (0.25, 0.17, 0.1)
SHOE = (0.12, 0.1, 0.1)


def person():
    """A low-poly person 1.75 m tall facing +z. Limbs hang from pivots at hips
    and shoulders (their nodes' origins) so the game swings them to walk;
    "Shirt", "ArmL", "ArmR" are tinted with the shirt, "LegL", "LegR" with the
    trousers."""
    root = Node("Person")
    shirt = root.child("Shirt")
    shirt.box((-0.22, 0.92, -0.12), (0.22, 1.48, 0.12), WHITE)
    head = root.child("Head")
    head.box((-0.06, 1.48, -0.06), (0.06, 1.54, 0.06), SKIN)
    head.box((-0.12, 1.54, -0.12), (0.12, 1.78, 0.12), SKIN)
    head.box((-0.13, 1.7, -0.13), (0.13, 1.8, 0.13), HAIR)
    head.box((-0.13, 1.56, -0.13), (0.13, 1.72, -0.08), HAIR)
    for x in (-0.06, 0.06):
        head.box((x - 0.02, 1.66, 0.12), (x + 0.02, 1.69, 0.13), (0.1, 0.1, 0.12))
    for name, x in (("LegL", -0.11), ("LegR", 0.11)):
        leg = root.child(name, (x, 0.92, 0.0))
        leg.box((-0.09, -0.84, -0.09), (0.09, 0.0, 0.09), WHITE)
        leg.box((-0.095, -0.92, -0.1), (0.095, -0.84, 0.16), SHOE)
    for name, x in (("ArmL", -0.29), ("ArmR", 0.29)):
        arm = root.child(name, (x, 1.44, 0.0))
        arm.box((-0.065, -0.32, -0.065), (0.065, 0.0, 0.065), WHITE)
        arm.box((-0.055, -0.58, -0.055), (0.055, -0.32, 0.055), (0.97, 0.82, 0.7))
    return root


def legs4(node, dx, front, back, height, thick, colour, hoof=None):
    for x in (-dx, dx):
        for z in (front, back):
            node.box((x - thick / 2, 0, z - thick / 2), (x + thick / 2, height, z + thick / 2), colour)
            if hoof:
                node.box((x - thick / 2 - 0.01, 0, z - thick / 2 - 0.01), (x + thick / 2 + 0.01, 0.1, z + thick / 2 + 0.01),
                         hoof)


def bear():
    root = Node("Bear")
    d = root.child("Animal")
    fur, dark = (0.42, 0.29, 0.18), (0.3, 0.2, 0.12)
    legs4(d, 0.32, 0.55, -0.55, 0.55, 0.28, dark)
    d.box((-0.48, 0.45, -0.85), (0.48, 1.25, 0.75), fur)
    d.box((-0.4, 1.2, -0.2), (0.4, 1.38, 0.55), fur)  # shoulder hump
    d.box((-0.3, 0.85, 0.75), (0.3, 1.4, 1.25), fur)
    d.box((-0.14, 0.9, 1.25), (0.14, 1.12, 1.48), (0.62, 0.48, 0.34))
    d.box((-0.05, 1.06, 1.46), (0.05, 1.12, 1.5), (0.08, 0.06, 0.05))
    for x in (-0.22, 0.22):
        d.box((x - 0.07, 1.4, 0.9), (x + 0.07, 1.52, 1.0), dark)
        d.box((x * 0.55 - 0.03, 1.2, 1.25), (x * 0.55 + 0.03, 1.26, 1.27), (0.05, 0.05, 0.05))
    return root


def deer():
    root = Node("Deer")
    d = root.child("Animal")
    coat, belly, antler = (0.62, 0.42, 0.24), (0.86, 0.78, 0.64), (0.85, 0.78, 0.64)
    legs4(d, 0.17, 0.5, -0.5, 0.9, 0.1, coat, hoof=(0.15, 0.12, 0.1))
    d.box((-0.26, 0.88, -0.7), (0.26, 1.35, 0.7), coat, colours={"-y": belly})
    d.box((-0.11, 1.2, 0.55), (0.11, 1.8, 0.78), coat)
    d.box((-0.13, 1.72, 0.6), (0.13, 1.95, 1.05), coat)
    d.box((-0.07, 1.74, 1.03), (0.07, 1.84, 1.1), (0.1, 0.08, 0.07))
    d.box((-0.1, 1.2, -0.78), (0.1, 1.32, -0.7), belly)
    for s in (-1, 1):
        d.box((s * 0.08 - 0.025, 1.95, 0.72), (s * 0.08 + 0.025, 2.35, 0.77), antler)
        d.box((s * 0.08 - 0.02, 2.2, 0.72), (s * 0.3 + 0.02, 2.24, 0.76), antler)
        d.box((s * 0.26 - 0.02, 2.2, 0.72), (s * 0.26 + 0.02, 2.45, 0.76), antler)
        d.box((s * 0.12 - 0.03, 1.9, 0.62), (s * 0.2 + 0.03, 1.98, 0.68), coat)
    return root


def elephant():
    root = Node("Elephant")
    d = root.child("Animal")
    grey, light, tusk = (0.52, 0.52, 0.55), (0.6, 0.6, 0.63), (0.95, 0.92, 0.84)
    legs4(d, 0.6, 0.95, -0.95, 1.4, 0.5, grey, hoof=light)
    d.box((-0.95, 1.3, -1.5), (0.95, 3.0, 1.5), grey)
    d.box((-0.65, 1.9, 1.45), (0.65, 3.1, 2.3), grey)
    d.box((-0.2, 0.9, 2.15), (0.2, 2.2, 2.5), grey)
    d.box((-0.15, 0.5, 2.3), (0.15, 0.95, 2.6), grey)
    for s in (-1, 1):
        d.box((s * 0.65, 1.7, 1.45), (s * 1.35, 3.0, 1.6), light)
        d.box((s * 0.32 - 0.06, 1.5, 2.2), (s * 0.32 + 0.06, 1.95, 2.75), tusk)
        d.box((s * 0.35 - 0.05, 2.6, 2.28), (s * 0.35 + 0.05, 2.7, 2.31), (0.08, 0.08, 0.08))
    d.box((-0.06, 1.6, -1.7), (0.06, 2.6, -1.5), grey)
    return root


def giraffe():
    root = Node("Giraffe")
    d = root.child("Animal")
    coat, patch, mane = (0.92, 0.74, 0.36), (0.58, 0.36, 0.16), (0.5, 0.32, 0.14)
    legs4(d, 0.3, 0.6, -0.6, 1.75, 0.14, coat, hoof=(0.2, 0.15, 0.1))
    d.box((-0.45, 1.65, -0.85), (0.45, 2.35, 0.85), coat)
    d.box((-0.16, 2.1, 0.6), (0.16, 4.4, 0.92), coat)
    d.box((-0.05, 2.3, 0.52), (0.05, 4.3, 0.6), mane)
    d.box((-0.17, 4.25, 0.6), (0.17, 4.6, 1.3), coat)
    d.box((-0.1, 4.3, 1.3), (0.1, 4.48, 1.38), (0.3, 0.2, 0.12))
    for s in (-1, 1):
        d.box((s * 0.08 - 0.03, 4.6, 0.7), (s * 0.08 + 0.03, 4.82, 0.76), mane)
        d.box((s * 0.19, 4.45, 0.7), (s * 0.32, 4.55, 0.8), coat)
    # Patches on the back and the sides.
    for i, (z, y) in enumerate(((-0.55, 2.0), (-0.1, 2.15), (0.4, 1.9), (0.1, 1.8), (-0.4, 1.75))):
        d.box((-0.46, y - 0.12, z - 0.16), (0.46, y + 0.12, z + 0.16), patch)
    for y in (2.6, 3.2, 3.8):
        d.box((-0.17, y - 0.12, 0.66), (0.17, y + 0.12, 0.86), patch)
    return root


def guard_rail():
    """A 4 m length of steel guard rail along z on posts, 0.9 m high."""
    root = Node("GuardRail")
    d = root.child("Rail")
    for z in (-1.6, 0.0, 1.6):
        d.box((-0.07, 0, z - 0.07), (0.07, 0.85, z + 0.07), METAL)
    d.box((-0.12, 0.5, -2.0), (-0.02, 0.82, 2.0), STEEL, colours={"-x": (0.78, 0.8, 0.82)})
    d.box((-0.11, 0.58, -2.0), (-0.05, 0.62, 2.0), (0.5, 0.52, 0.55))
    # Red and white reflectors so the edge reads from far.
    for z in (-1.2, 1.2):
        d.box((-0.14, 0.62, z - 0.12), (-0.12, 0.72, z + 0.12), (0.9, 0.12, 0.1))
    return root


def track_support():
    """A concrete column with a cap, 1.6 m across and 10 m tall (scaled to each)."""
    root = Node("TrackSupport")
    d = root.child("Support")
    concrete, band = (0.7, 0.69, 0.66), (0.56, 0.55, 0.53)
    d.box((-1.0, 0, -1.0), (1.0, 0.6, 1.0), band)
    d.box((-0.7, 0.6, -0.7), (0.7, 9.2, 0.7), concrete)
    for y in (3.0, 6.0):
        d.box((-0.72, y, -0.72), (0.72, y + 0.15, 0.72), band)
    d.box((-0.95, 9.2, -0.95), (0.95, 10.0, 0.95), concrete)
    return root


def barrier_arm():
    """A car-park barrier: a post with its box at x = 0 and an arm along +x,
    4 m long, whose node "Arm" turns about its own origin (the hinge) to open."""
    root = Node("BarrierArm")
    post = root.child("Post")
    post.box((-0.25, 0, -0.25), (0.25, 1.05, 0.25), (0.95, 0.75, 0.12))
    post.box((-0.27, 1.0, -0.27), (0.27, 1.12, 0.27), METAL)
    arm = root.child("Arm", (0.0, 0.92, 0.0))
    n = 8
    for i in range(n):
        x0 = 0.25 + i * 3.9 / n
        arm.box((x0, -0.07, -0.06), (x0 + 3.9 / n, 0.07, 0.06), (0.9, 0.12, 0.1) if i % 2 else WHITE)
    return root


MODELS = {
    "person": person,
    "bear": bear,
    "deer": deer,
    "elephant": elephant,
    "giraffe": giraffe,
    "guard_rail": guard_rail,
    "track_support": track_support,
    "barrier_arm": barrier_arm,
    "house_gabled": house_gabled,
    "house_broad": house_broad,
    "terrace_flat": terrace_flat,
    "shop_front": shop_front,
    "tree_broadleaf": tree_broadleaf,
    "tree_pine": tree_pine,
    "car_hatchback": car_hatchback,
    "street_lamp": street_lamp,
    "bus_shelter": bus_shelter,
    "fence_picket": fence_picket,
}

# ---------------------------------------------------------------- occlusion

def hemisphere(count):
    """Fixed, evenly spread directions about +y, denser towards the pole (cosine-weighted)."""
    dirs = []
    golden = math.pi * (3 - math.sqrt(5))
    for i in range(count):
        r = math.sqrt((i + 0.5) / count)
        phi = i * golden
        dirs.append((r * math.cos(phi), math.sqrt(max(0.0, 1 - r * r)), r * math.sin(phi)))
    return dirs


RAYS = hemisphere(24)
REACH = 1.6


def ray_box(o, d, lo, hi, reach):
    t0, t1 = 0.0, reach
    for i in range(3):
        if abs(d[i]) < 1e-9:
            if o[i] < lo[i] or o[i] > hi[i]:
                return False
            continue
        a = (lo[i] - o[i]) / d[i]
        b = (hi[i] - o[i]) / d[i]
        if a > b:
            a, b = b, a
        t0 = max(t0, a)
        t1 = min(t1, b)
        if t0 > t1:
            return False
    return True


def occlusion(p, n, boxes, own, grounded):
    # A frame around the normal for the hemisphere's directions.
    t = norm(cross(n, (1, 0, 0) if abs(n[0]) < 0.9 else (0, 0, 1)))
    b = cross(n, t)
    o = add(p, mul(n, 0.03))
    hits = 0
    for rx, ry, rz in RAYS:
        d = add(add(mul(t, rx), mul(n, ry)), mul(b, rz))
        if grounded and d[1] < -1e-6 and o[1] / -d[1] < REACH:
            hits += 1
            continue
        for k, (lo, hi) in enumerate(boxes):
            if k != own and ray_box(o, d, lo, hi, REACH):
                hits += 1
                break
    return max(0.35, 1.0 - 0.75 * hits / len(RAYS))


# ---------------------------------------------------------------- glTF writer

def flatten(root):
    """Nodes depth first with their model-frame offsets; boxes in the model frame."""
    out = []

    def walk(node, offset, parent):
        here = add(offset, node.at)
        index = len(out)
        out.append((node, here, parent))
        for c in node.children:
            walk(c, here, index)
    walk(root, (0.0, 0.0, 0.0), -1)
    return out


def build(root):
    nodes = flatten(root)
    boxes, owner = [], {}
    for ni, (node, off, _) in enumerate(nodes):
        for si, (lo, hi) in enumerate(node.solids):
            owner[(ni, si)] = len(boxes)
            boxes.append((add(lo, off), add(hi, off)))
    grounded = True
    meshes = []
    for ni, (node, off, _) in enumerate(nodes):
        if not node.faces:
            meshes.append(None)
            continue
        pos, nrm, col, occ, glw, idx = [], [], [], [], [], []
        for pts, colour, solid, glow in node.faces:
            n = norm(cross(sub(pts[1], pts[0]), sub(pts[2], pts[0])))
            own = owner.get((ni, solid), -1)
            lin = to_linear(colour)
            first = len(pos)
            for p in pts:
                pos.append(p)
                nrm.append(n)
                col.append(lin)
                occ.append(occlusion(add(p, off), n, boxes, own, grounded))
                glw.append(glow)
            for k in range(1, len(pts) - 1):
                idx.extend((first, first + k, first + k + 1))
        meshes.append((pos, nrm, col, occ, glw, idx))
    return nodes, meshes


def r6(x):
    # Rounded so that the output does not depend on the last bits of the maths.
    return float(f"{x:.6g}")


def write_glb(path, name, root):
    nodes, meshes = build(root)
    blob = bytearray()
    views, accessors = [], []

    def view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(views) - 1

    def accessor(values, kind, comps, target, minmax=False):
        flat = [r6(c) for v in values for c in (v if isinstance(v, tuple) else (v,))]
        data = struct.pack(f"<{len(flat)}f", *flat)
        a = {"bufferView": view(data, target), "componentType": 5126, "count": len(values), "type": kind}
        if minmax:
            a["min"] = [min(flat[i::comps]) for i in range(comps)]
            a["max"] = [max(flat[i::comps]) for i in range(comps)]
        accessors.append(a)
        return len(accessors) - 1

    gltf_meshes, gltf_nodes = [], []
    for (node, off, parent), mesh in zip(nodes, meshes):
        entry = {"name": node.name}
        if node.at != (0.0, 0.0, 0.0):
            entry["translation"] = [r6(c) for c in node.at]
        if mesh:
            pos, nrm, col, occ, glw, idx = mesh
            attrs = {
                "POSITION": accessor(pos, "VEC3", 3, 34962, minmax=True),
                "NORMAL": accessor(nrm, "VEC3", 3, 34962),
                "COLOR_0": accessor(col, "VEC3", 3, 34962),
                "_AO": accessor(occ, "SCALAR", 1, 34962),
            }
            if any(g > 0 for g in glw):
                attrs["_GLOW"] = accessor(glw, "SCALAR", 1, 34962)
            fmt, ctype = ("H", 5123) if len(pos) < 65536 else ("I", 5125)
            data = struct.pack(f"<{len(idx)}{fmt}", *idx)
            accessors.append({"bufferView": view(data, 34963), "componentType": ctype, "count": len(idx),
                              "type": "SCALAR"})
            gltf_meshes.append({"name": node.name, "primitives": [
                {"attributes": attrs, "indices": len(accessors) - 1, "mode": 4}]})
            entry["mesh"] = len(gltf_meshes) - 1
        gltf_nodes.append(entry)
    for i, (node, off, parent) in enumerate(nodes):
        if parent >= 0:
            gltf_nodes[parent].setdefault("children", []).append(i)
    while len(blob) % 4:
        blob.append(0)
    doc = {
        "asset": {"version": "2.0", "generator": "farestage scripts/make_models.py"},
        "scene": 0,
        "scenes": [{"name": name, "nodes": [0]}],
        "nodes": gltf_nodes,
        "meshes": gltf_meshes,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(blob)}],
    }
    js = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode()
    while len(js) % 4:
        js += b" "
    total = 12 + 8 + len(js) + 8 + len(blob)
    out = struct.pack("<III", 0x46546C67, 2, total)
    out += struct.pack("<II", len(js), 0x4E4F534A) + js
    out += struct.pack("<II", len(blob), 0x004E4942) + bytes(blob)
    with open(path, "wb") as f:
        f.write(out)
    tris = sum(len(m[5]) // 3 for m in meshes if m)
    return tris


def main(argv):
    """make_models.py [--out DIR] [NAME...]: every model, or the named ones."""
    args = argv[1:]
    out = OUT
    if len(args) >= 2 and args[0] == "--out":
        out, args = args[1], args[2:]
    unknown = [a for a in args if a not in MODELS]
    if unknown:
        sys.exit(f"make_models.py: no model named {', '.join(unknown)} (known: {', '.join(MODELS)})")
    os.makedirs(out, exist_ok=True)
    for name, make in MODELS.items():
        if args and name not in args:
            continue
        Windows.count = 0
        tris = write_glb(os.path.join(out, name + ".glb"), name, make())
        print(f"{name}.glb: {tris} triangles")


if __name__ == "__main__":
    main(sys.argv)
