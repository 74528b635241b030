#!/usr/bin/env python3
"""Writes the level files assets/levels/{city,parking,impossible}.json.

The JSON files are what the game reads; this script is how they were made and
is kept so that a change of layout rules can be applied to every level at once.
Run it from anywhere: python3 scripts/make_levels.py

Conventions of the files (the loader documents them too): metres, y up, a bus
at yaw 0 faces +z, yaw in degrees about +y. A box stands on its "position" (the
centre of its bottom face) with "size" [width, height, length] in its own frame.
A road segment covers the strip from "from" to "to", "width" wide, extended by
half its width past both ends so that joints at corners are closed.
"""

import json
import math
import os
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "assets", "levels")


def r2(v):
    return round(v + 0.0, 2)


def vec(v):
    return [r2(v[0]), r2(v[1]), r2(v[2])]


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def length_xz(a):
    return math.hypot(a[0], a[2])


def fwd(yaw):
    return (math.sin(math.radians(yaw)), 0.0, math.cos(math.radians(yaw)))


def right(yaw):
    return (math.cos(math.radians(yaw)), 0.0, -math.sin(math.radians(yaw)))


def yaw_of(d):
    return math.degrees(math.atan2(d[0], d[2])) % 360.0


def box(pos, size, yaw=0.0):
    return {"position": vec(pos), "size": [r2(s) for s in size], "yaw": r2(yaw % 360.0)}


def pose(pos, yaw):
    return {"position": vec(pos), "yaw": r2(yaw % 360.0)}


def camera(pos, look):
    return {"position": vec(pos), "lookAt": vec(look)}


def wp(pos, speed, mark=None):
    w = {"position": vec(pos), "speed": r2(speed)}
    if mark:
        w["mark"] = mark
    return w


def lerp(a, b, t):
    return add(a, mul(sub(b, a), t))


class Path:
    """A corner polyline and the smooth route through it (fillet arcs)."""

    def __init__(self, vertices, radius):
        self.v = vertices
        self.radius = radius
        # Distance of each fillet's tangent points from its corner.
        self.cut = [0.0] * len(vertices)
        for i in range(1, len(vertices) - 1):
            a = yaw_of(sub(vertices[i], vertices[i - 1]))
            b = yaw_of(sub(vertices[i + 1], vertices[i]))
            turn = abs((b - a + 180.0) % 360.0 - 180.0)
            self.cut[i] = radius * math.tan(math.radians(turn) / 2.0)
        for i in range(len(vertices) - 1):
            seg = length_xz(sub(vertices[i + 1], vertices[i]))
            assert seg > self.cut[i] + self.cut[i + 1] + 4.0, "segment too short for its corners"

    def on_segment(self, i, along):
        a, b = self.v[i], self.v[i + 1]
        return lerp(a, b, along / length_xz(sub(b, a)))

    def heading(self, i):
        return yaw_of(sub(self.v[i + 1], self.v[i]))

    def seg_len(self, i):
        return length_xz(sub(self.v[i + 1], self.v[i]))

    def arc(self, i, step_deg=15.0):
        """Points of the fillet arc at interior vertex i (tangent points included)."""
        p0 = self.on_segment(i - 1, self.seg_len(i - 1) - self.cut[i])
        p1 = self.on_segment(i, self.cut[i])
        a = self.heading(i - 1)
        b = self.heading(i)
        turn = (b - a + 180.0) % 360.0 - 180.0
        side = right(a) if turn > 0 else mul(right(a), -1.0)
        centre = add(p0, mul(side, self.radius))
        n = max(2, int(math.ceil(abs(turn) / step_deg)))
        pts = []
        start = sub(p0, centre)
        for k in range(n + 1):
            ang = math.radians(turn * k / n)
            # Rotate start about +y by ang (positive turn = clockwise seen from above).
            c, s = math.cos(ang), math.sin(ang)
            x = start[0] * c + start[2] * s
            z = -start[0] * s + start[2] * c
            y = p0[1] + (p1[1] - p0[1]) * k / n
            pts.append((centre[0] + x, y, centre[2] + z))
        return pts


def fmt(obj):
    text = json.dumps(obj, indent=1, ensure_ascii=False)
    # Keep numeric arrays on one line.
    return re.sub(r"\[\s+([-0-9.,\s]+?)\s+\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)


def write(name, data):
    path = os.path.join(OUT, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(fmt(data) + "\n")
    print("wrote", os.path.relpath(path, ROOT))


def bounds(points, margin, y0, height):
    xs = [p[0] for p in points]
    zs = [p[2] for p in points]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    return box((cx, y0, cz), (max(xs) - min(xs) + 2 * margin, height, max(zs) - min(zs) + 2 * margin))


def seg_point_dist_xz(p, a, b):
    ab = sub(b, a)
    l2 = ab[0] ** 2 + ab[2] ** 2
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * ab[0] + (p[2] - a[2]) * ab[2]) / l2))
    q = add(a, mul(ab, t))
    return length_xz(sub(p, q))


def box_corners(centre, yaw, w, l):
    f, r = fwd(yaw), right(yaw)
    out = []
    for sx in (-0.5, 0.5):
        for sz in (-0.5, 0.5):
            out.append(add(add(centre, mul(r, sx * w)), mul(f, sz * l)))
    return out


def clear_of(polyline, centre, yaw, w, l, clearance):
    """True when the box footprint keeps `clearance` from every polyline segment."""
    pts = box_corners(centre, yaw, w, l) + [centre]
    # Sample the box edges too, so long boxes are tested along their sides.
    corners = box_corners(centre, yaw, w, l)
    for a, b in ((0, 1), (1, 3), (3, 2), (2, 0)):
        for k in range(1, 4):
            pts.append(lerp(corners[a], corners[b], k / 4))
    for i in range(len(polyline) - 1):
        for p in pts:
            if seg_point_dist_xz(p, polyline[i], polyline[i + 1]) < clearance:
                return False
    return True


def route_points(route):
    return [tuple(w["position"]) for w in route]


def route_time(route):
    t = 0.0
    for a, b in zip(route, route[1:]):
        d = length_xz(sub(tuple(b["position"]), tuple(a["position"])))
        v = max(2.0, min(a["speed"], b["speed"]) if b["speed"] > 0 else a["speed"])
        t += d / v
    return t


def time_limit(route, extra):
    # A comfortable margin over a careful drive, rounded up to 5 s.
    raw = (route_time(route) + extra) * 1.6 + 30.0
    return float(int(math.ceil(raw / 5.0)) * 5)


# ---------------------------------------------------------------- city levels
CITY_W = 12.0      # road width
CITY_GRID = 90.0   # block size
CITY_R = 16.0      # corner radius of the route; a bus turns it at 5 m/s
CITY_MOVES = [
    "SSLS", "SSRSL", "SLSRSS", "SRSLSS", "SSLSRS", "SLSSRSL", "SRSLSRS", "SSLSSRS",
    "SLSRSLSS", "SRSSLSRS", "SLSRSRSL", "SSRSLSLSR", "SLSSRSRSL", "SRSLSRSLSS", "SSLSRSSRSLS",
]
CITY_NO_INTRO = {4, 6, 9, 12, 15}
CITY_AFTER_ARROWS = {3, 7, 14}
CITY_GATES = {2, 6, 9, 12}
CITY_CARWASH = {4, 8, 13}
CITY_ANIMALS = {3: "bear", 7: "deer", 10: "elephant", 11: "bear", 14: "giraffe"}
CITY_ZOO = {3, 9, 14}
CITY_PONDS = {6, 11, 15}
CITY_PLACES = ["the town hall", "the school", "the zoo", "the market", "the old mill", "the hospital",
               "the zoo", "the stadium", "the zoo", "the harbour", "the museum", "the station",
               "the airport", "the zoo", "the bus depot"]


def city_description(n, ncp, has_goal):
    place = CITY_PLACES[n - 1]
    if n == 1:
        return ("Welcome to Farestage! Drive to the bus stop where today's passengers are waiting, "
                "then choose who will drive your bus.")
    if not has_goal:
        return (f"Pass the {ncp} checkpoints and stop at the bus stop in front of {place}. "
                "The passengers are waiting to board.")
    return (f"Pass the {ncp} checkpoint{'s' if ncp != 1 else ''}, pick up the passengers at the bus stop "
            f"and drive them to {place} before the time runs out.")


def make_city_level(n, moves):
    W, S = CITY_W, CITY_GRID
    h = 0.0
    nodes = [(0.0, 0.0, 0.0)]
    headings = []
    for m in moves:
        h += {"S": 0.0, "L": -90.0, "R": 90.0}[m]
        headings.append(h % 360.0)
        nxt = add(nodes[-1], mul(fwd(h), S))
        nodes.append((round(nxt[0], 6), 0.0, round(nxt[2], 6)))
    assert len({(round(p[0]), round(p[2])) for p in nodes}) == len(nodes), f"city {n} crosses itself"
    E = len(moves)
    has_goal = n != 5

    start = add(nodes[0], mul(fwd(headings[0]), 8.0))
    end_along = 50.0 if has_goal else 62.0
    end = add(nodes[E - 1], mul(fwd(headings[E - 1]), end_along))
    corners = [start] + [nodes[k] for k in range(1, E) if headings[k - 1] != headings[k]] + [end]
    path = Path(corners, CITY_R)

    # Absolute distance along the corner polyline of a point on grid edge k.
    def edge_abs(k, along):
        return (S - 8.0) + (k - 1) * S + along if k > 0 else along - 8.0

    abs_v = [0.0]
    for i in range(len(corners) - 1):
        abs_v.append(abs_v[-1] + path.seg_len(i))

    def locate(a):
        for i in range(len(corners) - 1):
            if a <= abs_v[i + 1] + 1e-6:
                return i, a - abs_v[i]
        raise AssertionError("beyond the route")

    def at(a):
        i, along = locate(a)
        return path.on_segment(i, along), path.heading(i)

    # Which edges carry what.
    stop_edge = E - 1 if not has_goal else E // 2
    stop_abs = edge_abs(stop_edge, 50.0 if not has_goal else 45.0)
    free = [k for k in range(E) if k not in (stop_edge, E - 1)]
    ncp = max(1, min(4, (E - 1) // 2))
    step = max(1, len(free) // ncp) if free else 1
    cp_edges = free[::step][:ncp] if free else [stop_edge]
    if len(cp_edges) < ncp and E - 1 not in cp_edges and stop_edge != E - 1:
        cp_edges.append(E - 1)
    cp_edges = sorted(cp_edges)
    ncp = len(cp_edges)
    cp_abs = [edge_abs(k, 30.0 if k != E - 1 else 20.0) for k in cp_edges]
    others = [k for k in range(E) if k not in cp_edges and k != stop_edge and k != E - 1] or cp_edges
    gate_abs = edge_abs(others[0], 60.0) if n in CITY_GATES else None
    wash_abs = edge_abs(others[-1], 55.0) if n in CITY_CARWASH else None
    if gate_abs is not None and wash_abs is not None and abs(gate_abs - wash_abs) < 40:
        wash_abs = None
    animal_abs = edge_abs(cp_edges[-1], 62.0) if n in CITY_ANIMALS else None
    goal_abs = abs_v[-1] if has_goal else None

    for a in cp_abs + [stop_abs] + [x for x in (gate_abs, wash_abs, animal_abs) if x is not None]:
        i, along = locate(a)
        assert path.cut[i] + 3 < along < path.seg_len(i) - path.cut[i + 1] - 3, f"city {n}: feature on a bend"

    # Speed limits by absolute distance: (from, to, speed).
    limits = []
    for i in range(1, len(corners) - 1):
        limits.append((abs_v[i] - path.cut[i] - 25.0, abs_v[i] - path.cut[i] - 8.0, 7.0))
        limits.append((abs_v[i] - path.cut[i] - 8.0, abs_v[i] + path.cut[i], 5.0))
    for target in [stop_abs] + ([goal_abs] if has_goal else []):
        limits.append((target - 32.0, target - 16.0, 6.0))
        limits.append((target - 16.0, target - 0.5, 3.0))
    if gate_abs is not None:
        limits.append((gate_abs - 22.0, gate_abs + 12.0, 6.0))
    if wash_abs is not None:
        limits.append((wash_abs - 20.0, wash_abs + 10.0, 4.0))

    def speed_at(a, default=11.0):
        v = default
        for lo, hi, s in limits:
            if lo - 1e-6 <= a <= hi + 1e-6:
                v = min(v, s)
        return v

    marks = {a: f"CP{k + 1}" for k, a in enumerate(cp_abs)}
    marks[stop_abs] = "stop"
    if has_goal:
        marks[goal_abs] = "goal"
    special = sorted(set(cp_abs + [stop_abs] + [x for x in (gate_abs, wash_abs) if x is not None]
                         + [t - d for t in [stop_abs] + ([goal_abs] if has_goal else []) for d in (32.0, 16.0, 5.0)]
                         + [abs_v[i] - path.cut[i] - d for i in range(1, len(corners) - 1) for d in (25.0, 8.0)]))

    route = []
    for i in range(len(corners) - 1):
        lo = abs_v[i] + path.cut[i]
        hi = abs_v[i + 1] - path.cut[i + 1]
        pts = {lo, hi}
        a = lo + 25.0
        while a < hi - 5.0:
            pts.add(a)
            a += 25.0
        pts |= {x for x in special if lo < x < hi}
        pts = sorted(pts)
        merged = []
        for a in pts:
            if merged and a - merged[-1] < 3.0 and a not in marks:
                continue
            if merged and a - merged[-1] < 3.0 and merged[-1] not in marks:
                merged[-1] = a
                continue
            merged.append(a)
        for a in merged:
            if i > 0 and a == lo:
                continue  # the arc already ends here
            p, _ = at(a)
            v = 8.0 if a == 0.0 else speed_at(a)
            if a in marks and marks[a] in ("stop", "goal"):
                v = 0.0
            route.append(wp(p, v, marks.get(a)))
        if i + 1 < len(corners) - 1:
            arc = path.arc(i + 1)
            for p in arc[:-1] if i + 1 < len(corners) - 1 else arc:
                if length_xz(sub(p, tuple(route[-1]["position"]))) > 0.5:
                    route.append(wp(p, 5.0))
            route.append(wp(arc[-1], 5.0))
    # Level 5 is won at its stop: the route ends there.
    if not has_goal:
        while route[-1].get("mark") != "stop":
            route.pop()

    def feature(a, side=0.0, ahead=0.0):
        p, hd = at(a)
        return add(add(p, mul(right(hd), side)), mul(fwd(hd), ahead)), hd

    road = []
    for k in range(E):
        a = nodes[k] if k else add(nodes[0], mul(fwd(headings[0]), -12.0))
        road.append({"from": vec(a), "to": vec(nodes[k + 1]), "width": W})
    # Side streets at straight crossings make the town read as a grid.
    for k in range(1, E):
        if headings[k - 1] == headings[k] and k % 2 == 1:
            for side in (-1.0, 1.0):
                tip = add(nodes[k], mul(right(headings[k]), side * 40.0))
                road.append({"from": vec(nodes[k]), "to": vec(tip), "width": W - 2.0})
    segs = [(tuple(s["from"]), tuple(s["to"]), s["width"]) for s in road]

    checkpoints = []
    for a in cp_abs:
        p, hd = at(a)
        checkpoints.append(box(p, (W, 5.0, 3.0), hd))

    sp, shd = at(stop_abs)
    walk = 5.0 + n % 4
    passengers = [vec(add(add(sp, mul(right(shd), W / 2 + 1.5)), mul(fwd(shd), -2.0 + 1.3 * j)))
                  for j in range(3 + n % 4)]
    stop = {"zone": box(sp, (5.0, 4.0, 8.0), shd), "passengers": passengers, "PassngerWalk_T": walk}

    zones = []
    props = {"arrows": [], "animals": [], "carWashes": [], "gates": [], "scenery": []}
    blocked = []  # footprints houses and trees must keep clear of: (centre, yaw, w, l)
    if n in CITY_PONDS:
        k = others[0] if others else 0
        p, hd = feature(edge_abs(k, 45.0), -(W / 2 + 16.0))
        zones.append({"tag": "png", "box": box(add(p, (0, -2.0, 0)), (20.0, 2.5, 40.0), hd)})
        blocked.append((p, hd, 24.0, 44.0))
    if gate_abs is not None:
        p, hd = at(gate_abs)
        props["gates"].append({"pose": pose(p, hd), "width": W, "trigger": box(p, (W + 2.0, 6.0, 24.0), hd)})
        blocked.append((p, hd, W + 6.0, 8.0))
    if wash_abs is not None:
        p, hd = at(wash_abs)
        props["carWashes"].append({"pose": pose(p, hd), "length": 14.0, "width": 8.5, "height": 5.5})
        blocked.append((p, hd, W + 6.0, 22.0))
    if animal_abs is not None:
        p, hd = at(animal_abs)
        beast, bhd = feature(animal_abs, W / 2 + 6.0)
        props["animals"].append({"kind": CITY_ANIMALS[n], "pose": pose(beast, (hd + 270.0) % 360.0),
                                 "trigger": box(p, (W + 4.0, 4.0, 6.0), hd)})
        blocked.append((beast, hd, 8.0, 10.0))
    blocked.append((sp, shd, W + 8.0, 22.0))

    zoo = None
    if has_goal:
        gp, ghd = at(goal_abs)
        goal = {"tag": "EndPoint", "zone": box(gp, (8.0, 4.0, 10.0), ghd)}
        if n in CITY_ZOO:
            zoo = {"trigger": box(add(gp, mul(fwd(ghd), -15.0)), (W, 5.0, 30.0), ghd),
                   "door": box(add(gp, mul(fwd(ghd), 9.0)), (W, 5.0, 0.5), ghd)}
            blocked.append((add(gp, mul(fwd(ghd), 9.0)), ghd, W + 4.0, 6.0))
        end_focus, end_hd = gp, ghd
    else:
        goal = None
        end_focus, end_hd = sp, shd

    # Guide arrows on the outer side of the first corners, pointing the new way.
    for i in range(1, min(3, len(corners) - 1)):
        a_in, a_out = path.heading(i - 1), path.heading(i)
        turn = (a_out - a_in + 180.0) % 360.0 - 180.0
        outer = mul(right(a_in), -1.0 if turn > 0 else 1.0)
        p = add(add(corners[i], mul(outer, W / 2 + 2.0)), mul(fwd(a_in), W / 2 + 2.0))
        props["arrows"].append({"pose": pose(p, a_out), "count": 4, "spacing": 1.2, "afterBoarding": False})
    if n in CITY_AFTER_ARROWS:
        p, hd = feature(stop_abs + 20.0, W / 2 + 2.0)
        props["arrows"].append({"pose": pose(p, hd), "count": 5, "spacing": 2.0, "afterBoarding": True})

    # Houses and trees along every street, kept off the roads and the features.
    def free_spot(c, yaw, w, l, clearance):
        for a, b, sw in segs:
            if not clear_of([a, b], c, yaw, w, l, sw / 2 + clearance):
                return False
        for bc, byaw, bw, bl in blocked:
            if length_xz(sub(c, bc)) < (max(bw, bl) + max(w, l)) / 2 + 1.0:
                return False
        return True

    for k, (a, b, sw) in enumerate(segs):
        hd = yaw_of(sub(b, a))
        seg = length_xz(sub(b, a))
        along = 10.0
        j = 0
        while along < seg - 10.0:
            for side in (-1.0, 1.0):
                j += 1
                depth, wide = 10.0, 12.0
                height = 6.0 + ((n * 7 + k * 5 + j * 3) % 9)
                c = add(lerp(a, b, along / seg), mul(right(hd), side * (sw / 2 + 4.0 + depth / 2)))
                if free_spot(c, hd, depth, wide, 3.0):
                    props["scenery"].append({"kind": "house", "box": box(c, (depth, height, wide), hd)})
                    blocked.append((c, hd, depth, wide))
                t = add(lerp(a, b, (along + 8.0) / seg), mul(right(hd), side * (sw / 2 + 2.0)))
                if free_spot(t, hd, 1.0, 1.0, 1.4):
                    props["scenery"].append({"kind": "tree", "box": box(t, (1.0, 5.0, 1.0), hd)})
            along += 16.0

    props["zoo"] = zoo
    if zoo is None:
        del props["zoo"]

    end_cam = camera(add(add(add(end_focus, mul(right(end_hd), 18.0)), mul(fwd(end_hd), -12.0)), (0, 7.0, 0)),
                     add(end_focus, (0, 2.0, 0)))
    extra = walk + 2.5 + 6.0 + (35.0 if n == 1 else 0.0)
    level = {
        "name": f"L{n}",
        "DescriptionLevels": city_description(n, ncp, has_goal),
        "timeLevels": time_limit(route, extra),
        "CutSceneVX_T": 0.0 if n in CITY_NO_INTRO else (10.0 if n == 1 else 6.0 + n % 3),
        "CUTSCENECAMLevels": camera(add(add(start, mul(fwd(headings[0]), -30.0)), (0, 18.0, 0)),
                                    add(start, mul(fwd(headings[0]), 40.0))),
        "LevelPOS": pose(start, headings[0]),
        "CutSceneC": 5.0 + n % 3,
        "End_CutScene": end_cam,
        "CollectCoins": 200 + 50 * n,
        "area": bounds([p for s in segs for p in s[:2]], 40.0, -5.0, 60.0),
        "road": road,
        "checkpoints": checkpoints,
        "stop": stop,
    }
    if goal:
        level["goal"] = goal
    level.update({"zones": zones, "cones": [], "props": props, "route": route})
    return level


def make_city():
    return {"mode": 1, "levels": [make_city_level(n + 1, m) for n, m in enumerate(CITY_MOVES)]}

# ------------------------------------------------- shared route builder
def path_route(path, end_abs, speed_fn, arc_speed, marks, spacing, start_speed):
    """Waypoints along a Path: straights every `spacing` m plus marked points, arcs sampled."""
    abs_v = [0.0]
    for i in range(len(path.v) - 1):
        abs_v.append(abs_v[-1] + path.seg_len(i))
    route = []
    last = len(path.v) - 2
    for i in range(last + 1):
        lo = path.cut[i]
        hi = (end_abs - abs_v[i]) if i == last else path.seg_len(i) - path.cut[i + 1]
        pts = {lo, hi}
        a = lo + spacing
        while a < hi - 3.0:
            pts.add(a)
            a += spacing
        pts |= {m - abs_v[i] for m in marks if lo < m - abs_v[i] < hi}
        for a in sorted(pts):
            if i > 0 and a == lo:
                continue
            absa = abs_v[i] + a
            mark = next((marks[m] for m in marks if abs(m - absa) < 1e-6), None)
            v = start_speed if absa == 0.0 else speed_fn(absa)
            if mark == "goal":
                v = 0.0
            route.append(wp(path.on_segment(i, a), v, mark))
        if i < last:
            for p in path.arc(i + 1)[1:]:
                route.append(wp(p, arc_speed))
    return route, abs_v


def route_road(points, width, behind):
    """Road strips that follow the route itself, bends included (narrow lanes and
    tracks are laid along the bus's path rather than along corner lines)."""
    pts = [behind] + list(points)
    out = []
    a = pts[0]
    for i in range(1, len(pts)):
        b = pts[i]
        last = i == len(pts) - 1
        if not last:
            h1 = yaw_of(sub(b, a))
            h2 = yaw_of(sub(pts[i + 1], b))
            if abs((h2 - h1 + 180.0) % 360.0 - 180.0) < 0.5 and abs(b[1] - a[1]) < 1e-3 and abs(pts[i + 1][1] - b[1]) < 1e-3:
                continue  # still straight: extend the current strip
        if length_xz(sub(b, a)) > 1e-3:
            out.append({"from": vec(a), "to": vec(b), "width": width})
        a = b
    return out


def check_clear(points, cones, clearance, what):
    for c in cones:
        for a, b in zip(points, points[1:]):
            assert seg_point_dist_xz(c, a, b) >= clearance, f"{what}: {c} too near the route"


# ------------------------------------------------------------- parking levels
PARK_R = 11.0
PARK_TURNS = ["", "R", "L", "RL", "LR", "RR", "LL", "RLR", "LRL", "RRL", "LLR", "RLRL", "LRLR"]


def make_parking_level(n):
    turns = PARK_TURNS[(n - 1) % len(PARK_TURNS)]
    hard = (n - 1) // len(PARK_TURNS)
    cw = round(9.0 - 0.05 * n, 2)          # lane width between the cone rows
    bw = round(4.8 - 0.02 * n, 2)          # bay width
    yaw0 = [0.0, 90.0, 180.0, 270.0][n % 4]
    start = (0.0, 0.0, 0.0)
    h = yaw0
    verts = [start]
    lengths = [30.0 + 4.0 * (n % 3)] + [32.0 + 3.0 * ((n + k) % 3) for k in range(len(turns))]
    for k, t in enumerate(turns):
        verts.append(add(verts[-1], mul(fwd(h), lengths[k])))
        h += 90.0 if t == "R" else -90.0
    last_straight = 36.0 + 4.0 * hard
    bay_len = 14.0
    bay_start = add(verts[-1], mul(fwd(h), last_straight))
    bay_end = add(bay_start, mul(fwd(h), bay_len))
    verts.append(bay_end)
    path = Path(verts, PARK_R)
    for i in range(len(verts) - 1):
        for j in range(i + 2, len(verts) - 1):
            for p in (verts[j], verts[j + 1]):
                assert seg_point_dist_xz(p, verts[i], verts[i + 1]) > cw + 6.0, f"parking {n} folds onto itself"

    total = sum(path.seg_len(i) for i in range(len(verts) - 1))
    goal_abs = total - 3.0
    bay_abs = total - bay_len
    corner_abs = []
    acc = 0.0
    for i in range(1, len(verts) - 1):
        acc += path.seg_len(i - 1)
        corner_abs.append((acc, path.cut[i]))

    def speed(a):
        v = 5.0
        for c, cut in corner_abs:
            if c - cut - 10.0 <= a <= c + cut:
                v = min(v, 4.0)
        if a >= bay_abs - 10.0:
            v = min(v, 3.0)
        return v

    cp_abs = [min(14.0, path.seg_len(0) - path.cut[1] - 4.0)]
    if len(turns) >= 2:
        cp_abs.append(path.seg_len(0) + path.seg_len(1) / 2.0)
    marks = {a: f"CP{k + 1}" for k, a in enumerate(cp_abs)}
    marks[goal_abs] = "goal"
    route, abs_v = path_route(path, goal_abs, speed, 3.0, marks, 10.0, 4.0)

    def at(a):
        for i in range(len(verts) - 1):
            if a <= abs_v[i + 1] + 1e-6:
                return path.on_segment(i, a - abs_v[i]), path.heading(i)

    lane_pts = [tuple(w["position"]) for w in route if length_xz(sub(tuple(w["position"]), bay_end)) > bay_len]
    road = route_road(lane_pts + [bay_start], cw, add(start, mul(fwd(yaw0), -8.0)))
    road.append({"from": vec(bay_start), "to": vec(bay_end), "width": round(bw + 1.0, 2)})

    cones = []
    for i in range(len(verts) - 1):
        hd = path.heading(i)
        lo = path.cut[i] + 4.0 if i else 6.0
        hi = (path.seg_len(i) - bay_len if i == len(verts) - 2 else path.seg_len(i) - path.cut[i + 1]) - 4.0
        a = lo
        while a <= hi:
            p = path.on_segment(i, a)
            for side in (-1.0, 1.0):
                cones.append(add(p, mul(right(hd), side * (cw / 2 - 0.4))))
            a += 4.0
    for k in range(8):
        p = lerp(bay_start, bay_end, k / 7.0)
        for side in (-1.0, 1.0):
            cones.append(add(p, mul(right(h), side * bw / 2)))
    back = add(bay_end, mul(fwd(h), 0.8))
    for k in range(5):
        cones.append(add(back, mul(right(h), (k / 4.0 - 0.5) * bw)))
    pts = route_points(route)
    check_clear(pts, cones, 1.8, f"parking {n}")

    scenery = []
    bay_mid = lerp(bay_start, bay_end, 0.5)
    for side in (-1.0, 1.0):
        c = add(bay_mid, mul(right(h), side * (bw + 0.8)))
        scenery.append({"kind": "car", "box": box(c, (2.0, 1.5, 4.6), h)})
    for i in range(len(verts) - 2):
        hd = path.heading(i)
        p = path.on_segment(i, path.seg_len(i) / 2.0)
        for side in (-1.0, 1.0):
            c = add(p, mul(right(hd), side * (cw / 2 + 2.5)))
            if clear_of(pts, c, hd, 0.4, 0.4, 3.0):
                scenery.append({"kind": "lamp", "box": box(c, (0.4, 6.0, 0.4), hd)})
    for s in scenery:
        b = s["box"]
        assert clear_of(pts, tuple(b["position"]), b["yaw"], b["size"][0], b["size"][2], 1.8), f"parking {n}: scenery on route"

    checkpoints = []
    for a in cp_abs:
        p, hd = at(a)
        checkpoints.append(box(p, (cw, 4.0, 2.0), hd))
    gp, ghd = at(goal_abs)
    plane = bounds(pts + [add(start, mul(fwd(yaw0), -6.0)), bay_end], 9.0, -1.0, 8.0)
    tag = "Park" if n < 10 else "Then park"
    lanes = "the lane" if not turns else f"the lane round {len(turns)} bend{'s' if len(turns) > 1 else ''}"
    return {
        "name": f"L{n}",
        "DescriptionParking": (f"Follow {lanes}. {tag} the bus in the bay between the cones. "
                               "Five cones hit or a wheel off the car park and the level is lost."),
        "timeLevelsP": time_limit(route, 2.5),
        "CutSceneVX_TP": 5.0 + n % 2,
        "CUTSCENECAMParking": camera(add(add(bay_mid, mul(fwd(h), -22.0)), (0, 28.0, 0)), bay_mid),
        "ParkingPOS": pose(start, yaw0),
        "CutSceneC": 4.0,
        "End_CutScene": camera(add(add(bay_end, mul(right(h), 12.0)), (0, 6.0, 0)), bay_mid),
        "CollectCoins": 150 + 25 * n,
        "area": bounds(pts + [bay_end], 21.0, -5.0, 40.0),
        "road": road,
        "checkpoints": checkpoints,
        "goal": {"tag": "Finish", "zone": box(add(gp, mul(fwd(ghd), -1.0)), (bw - 0.4, 3.0, 2.0), ghd)},
        "zones": [{"tag": "plane", "box": plane}],
        "cones": [vec(c) for c in cones],
        "props": {"arrows": [], "animals": [], "carWashes": [], "gates": [], "scenery": scenery},
        "route": route,
    }


def make_parking():
    return {"mode": 2, "levels": [make_parking_level(n) for n in range(1, 27)]}

# ------------------------------------------------------ impossible-track levels
IMP_START = (0.0, 30.0, 0.0)
IMP_R = 26.0


def make_impossible_level(n):
    w = round(6.5 - 0.2 * (n - 1), 2)
    nturns = 2 + n // 2
    h = 0.0
    verts = [IMP_START]
    y = IMP_START[1]
    lead = 30.0
    for k in range(nturns + 1):
        seg = (lead if k == 0 else 50.0 + 10.0 * ((n * 3 + k) % 3))
        rise = [0.0, 3.0, -2.0, 2.5, -3.0][(n + k) % 5] if k else 0.0
        y = max(18.0, min(40.0, y + rise))
        nxt = add(verts[-1], mul(fwd(h), seg))
        verts.append((nxt[0], y, nxt[2]))
        if k < nturns:
            sign = 1.0 if (k + n) % 2 == 0 else -1.0
            h += sign * (30.0 + 15.0 * ((n + k) % 4))
    # The finish platform continues the last segment.
    platform = 16.0
    end = add(verts[-1], mul(fwd(h), platform))
    verts[-1] = verts[-1]
    path_verts = verts[:-1] + [end]
    # Merge the last segment and the platform into one straight for the route.
    path_verts[-1] = end
    path = Path(path_verts[:-1] + [end], IMP_R)
    for i in range(len(path.v) - 1):
        for j in range(i + 2, len(path.v) - 1):
            for p in (path.v[j], path.v[j + 1]):
                assert seg_point_dist_xz(p, path.v[i], path.v[i + 1]) > 25.0, f"impossible {n} crosses itself"

    total = sum(path.seg_len(i) for i in range(len(path.v) - 1))
    goal_abs = total - 8.0
    corner_abs = []
    acc = 0.0
    for i in range(1, len(path.v) - 1):
        acc += path.seg_len(i - 1)
        corner_abs.append((acc, path.cut[i]))

    def speed(a):
        v = 8.0
        for c, cut in corner_abs:
            if c - cut - 15.0 <= a <= c + cut:
                v = min(v, 6.0)
        if a >= goal_abs - 20.0:
            v = min(v, 3.0)
        return v

    ncp = 2 + n // 4
    cp_abs = []
    acc = 0.0
    for i in range(len(path.v) - 1):
        lo, hi = acc + path.cut[i] + 4.0, acc + path.seg_len(i) - path.cut[i + 1] - 4.0
        if i > 0 and hi - lo > 4.0 and len(cp_abs) < ncp and i < len(path.v) - 2:
            cp_abs.append((lo + hi) / 2.0)
        acc += path.seg_len(i)
    marks = {a: f"CP{k + 1}" for k, a in enumerate(cp_abs)}
    marks[goal_abs] = "goal"
    route, abs_v = path_route(path, goal_abs, speed, 5.0, marks, 12.0, 5.0)
    pts = route_points(route)

    def at(a):
        for i in range(len(path.v) - 1):
            if a <= abs_v[i + 1] + 1e-6:
                return path.on_segment(i, a - abs_v[i]), path.heading(i)

    # The platform starts on the last straight at that straight's own height, so
    # the track meets it without a step; a platform kept level at the finish
    # height instead would leave a short steep ramp up to it.
    last_seg = len(path.v) - 2
    plat_start = path.on_segment(last_seg, path.seg_len(last_seg) - platform)
    track_pts = [p for p in pts if length_xz(sub(p, path.v[-1])) > platform + 0.5]
    road = route_road(track_pts + [plat_start], w, add(IMP_START, mul(fwd(0.0), -12.0)))
    road.append({"from": vec(plat_start), "to": vec(path.v[-1]), "width": 10.0})

    scenery = []
    for s in road:
        a, b = tuple(s["from"]), tuple(s["to"])
        seg = length_xz(sub(b, a))
        k = 12.0
        while k < seg - 6.0:
            p = lerp(a, b, k / seg)
            scenery.append({"kind": "pillar", "box": box((p[0], 0.0, p[2]), (1.5, round(p[1] - 0.8, 2), 1.5), yaw_of(sub(b, a)))})
            k += 25.0
    checkpoints = []
    for a in cp_abs:
        p, hd = at(a)
        checkpoints.append(box(p, (w, 4.0, 2.0), hd))
    arrows = []
    for i in range(1, min(3, len(path.v) - 1)):
        a_in, a_out = path.heading(i - 1), path.heading(i)
        turn = (a_out - a_in + 180.0) % 360.0 - 180.0
        outer = mul(right(a_in), -1.0 if turn > 0 else 1.0)
        p = add(path.v[i], mul(outer, w / 2 + 0.5))
        arrows.append({"pose": pose(p, a_out), "count": 3, "spacing": 1.0, "afterBoarding": False})
    gp, ghd = at(goal_abs)
    ground = bounds(pts, 60.0, -3.0, 3.0)
    return {
        "name": f"L{n}",
        "ImPDescriptionLevels": (f"Drive the narrow track high above the ground through {len(checkpoints)} checkpoints "
                                 "and reach the finish. Take the bends slowly: one wheel over the edge and the bus falls."),
        "CutSceneC": 4.0,
        "End_CutScene": camera(add(add(gp, mul(right(ghd), 14.0)), (0, 6.0, 0)), gp),
        "CollectCoins": 400 + 50 * n,
        "area": bounds(pts, 60.0, -5.0, 80.0),
        "road": road,
        "checkpoints": checkpoints,
        "goal": {"tag": "Finish", "zone": box(gp, (8.0, 4.0, 8.0), ghd)},
        "zones": [{"tag": "png", "box": ground}],
        "cones": [],
        "props": {"arrows": arrows, "animals": [], "carWashes": [], "gates": [], "scenery": scenery},
        "route": route,
    }


def make_impossible():
    return {"mode": 3,
            "ImpossiblePOS": pose(IMP_START, 0.0),
            "CUTSCENECAMImpossible": camera((0.0, 48.0, -35.0), (0.0, 30.0, 40.0)),
            "levels": [make_impossible_level(n) for n in range(1, 11)]}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write("city.json", make_city())
    write("parking.json", make_parking())
    write("impossible.json", make_impossible())
