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
        # One radius for every corner, or one for each vertex.
        self.radii = list(radius) if isinstance(radius, (list, tuple)) else [radius] * len(vertices)
        # Distance of each fillet's tangent points from its corner.
        self.cut = [0.0] * len(vertices)
        for i in range(1, len(vertices) - 1):
            a = yaw_of(sub(vertices[i], vertices[i - 1]))
            b = yaw_of(sub(vertices[i + 1], vertices[i]))
            turn = abs((b - a + 180.0) % 360.0 - 180.0)
            self.cut[i] = self.radii[i] * math.tan(math.radians(turn) / 2.0)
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
        centre = add(p0, mul(side, self.radii[i]))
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
CITY_LANE = 2.2    # the bus's lane: its line this far to the kerb side of the street's centre
CITY_PULL = 2.0    # at the stop the bus pulls in this much further, beside the kerb
CITY_R_INNER = 12.4  # a lane's corner on the inside of a turn: kept clear of the corner's kerb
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


def plural(count, noun):
    return f"{count} {noun}{'' if count == 1 else 's'}"


def city_description(n, ncp, has_goal):
    place = CITY_PLACES[n - 1]
    if n == 1:
        # The first level is not driven: after its cutscene the player picks
        # a driver, whose scene finishes the level.
        return ("Welcome to Farestage! Watch today's route, then choose one of the three drivers "
                "to take the passengers waiting at the bus stop.")
    if not has_goal:
        return (f"Pass the {plural(ncp, 'checkpoint')} and stop at the bus stop in front of {place}. "
                "The passengers are waiting to board.")
    return (f"Pass the {plural(ncp, 'checkpoint')}, pick up the passengers at the bus stop "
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

    # The route keeps to the kerb side's lane of each street; the town drives
    # on that side, the other lane carries the oncoming traffic.
    def lane_point(p, hd, side=CITY_LANE):
        return add(p, mul(right(hd), side))

    def lane_corners(side, first=8.0, last=None):
        pts = [lane_point(add(nodes[0], mul(fwd(headings[0]), first)), headings[0], side)]
        for k in range(1, E):
            if headings[k - 1] != headings[k]:
                # Where the two offset lines meet (the streets cross at right angles).
                pts.append(add(nodes[k], add(mul(right(headings[k - 1]), side), mul(right(headings[k]), side))))
        pts.append(lane_point(add(nodes[E - 1], mul(fwd(headings[E - 1]), end_along if last is None else last)),
                              headings[E - 1], side))
        return pts

    # A lane's corners: about the same centre as the street's outside a
    # turn; inside it as wide as the corner's kerb lets the bus.
    def lane_radii(side):
        radii = [CITY_R]
        for k in range(1, E):
            if headings[k - 1] != headings[k]:
                turn = (headings[k] - headings[k - 1] + 180.0) % 360.0 - 180.0
                inside = side * (1.0 if turn > 0 else -1.0) > 0
                radii.append(min(CITY_R - abs(side), CITY_R_INNER) if inside else CITY_R + abs(side))
        return radii + [CITY_R]

    end_along = 50.0 if has_goal else 62.0
    # The route: the street's centre line rounded at the corners, the bus
    # kept to its lane beside it (see at() below).
    corners = lane_corners(0.0, 8.0)
    path = Path(corners, CITY_R)

    abs_v = [0.0]
    for i in range(len(corners) - 1):
        abs_v.append(abs_v[-1] + path.seg_len(i))

    # Absolute distance along the corner polyline of the lane's point beside
    # grid edge k, `along` metres from its node.
    def edge_abs(k, along):
        q = add(nodes[k], mul(fwd(headings[k]), along))
        best = None
        for i in range(len(corners) - 1):
            a, b = corners[i], corners[i + 1]
            if abs(((path.heading(i) - headings[k]) + 180.0) % 360.0 - 180.0) > 1.0:
                continue
            d = sub(b, a)
            L = length_xz(d)
            t = ((q[0] - a[0]) * d[0] + (q[2] - a[2]) * d[2]) / (L * L)
            # Beyond the route's ends the lane runs on: measure past them.
            lo_t = -1e9 if i == 0 else -0.01
            hi_t = 1e9 if i == len(corners) - 2 else 1.01
            if lo_t <= t <= hi_t:
                off = length_xz(sub(q, lerp(a, b, t)))
                if best is None or off < best[0]:
                    best = (off, abs_v[i] + t * L)
        assert best is not None and best[0] < 0.01, f"city {n}: edge {k} at {along} is off the route"
        return best[1]

    def locate(a):
        for i in range(len(corners) - 1):
            if a <= abs_v[i + 1] + 1e-6:
                return i, a - abs_v[i]
        raise AssertionError("beyond the route")

    # Which edges carry what.
    stop_edge = E - 1 if not has_goal else E // 2
    stop_abs = edge_abs(stop_edge, 50.0 if not has_goal else 45.0)

    # How far the bus has pulled in towards the kerb at a: in over the 18 m
    # before the stop, out again over the 24 m after it.
    def pull(a):
        u = 0.0
        if stop_abs - 24.0 < a <= stop_abs - 6.0:
            u = smoothstep((a - (stop_abs - 24.0)) / 18.0)
        elif stop_abs - 6.0 < a <= stop_abs + 6.0:
            u = 1.0
        elif stop_abs + 6.0 < a < stop_abs + 30.0:
            u = 1.0 - smoothstep((a - (stop_abs + 6.0)) / 24.0)
        return CITY_PULL * u

    # Turning towards the kerb the bus swings out to the centre line first,
    # as a bus driver does, so that its tail keeps off the corner's kerb; it
    # is back in its lane 30 m after. Turning the other way it keeps its lane.
    inner = [i for i in range(1, len(corners) - 1)
             if (path.heading(i) - path.heading(i - 1) + 180.0) % 360.0 - 180.0 > 0]

    def swing(a):
        u = 0.0
        for i in inner:
            lo, hi = abs_v[i] - path.cut[i], abs_v[i] + path.cut[i]
            if lo <= a <= hi:
                u = 1.0
            elif lo - 30.0 < a < lo:
                u = max(u, smoothstep((a - (lo - 30.0)) / 30.0))
            elif hi < a < hi + 30.0:
                u = max(u, 1.0 - smoothstep((a - hi) / 30.0))
        return u

    def centre_at(a):
        i, along = locate(a)
        return path.on_segment(i, along), path.heading(i)

    # The route's point at a: in the lane, out at the corners it turns
    # towards the kerb, pulled in at the stop.
    def at(a):
        p, hd = centre_at(a)
        return add(p, mul(right(hd), CITY_LANE * (1.0 - swing(a)) + pull(a))), hd

    start, _ = at(0.0)

    # A corner's arc, moved out to the lane where the bus keeps to it.
    def route_arc(i):
        pts = path.arc(i)
        if i in inner:
            return pts
        a, b = path.heading(i - 1), path.heading(i)
        turn = (b - a + 180.0) % 360.0 - 180.0
        return [add(p, mul(right(a + turn * k / (len(pts) - 1)), CITY_LANE)) for k, p in enumerate(pts)]
    free = [k for k in range(E) if k not in (stop_edge, E - 1)]
    ncp = max(1, min(3 + n // 6, (E - 1) // 2))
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

    # Roadworks: stretches where cones narrow the street, more of them as
    # levels go on, on streets that carry nothing else.
    works_edges = [k for k in others if k not in cp_edges and k != stop_edge and k != E - 1 and k > 0]
    works_abs = [edge_abs(k, 42.0) for k in works_edges[:max(0, (n - 1) // 4)]]
    if gate_abs is not None:
        works_abs = [a for a in works_abs if abs(a - gate_abs) > 60.0]
    if wash_abs is not None:
        works_abs = [a for a in works_abs if abs(a - wash_abs) > 60.0]

    # Speed limits by absolute distance: (from, to, speed).
    limits = []
    for a in works_abs:
        limits.append((a - 30.0, a + 20.0, 6.0))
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
                         + [abs_v[i] - path.cut[i] - d for i in range(1, len(corners) - 1) for d in (25.0, 8.0)]
                         + [stop_abs + d for d in (-24.0, -18.0, -12.0, -6.0, 6.0, 14.0, 22.0, 30.0)]
                         + [abs_v[i] + sg * (path.cut[i] + d) for i in inner for sg in (-1.0, 1.0)
                            for d in (8.0, 16.0, 24.0)]))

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
            arc = route_arc(i + 1)
            for p in arc[:-1] if i + 1 < len(corners) - 1 else arc:
                if length_xz(sub(p, tuple(route[-1]["position"]))) > 0.5:
                    route.append(wp(p, 5.0))
            route.append(wp(arc[-1], 5.0))
    # Level 5 is won at its stop: the route ends there.
    if not has_goal:
        while route[-1].get("mark") != "stop":
            route.pop()

    def feature(a, side=0.0, ahead=0.0):
        p, hd = centre_at(a)
        return add(add(p, mul(right(hd), side)), mul(fwd(hd), ahead)), hd

    road = []
    for k in range(E):
        a = nodes[k] if k else add(nodes[0], mul(fwd(headings[0]), -12.0))
        road.append({"from": vec(a), "to": vec(nodes[k + 1]), "width": W})
    # Side streets at straight crossings make the town read as a grid; a
    # level whose crossings all fall on even nodes gets one at its first, so
    # that every level has a junction for the traffic.
    straight = [k for k in range(1, E) if headings[k - 1] == headings[k]]
    crossings = [k for k in straight if k % 2 == 1] or straight[:1]
    for k in range(1, E):
        if k in crossings:
            for side in (-1.0, 1.0):
                tip = add(nodes[k], mul(right(headings[k]), side * 40.0))
                road.append({"from": vec(nodes[k]), "to": vec(tip), "width": W - 2.0})
    # Where the route turns, the street runs on: a careless driver who cannot
    # make the corner ploughs into the roadworks closing the way ahead.
    closed = []
    for k in range(1, E):
        if headings[k - 1] != headings[k]:
            tip = add(nodes[k], mul(fwd(headings[k - 1]), 34.0))
            road.append({"from": vec(nodes[k]), "to": vec(tip), "width": W})
            for row in range(3):
                c0 = add(nodes[k], mul(fwd(headings[k - 1]), W / 2 + 3.0 + 2.0 * row))
                for j in range(9):
                    closed.append(add(c0, mul(right(headings[k - 1]), (j / 8.0 - 0.5) * (W - 1.0))))
    segs = [(tuple(s["from"]), tuple(s["to"]), s["width"]) for s in road]

    checkpoints = []
    for a in cp_abs:
        p, hd = centre_at(a)
        checkpoints.append(box(p, (W, 5.0, 3.0), hd))

    # The stop: the bay beside the kerb the bus pulls into, the passengers
    # waiting on the pavement beside it.
    sp, shd = at(stop_abs)
    spc, _ = centre_at(stop_abs)
    walk = 5.0 + n % 4
    passengers = [vec(add(add(spc, mul(right(shd), W / 2 + 1.3)), mul(fwd(shd), -2.0 + 1.3 * j)))
                  for j in range(3 + n % 4)]
    stop = {"zone": box(sp, (3.6, 4.0, 8.0), shd), "passengers": passengers, "PassngerWalk_T": walk}

    # The town's edge: leave the streets' area and the level is lost.
    zones = [{"tag": "plane", "box": bounds([p for sg in segs for p in sg[:2]], 10.0, -1.0, 10.0)}]
    props = {"arrows": [], "animals": [], "carWashes": [], "gates": [], "scenery": []}
    cones = list(closed)
    for a in works_abs:
        for d in range(-12, 13, 3):
            p, hd = at(a + d)
            half = 2.9 if abs(d) <= 6 else 2.9 + (abs(d) - 6) * 0.45
            # The kerb side's row flares out towards the kerb; the other
            # keeps to the centre line, out of the oncoming lane.
            cones.append(add(p, mul(right(hd), min(half, W / 2 - CITY_LANE - 0.3))))
            cones.append(add(p, mul(right(hd), -2.7)))
    # Parked cars by the kerb, away from corners and the level's features.
    busy = cp_abs + [stop_abs] + works_abs + [x for x in (gate_abs, wash_abs, animal_abs, goal_abs) if x is not None]
    for k in range(E):
        for j, along in enumerate((34.0, 58.0)):
            a = edge_abs(k, along)
            if a < 10.0 or a > abs_v[-1] - 20.0 or any(abs(a - b) < 18.0 for b in busy):
                continue
            i, al = locate(a)
            if not (path.cut[i] + 6 < al < path.seg_len(i) - path.cut[i + 1] - 6):
                continue
            if (n + k + j) % 3 == 0:
                continue
            # By the far kerb only: the near one is the bus's lane.
            p, hd = centre_at(a)
            props["scenery"].append({"kind": "car", "box": box(add(p, mul(right(hd), -(W / 2 - 1.05))), (2.0, 1.5, 4.6), hd)})
    blocked = []  # footprints houses and trees must keep clear of: (centre, yaw, w, l)
    if n in CITY_PONDS:
        k = others[0] if others else 0
        p, hd = feature(edge_abs(k, 45.0), -(W / 2 + 16.0))
        zones.append({"tag": "png", "box": box(add(p, (0, -2.0, 0)), (20.0, 2.5, 40.0), hd)})
        blocked.append((p, hd, 24.0, 44.0))
    if gate_abs is not None:
        # The barrier closes the bus's half of the street; the oncoming lane
        # runs past it.
        p, hd = centre_at(gate_abs)
        props["gates"].append({"pose": pose(lane_point(p, hd, W / 4), hd), "width": W / 2,
                               "trigger": box(p, (W + 2.0, 6.0, 24.0), hd)})
        blocked.append((p, hd, W + 6.0, 8.0))
    if wash_abs is not None:
        p, hd = at(wash_abs)
        props["carWashes"].append({"pose": pose(p, hd), "length": 14.0, "width": 7.0, "height": 5.5})
        blocked.append((p, hd, W + 6.0, 22.0))
    if animal_abs is not None:
        p, hd = centre_at(animal_abs)
        beast, bhd = feature(animal_abs, W / 2 + 6.0)
        props["animals"].append({"kind": CITY_ANIMALS[n], "pose": pose(beast, (hd + 270.0) % 360.0),
                                 "trigger": box(p, (W + 4.0, 4.0, 6.0), hd)})
        blocked.append((beast, hd, 8.0, 10.0))
    blocked.append((sp, shd, W + 8.0, 22.0))

    zoo = None
    if has_goal:
        gp, ghd = at(goal_abs)
        gpc, _ = centre_at(goal_abs)
        goal = {"tag": "EndPoint", "zone": box(gp, (5.0, 4.0, 10.0), ghd)}
        if n in CITY_ZOO:
            zoo = {"trigger": box(add(gpc, mul(fwd(ghd), -15.0)), (W, 5.0, 30.0), ghd),
                   "door": box(add(lane_point(gpc, ghd, W / 4), mul(fwd(ghd), 9.0)), (W / 2, 5.0, 0.5), ghd)}
            blocked.append((add(gp, mul(fwd(ghd), 9.0)), ghd, W + 4.0, 6.0))
        end_focus, end_hd = gp, ghd
    else:
        goal = None
        end_focus, end_hd = sp, shd

    # Guide arrows on the outer side of the first corners, pointing the new way.
    turn_nodes = [nodes[k] for k in range(1, E) if headings[k - 1] != headings[k]]
    for i in range(1, min(3, len(corners) - 1)):
        a_in, a_out = path.heading(i - 1), path.heading(i)
        turn = (a_out - a_in + 180.0) % 360.0 - 180.0
        outer = mul(right(a_in), -1.0 if turn > 0 else 1.0)
        p = add(add(turn_nodes[i - 1], mul(outer, W / 2 + 2.0)), mul(fwd(a_in), W / 2 + 2.0))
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
    # The main street's lanes: the bus's own way (swinging out past the bus
    # at its stop) and the oncoming one, both the whole length of the route.
    def street_lane(side, first, last, swing=None):
        lp = Path(lane_corners(side, first, last), lane_radii(side))
        pts = []
        for i in range(len(lp.v) - 1):
            seg = lp.seg_len(i)
            lo, hi = lp.cut[i], seg - lp.cut[i + 1]
            a = lo
            while True:
                p = lp.on_segment(i, a)
                if swing:
                    p = add(p, mul(right(lp.heading(i)), swing(p)))
                if i == 0 or a > lo:
                    pts.append(p)
                if a >= hi:
                    break
                a = min(hi, a + (2.0 if swing else 10.0))
            if i + 1 < len(lp.v) - 1:
                arc = lp.arc(i + 1)
                a0, a1 = lp.heading(i), lp.heading(i + 1)
                turn = (a1 - a0 + 180.0) % 360.0 - 180.0
                for k, p in enumerate(arc[1:-1], 1):
                    if swing:
                        p = add(p, mul(right(a0 + turn * k / (len(arc) - 1)), swing(p)))
                    pts.append(p)
        return pts

    def swing_wide(p):
        # Round the corners where the bus swings out to the centre line, the
        # oncoming lane keeps wider, clear of the bus's sweep.
        u = 0.0
        for i in inner:
            d = length_xz(sub(p, corners[i]))
            u = max(u, 1.0 if d <= 17.0 else 1.0 - smoothstep((d - 17.0) / 18.0) if d < 35.0 else 0.0)
        return -1.4 * u

    def swing_out(p):
        # Past the bay of the stop: as far as the street's centre line allows.
        d = length_xz(sub(p, sp))
        if d >= 26.0:
            return 0.0
        return -1.7 * (1.0 if d <= 8.0 else 1.0 - smoothstep((d - 8.0) / 18.0))

    street = {
        "with": street_lane(CITY_LANE, -10.0, None, swing_out),
        "oncoming": list(reversed(street_lane(-CITY_LANE, -10.0, S - 3.0, swing_wide))),
        "lane": CITY_LANE,
        "bay_at": lane_point(add(nodes[others[0] if others else 1], mul(fwd(headings[others[0] if others else 1]), 46.0)),
                             headings[others[0] if others else 1], -CITY_LANE),
    }
    traffic = city_traffic(n, nodes, headings, crossings, W, stop, goal if has_goal else None, street)

    end_cam = camera(add(add(add(end_focus, mul(right(end_hd), 18.0)), mul(fwd(end_hd), -12.0)), (0, 7.0, 0)),
                     add(end_focus, (0, 2.0, 0)))
    extra = walk + 2.5 + 6.0 + (35.0 if n == 1 else 0.0)
    level = {
        "name": f"L{n}",
        "DescriptionLevels": city_description(n, ncp, has_goal),
        "timeLevels": 0.0,  # set from the par times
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
    check_clear(route_points(route), cones, 2.4, f"city {n}")
    words = ["turns"] + (["roadworks"] if works_abs else []) + (["gate"] if gate_abs is not None else []) \
        + (["car wash"] if wash_abs is not None else []) + (["pond"] if n in CITY_PONDS else [])
    level.update({"zones": zones, "cones": [vec(c) for c in cones], "props": props, "manoeuvres": words,
                  "route": route, "traffic": traffic})
    level["_route_time"] = route_time(route) + extra
    return level


# Traffic: cars cross the route at its side streets; the first crossings of
# a level have signals (more of them later in the mode), the others give way
# to the main street. Cars keep to the cross streets, so they never come near
# the stop or the goal (checked below).
CITY_SIDE = 40.0          # a side street's length from the crossing
CITY_LANE_OFFSET = 2.2    # a lane's line right of the street's centre
TURN_LEAD = 5.0           # a turning car leaves its lane this far before the box
CITY_CYCLE = {"mainGreen": 14.0, "amber": 4.0, "allRed": 2.0, "crossGreen": 7.0}


def poly_along(pts, q):
    """Distance along the polyline pts of its point nearest q, and how near."""
    best, total = (1e9, 0.0), 0.0
    for a, b in zip(pts, pts[1:]):
        d = sub(b, a)
        L = length_xz(d)
        t = max(0.0, min(1.0, ((q[0] - a[0]) * d[0] + (q[2] - a[2]) * d[2]) / (L * L))) if L > 1e-9 else 0.0
        off = length_xz(sub(q, lerp(a, b, t)))
        if off < best[0]:
            best = (off, total + t * L)
        total += L
    return best[1], best[0]


def poly_len(pts):
    return sum(length_xz(sub(b, a)) for a, b in zip(pts, pts[1:]))


def city_traffic(n, nodes, headings, crossings, W, stop, goal, street):
    cross_w = W - 2.0
    period = CITY_CYCLE["mainGreen"] + CITY_CYCLE["crossGreen"] + 2 * (CITY_CYCLE["amber"] + CITY_CYCLE["allRed"])
    signalled = crossings[:1 + n // 6]
    junctions, lanes = [], []
    for j, k in enumerate(crossings):
        node, hd = nodes[k], headings[k]
        junction = {"position": vec(node), "yaw": hd, "mainWidth": W, "crossWidth": cross_w,
                    "signals": k in signalled}
        if k in signalled:
            junction.update(CITY_CYCLE)
            junction["offset"] = float((n * 7 + k * 11) % int(period))
        junctions.append(junction)
        for side in (1.0, -1.0):
            d = mul(right(hd), side)               # the lane's way across
            off = mul(fwd(hd), -side * CITY_LANE_OFFSET)  # to its right
            a = add(add(node, mul(d, -CITY_SIDE)), off)
            b = add(add(node, mul(d, CITY_SIDE)), off)
            lane = {"from": vec(a), "to": vec(b), "speed": 8.0, "junction": j, "axis": "cross",
                    "stopAt": CITY_SIDE - W / 2 - 1.5, "cars": 1 + (n + j + (side > 0)) % 2 + (1 if n >= 8 else 0)}
            if (n + j + (side > 0)) % 2 == 0:
                lane["park"] = 12.0
            lanes.append(lane)

    # Along the route's own streets: the bus's way, through every crossing
    # (some cars turning off into the side streets towards the kerb, all of
    # them at the last), and the oncoming way, likewise.
    L = street["lane"]
    for name, way in (("with", 1.0), ("oncoming", -1.0)):
        pts = street[name]
        stops, turns = [], []
        order = crossings if way > 0 else list(reversed(crossings))
        for j, k in ((crossings.index(k), k) for k in order):
            node, hd = nodes[k], headings[k]
            f = mul(fwd(hd), way)        # this lane's way through the crossing
            kerb = mul(right(hd), way)   # and its kerb side
            edge = add(add(node, mul(f, -cross_w / 2)), mul(kerb, L))
            at, off = poly_along(pts, edge)
            assert off < 0.05, f"city {n}: the {name} lane misses crossing {k}"
            stops.append({"junction": j, "axis": "main", "at": r2(at - 1.5)})
            # The turn: into the side street on the kerb side, its lane away.
            # A car leaves this lane at the box's edge, past the stop line it
            # obeyed here; the turning lane starts a little before, on this
            # lane's line, and keeps the line too (for those giving way).
            out = mul(f, -CITY_LANE_OFFSET)
            corner = add(add(node, mul(kerb, L)), out)
            far = add(add(node, mul(kerb, CITY_SIDE)), out)
            begin = add(edge, mul(f, -TURN_LEAD))
            bend = Path([begin, corner, far], 2.5)
            turn_pts = [begin] + bend.arc(1) + [far]
            turns.append((j, k, at, turn_pts))
        if way > 0:
            # The bus's way ends at its last crossing: there every car turns off.
            last_at = turns[-1][2]
            cut = [p for p in pts if poly_along(pts, p)[0] < last_at - 0.5]
            pts = cut + [add(add(nodes[crossings[-1]], mul(fwd(headings[crossings[-1]]), -cross_w / 2 + 0.5)),
                             mul(right(headings[crossings[-1]]), L))]
        lane = {"path": [vec(p) for p in pts], "speed": 10.0, "stops": stops,
                "cars": max(2, min(24, int(poly_len(pts) / (75.0 if way > 0 else 55.0)))),
                "placeFrom": 40.0 if way > 0 else 0.0}
        if way < 0:
            bay, off = poly_along(pts, street["bay_at"])
            if off < 0.5:
                lane["park"] = r2(bay)
        index = len(lanes)
        lanes.append(lane)
        for t, (j, k, at, turn_pts) in enumerate(turns):
            every = 1 if way > 0 and t == len(turns) - 1 else 3
            lanes[index].setdefault("turns", []).append({"lane": len(lanes), "at": r2(at), "toAt": TURN_LEAD,
                                                          "every": every})
            lanes.append({"path": [vec(p) for p in turn_pts], "speed": 8.0,
                          "stops": [{"junction": j, "axis": "main", "at": TURN_LEAD - 1.5}], "cars": 0})

    for lane in lanes:
        pts = [tuple(p) for p in lane["path"]] if "path" in lane else [tuple(lane["from"]), tuple(lane["to"])]
        for zone in [stop["zone"]] + ([goal["zone"]] if goal else []):
            assert clear_of(pts, tuple(zone["position"]), zone["yaw"], zone["size"][0], zone["size"][2], 1.8), \
                f"city {n}: a traffic lane runs into the stop or the goal"
    return {"seed": 1000 + n, "junctions": junctions, "lanes": lanes}


def make_city():
    levels = [make_city_level(n + 1, m) for n, m in enumerate(CITY_MOVES)]
    set_clocks(levels, "city", "timeLevels")
    return {"mode": 1, "levels": levels}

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
# A parking level is a lane between rows of cones, with bends, U-turns,
# slaloms round single cones and narrowing gates on its straights, ending in a
# bay: straight ahead, angled off the lane, reversed into from the lane, or a
# slot between parked cars to reverse into in parallel. Every level has its
# own layout; together they teach the moves first and then test them.
PARK_R = 11.0          # corner radius of the lane
PARK_SLALOM_STEP = 18.0
PARK_SLALOM_SWING = 2.2
PARK_REVERSE_R = 13.5  # the bus centre's arc backing into a bay (the wheels' full lock is tighter)
PARK_REVERSE_IN = 2.5  # straight back into the bay after the arc
PARK_REVERSE_OUT = 2.0  # straight back from the halt before the arc
PARK_PARALLEL_R = 11.5
PARK_PARALLEL_SHIFT = 3.2
REAR_AXLE = 3.4        # behind the bus's centre; the wheels are not drawn smaller
BUS_HALF_LEN = 4.2     # the parking bus (drawn at 0.76) from its centre to either end
# turns: R, L, UR, UL (a U-turn); slalom / gate: index of the straight that
# carries them (0 the first); bay: ahead, angled, reverse, parallel; side of
# the bay or slot: R or L.
PARK_LAYOUTS = [
    dict(turns=[], bay="ahead"),
    dict(turns=["R"], bay="ahead"),
    dict(turns=["L"], bay="angled", side="R"),
    dict(turns=[], slalom=(0, 3), bay="ahead"),
    dict(turns=["R", "L"], bay="reverse", side="R"),
    dict(turns=["UR"], bay="ahead"),
    dict(turns=["L"], gate=1, bay="ahead"),
    dict(turns=["R"], bay="reverse", side="L"),
    dict(turns=["L"], slalom=(0, 3), bay="angled", side="R"),
    dict(turns=[], bay="parallel", side="R"),
    dict(turns=["L", "R"], gate=2, bay="reverse", side="R"),
    dict(turns=["UL"], slalom=(1, 3), bay="ahead"),
    dict(turns=["R", "L", "R"], bay="angled", side="L"),
    dict(turns=["L"], bay="parallel", side="R"),
    dict(turns=["R"], slalom=(0, 4), bay="reverse", side="L"),
    dict(turns=["UR"], gate=1, bay="angled", side="R"),
    dict(turns=["L", "R"], bay="parallel", side="L"),
    dict(turns=["L", "R", "L"], slalom=(1, 3), bay="reverse", side="R"),
    dict(turns=["UL"], gate=0, bay="parallel", side="R"),
    dict(turns=["R", "L"], slalom=(0, 4), gate=2, bay="angled", side="L"),
    dict(turns=["R", "L", "R"], bay="reverse", side="L"),
    dict(turns=["UL"], slalom=(0, 4), bay="parallel", side="L"),
    dict(turns=["R"], slalom=(1, 4), gate=0, bay="reverse", side="R"),
    dict(turns=["L", "R", "L", "R"], gate=3, bay="angled", side="R"),
    dict(turns=["UR"], slalom=(0, 5), gate=1, bay="parallel", side="R"),
    dict(turns=["L", "R", "L"], slalom=(2, 4), gate=1, bay="reverse", side="L"),
]


def smoothstep(u):
    u = max(0.0, min(1.0, u))
    return u * u * (3.0 - 2.0 * u)


def park_samples(path, step):
    """Points along a Path: straights every `step` m, arcs as Path.arc gives them.
    Each sample: position, heading (None on arcs), straight index, metres along it."""
    out = []
    nseg = len(path.v) - 1
    for i in range(nseg):
        lo = path.cut[i]
        hi = path.seg_len(i) - path.cut[i + 1]
        pts = []
        a = lo
        while a < hi - 0.5:
            pts.append(a)
            a += step
        pts.append(hi)
        for a in pts:
            if i > 0 and a == lo:
                continue
            out.append({"p": path.on_segment(i, a), "hd": path.heading(i), "seg": i, "along": a})
        if i + 1 < nseg:
            arc = path.arc(i + 1)
            for p in arc[1:-1]:
                out.append({"p": p, "hd": None, "seg": None, "along": None})
            out.append({"p": arc[-1], "hd": path.heading(i + 1), "seg": i + 1, "along": path.cut[i + 1]})
    return out


def make_parking_level(n):
    layout = PARK_LAYOUTS[n - 1]
    k = (n - 1) / 25.0                       # 0 on the first level, 1 on the last
    cw = r2(9.6 - 1.2 * k)                   # lane width between the cone rows
    bw = r2(4.9 - 0.8 * k)                   # bay width
    gw = r2(3.9 - 0.5 * k)                   # width through a gate
    slot_gap = 2.4 - 0.8 * k                 # room before and behind the bus in a parallel slot
    yaw0 = [0.0, 90.0, 180.0, 270.0][n % 4]
    turns = layout["turns"]
    bay = layout["bay"]
    side = 1.0 if layout.get("side", "R") == "R" else -1.0
    slalom = layout.get("slalom")
    gate = layout.get("gate")
    straights = len(turns) + 1  # U-turns add a short straight of their own, counted below

    # Straights and vertices. A U-turn is two quarter turns round a short straight.
    h = yaw0
    verts = [(0.0, 0.0, 0.0)]
    seg_feature = []  # per straight: None, "slalom", "gate"
    lengths = []

    def straight_len(idx):
        base = 26.0 + 3.0 * ((n + idx) % 3)
        if slalom and slalom[0] == idx:
            base += PARK_SLALOM_STEP * (slalom[1] + 2) + 8.0
        if gate is not None and gate == idx:
            base += 30.0
        return base

    idx = 0
    for t in turns:
        verts.append(add(verts[-1], mul(fwd(h), straight_len(idx) + (PARK_R if idx else 0.0))))
        idx += 1
        if t in ("R", "L"):
            h += 90.0 if t == "R" else -90.0
        else:
            turn = 90.0 if t == "UR" else -90.0
            h += turn
            verts.append(add(verts[-1], mul(fwd(h), 2 * PARK_R + 4.5)))
            h += turn
    last = straight_len(idx) + (PARK_R if idx else 0.0)
    lead_in = last
    # The end of the lane.
    if bay == "ahead":
        bay_len = 14.0
        bay_start = add(verts[-1], mul(fwd(h), lead_in))
        bay_end = add(bay_start, mul(fwd(h), bay_len))
        verts.append(bay_end)
        bay_h = h
    elif bay == "angled":
        corner = add(verts[-1], mul(fwd(h), lead_in))
        verts.append(corner)
        bay_h = h + 45.0 * side
        cut = PARK_R * math.tan(math.radians(22.5))
        bay_start = add(corner, mul(fwd(bay_h), cut + 1.0))
        bay_end = add(bay_start, mul(fwd(bay_h), 13.0))
        verts.append(bay_end)
    elif bay == "reverse":
        cross = add(verts[-1], mul(fwd(h), lead_in))          # where the bay's axis crosses the lane
        halt = add(cross, mul(fwd(h), PARK_REVERSE_R + PARK_REVERSE_OUT))
        lane_end = add(halt, mul(fwd(h), 6.0))
        verts.append(lane_end)
        bay_h = h - 90.0 * side                               # the bus stands in the bay facing the lane
    else:  # parallel
        slot = add(verts[-1], mul(fwd(h), lead_in))           # the slot's centre, on the lane's line
        s_len = 2 * PARK_PARALLEL_R * math.sin(math.acos(1 - PARK_PARALLEL_SHIFT / (2 * PARK_PARALLEL_R)))
        halt = add(slot, mul(fwd(h), s_len + 1.0))
        lane_end = add(halt, mul(fwd(h), 6.0))
        verts.append(lane_end)
        bay_h = h

    path = Path(verts, PARK_R)
    nseg = len(verts) - 1
    for i in range(nseg):
        for j in range(i + 2, nseg):
            for p in (verts[j], verts[j + 1]):
                assert seg_point_dist_xz(p, verts[i], verts[i + 1]) > cw + 6.0, f"parking {n} folds onto itself"

    samples = park_samples(path, 2.0)
    # The straight each feature sits on, and where along it.
    seg_of_straight = []  # straight index (as counted in the layout) -> path segment
    i = 0
    for t in turns:
        seg_of_straight.append(i)
        i += 1 if t in ("R", "L") else 2
    seg_of_straight.append(i)
    sl = None
    if slalom:
        sg = seg_of_straight[slalom[0]]
        s0 = path.cut[sg] + 6.0
        sl = (sg, s0, s0 + PARK_SLALOM_STEP * (slalom[1] + 2), slalom[1])
    gt = None
    if gate is not None:
        gg = seg_of_straight[gate]
        lo = path.cut[gg] + (4.0 if gg else 6.0)
        if sl and sl[0] == gg:
            lo = sl[2] + 4.0
        gt = (gg, lo + 8.0, lo + 22.0)  # the narrow part: 8 m of funnel before it, 14 m through
    if sl and gt:
        assert sl[0] != gt[0] or sl[2] < gt[1] - 8.0, f"parking {n}: slalom and gate overlap"

    def half_width(seg, along):
        """Half the free width between the lane's cone rows at a point of a straight."""
        hw = cw / 2 - 0.4
        if gt and seg == gt[0]:
            g0, g1 = gt[1], gt[2]
            narrow = gw / 2 + 0.25
            if g0 <= along <= g1:
                return narrow
            if g0 - 8.0 < along < g0:
                return hw + (narrow - hw) * (along - (g0 - 8.0)) / 8.0
            if g1 < along < g1 + 8.0:
                return narrow + (hw - narrow) * (along - g1) / 8.0
        return hw

    # The route: speeds by place, the slalom's weave, then the bay's manoeuvre.
    route = []
    for s in samples:
        p, seg, along = s["p"], s["seg"], s["along"]
        v = 3.5 if seg is None else 5.0
        if seg is not None:
            if along < path.cut[seg] + 2.0 or along > path.seg_len(seg) - path.cut[seg + 1] - 10.0:
                v = 4.0 if seg + 1 < nseg else v
            if sl and seg == sl[0] and sl[1] - 8.0 <= along <= sl[2] + 4.0:
                v = 3.2
                if sl[1] <= along <= sl[2]:
                    u = (along - sl[1]) / PARK_SLALOM_STEP
                    # Eased in and out over a swing with no cone, so the weave
                    # starts and ends tangent to the lane; full swing at every cone.
                    ease = smoothstep(min(u, sl[3] + 2 - u))
                    off = PARK_SLALOM_SWING * math.sin(math.pi * u) * ease
                    p = add(p, mul(right(s["hd"]), off))
            if gt and seg == gt[0] and gt[1] - 14.0 <= along <= gt[2] + 2.0:
                v = min(v, 2.6)
        route.append({"p": p, "v": v})
    route[0]["v"] = 4.0

    reverse_pts = []
    if bay in ("ahead", "angled"):
        # Stop 3 m short of the bay's far end.
        goal_p = sub(bay_end, mul(fwd(bay_h), 3.0))
        while route and length_xz(sub(route[-1]["p"], bay_end)) < 3.0 + 1e-6:
            route.pop()
        for s in route:
            if length_xz(sub(s["p"], bay_start)) < 16.0 or length_xz(sub(s["p"], bay_end)) < 16.0:
                s["v"] = min(s["v"], 2.5)
        route.append({"p": goal_p, "v": 0.0, "mark": "goal"})
        goal_zone = box(sub(goal_p, mul(fwd(bay_h), 0.8)), (bw - 0.4, 3.0, 2.0), bay_h)
    else:
        # Forward to the halt beside (or past) the bay, then back in.
        while dot_xz(sub(route[-1]["p"], halt), fwd(h)) > -0.5:
            route.pop()
        for s in route:
            if length_xz(sub(s["p"], halt)) < 20.0:
                s["v"] = min(s["v"], 2.5)
        route.append({"p": halt, "v": 0.0})
        r_side = mul(right(h), side)
        if bay == "reverse":
            arc_start = sub(halt, mul(fwd(h), PARK_REVERSE_OUT))
            reverse_pts.append(arc_start)
            centre = add(arc_start, mul(r_side, PARK_REVERSE_R))
            for deg in range(10, 91, 10):
                a = math.radians(deg)
                # From the halt (angle 0) backwards round `centre` to the bay's axis.
                p = add(centre, add(mul(r_side, -PARK_REVERSE_R * math.cos(a)), mul(fwd(h), -PARK_REVERSE_R * math.sin(a))))
                reverse_pts.append(p)
            goal_p = add(cross, mul(r_side, PARK_REVERSE_R + PARK_REVERSE_IN))
            reverse_pts.append(goal_p)
            rear_end = add(goal_p, mul(r_side, BUS_HALF_LEN))
            goal_zone = box(add(rear_end, mul(r_side, -0.5)), (bw - 0.6, 3.0, 1.0), yaw_of(r_side))
            bay_in, bay_out = add(cross, mul(r_side, cw / 2)), add(rear_end, mul(r_side, 1.2))
        else:
            th = math.acos(1 - PARK_PARALLEL_SHIFT / (2 * PARK_PARALLEL_R))
            R = PARK_PARALLEL_R
            start = sub(halt, mul(fwd(h), 1.0))
            reverse_pts.append(start)
            c1 = add(start, mul(r_side, R))
            for k2 in range(1, 5):
                a = th * k2 / 4
                reverse_pts.append(add(c1, add(mul(r_side, -R * math.cos(a)), mul(fwd(h), -R * math.sin(a)))))
            mid = reverse_pts[-1]
            c2 = add(c1, mul(sub(mid, c1), 2.0))
            for k2 in range(1, 5):
                a = th - th * k2 / 4
                reverse_pts.append(add(c2, add(mul(r_side, R * math.cos(a)), mul(fwd(h), R * math.sin(a)))))
            goal_p = reverse_pts[-1]
            goal_zone = box(add(goal_p, mul(r_side, 0.65)), (0.3, 3.0, 3.0), h)
            bay_in, bay_out = None, None
        for j, p in enumerate(reverse_pts):
            last_pt = j == len(reverse_pts) - 1
            route.append({"p": p, "v": 0.0 if last_pt else 1.6, "reverse": True, "mark": "goal" if last_pt else None})

    # Checkpoints: early on the first straight, and on the straight after the first turn.
    checkpoints = []
    cp_pts = []
    cp_pts.append((path.on_segment(0, min(12.0, path.seg_len(0) - path.cut[1] - 4.0)), path.heading(0)))
    if len(turns) >= 2 or (turns and turns[0] in ("UR", "UL")):
        sg = 1 if turns[0] in ("R", "L") else 2
        cp_pts.append((path.on_segment(sg, path.cut[sg] + 6.0), path.heading(sg)))
    for p, hd in cp_pts:
        checkpoints.append(box(p, (cw, 4.0, 2.0), hd))

    # Cones: the lane's rows, the slalom's singles, the gate's funnel, the bay.
    cones = []
    keep = []  # cones that must stay where they are (slalom, gate): never thinned out
    for i in range(nseg):
        hd = path.heading(i)
        lo = path.cut[i] + 4.0 if i else 6.0
        if bay in ("ahead", "angled") and i == nseg - 1:
            continue  # the bay's own cones
        hi = path.seg_len(i) - path.cut[i + 1] - 4.0
        if bay in ("reverse", "parallel") and i == nseg - 1:
            hi = path.seg_len(i) - 0.5
        a = lo
        while a <= hi + 1e-6:
            p = path.on_segment(i, a)
            hw = half_width(i, a)
            for sd in (-1.0, 1.0):
                c = add(p, mul(right(hd), sd * hw))
                if bay in ("reverse", "parallel") and i == nseg - 1 and sd == side:
                    along_x = dot_xz(sub(c, halt), fwd(h))
                    if bay == "reverse" and -PARK_REVERSE_R - PARK_REVERSE_OUT - bw / 2 - 1.5 < along_x < 1.0:
                        continue  # the bay's mouth and the way the bus swings into it
                    if bay == "parallel" and along_x > -(path.seg_len(i) - 6.0):
                        continue  # the slot's side: parked cars and a kerb instead
                (keep if gt and i == gt[0] and gt[1] - 8.0 <= a <= gt[2] + 8.0 else cones).append(c)
            a += 2.5 if (gt and i == gt[0] and gt[1] - 10.0 <= a <= gt[2] + 10.0) else 4.0
    # The outside of every bend is lined too.
    for i in range(1, nseg):
        arc = path.arc(i, step_deg=5.0)
        a_in, a_out = path.heading(i - 1), path.heading(i)
        turn = (a_out - a_in + 180.0) % 360.0 - 180.0
        walked = 0.0
        for p0, p1 in zip(arc, arc[1:]):
            walked += length_xz(sub(p1, p0))
            if walked < 2.5:
                continue
            walked = 0.0
            hd = yaw_of(sub(p1, p0))
            outer = mul(right(hd), -1.0 if turn > 0 else 1.0)
            cones.append(add(p1, mul(outer, cw / 2 - 0.4)))
    if sl:
        sg, s0, s1, count = sl
        for k2 in range(count):
            keep.append(path.on_segment(sg, s0 + PARK_SLALOM_STEP * (k2 + 1.5)))
    scenery = []
    if bay in ("ahead", "angled"):
        for k2 in range(8):
            p = lerp(bay_start, bay_end, k2 / 7.0)
            for sd in (-1.0, 1.0):
                cones.append(add(p, mul(right(bay_h), sd * bw / 2)))
        back = add(bay_end, mul(fwd(bay_h), 0.8))
        for k2 in range(5):
            cones.append(add(back, mul(right(bay_h), (k2 / 4.0 - 0.5) * bw)))
        bay_mid = lerp(bay_start, bay_end, 0.5)
        for sd in (-1.0, 1.0):
            scenery.append({"kind": "car", "box": box(add(bay_mid, mul(right(bay_h), sd * (bw + 0.8))), (2.0, 1.5, 4.6), bay_h)})
        focus = bay_mid
    elif bay == "reverse":
        axis = r_side
        # Side rows from where the bus is straight in the bay, and the back row.
        for k2 in range(7):
            p = lerp(add(cross, mul(axis, PARK_REVERSE_R - 1.0)), bay_out, k2 / 6.0)
            for sd in (-1.0, 1.0):
                cones.append(add(p, mul(fwd(h), sd * bw / 2)))
        for k2 in range(5):
            cones.append(add(bay_out, mul(fwd(h), (k2 / 4.0 - 0.5) * bw)))
        car_at = goal_p
        for sd in (-1.0, 1.0):
            scenery.append({"kind": "car", "box": box(add(car_at, mul(fwd(h), sd * (bw / 2 + 1.6))), (2.0, 1.5, 4.6), yaw_of(axis))})
        # The far side of the lane closes the lane's end.
        for k2 in range(4):
            cones.append(add(add(halt, mul(fwd(h), 6.5)), mul(right(h), (k2 / 3.0 - 0.5) * (cw - 0.8))))
        focus = add(cross, mul(axis, PARK_REVERSE_R))
    else:
        slot_c = goal_p
        # Where the swept bus reaches into the line of parked cars: the cars
        # stand clear of that by the level's room to spare.
        sweep = body_sweep([s["p"] for s in route[-len(reverse_pts) - 1:]], -1.0)
        inner = PARK_PARALLEL_SHIFT - 1.0 - 0.3
        along = [dot_xz(sub(q, slot_c), fwd(h)) for q in sweep if dot_xz(sub(q, halt), r_side) > inner]
        front_room = max(along) if along else BUS_HALF_LEN
        back_room = -min(along) if along else BUS_HALF_LEN
        half_slot = max(front_room, back_room) + slot_gap - 1.6
        for sd in (-1.0, 1.0):
            room = front_room if sd > 0 else back_room
            c = add(slot_c, mul(fwd(h), sd * (room + slot_gap - 1.6 + 2.3)))
            scenery.append({"kind": "car", "box": box(c, (2.0, 1.5, 4.6), h)})
            c2 = add(slot_c, mul(fwd(h), sd * (room + slot_gap - 1.6 + 2.3 + 6.0)))
            scenery.append({"kind": "car", "box": box(c2, (2.0, 1.5, 4.6), h)})
        kerb_lat = 1.8
        a = -(half_slot + 10.0)
        while a <= half_slot + 10.0:
            cones.append(add(add(slot_c, mul(fwd(h), a)), mul(r_side, kerb_lat)))
            a += 2.0
        for k2 in range(4):
            cones.append(add(add(halt, mul(fwd(h), 6.5)), mul(right(h), (k2 / 3.0 - 0.5) * (cw - 0.8))))
        focus = slot_c

    pts = [s["p"] for s in route]
    # Thin out lane cones the route passes too near (joints of bends and bays).
    cones = [c for c in cones if all(seg_point_dist_xz(c, a, b) >= 1.7 for a, b in zip(pts, pts[1:]))]
    check_clear(pts, keep, 1.6, f"parking {n}")
    cones = keep + cones
    for i in range(nseg - 1):
        hd = path.heading(i)
        p = path.on_segment(i, path.seg_len(i) / 2.0)
        for sd in (-1.0, 1.0):
            c = add(p, mul(right(hd), sd * (cw / 2 + 2.5)))
            if clear_of(pts, c, hd, 0.4, 0.4, 3.0):
                scenery.append({"kind": "lamp", "box": box(c, (0.4, 6.0, 0.4), hd)})
    for s in scenery:
        b = s["box"]
        assert clear_of(pts, tuple(b["position"]), b["yaw"], b["size"][0], b["size"][2], 1.8), f"parking {n}: scenery on route"

    words = []
    if any(t in ("R", "L") for t in turns):
        words.append("bends")
    if any(t in ("UR", "UL") for t in turns):
        words.append("u-turn")
    if sl:
        words.append("slalom")
    if gt:
        words.append("gate")
    words.append({"ahead": "bay ahead", "angled": "angled bay", "reverse": "reverse bay", "parallel": "parallel"}[bay])

    props = {"arrows": [], "animals": [], "carWashes": [], "gates": [], "scenery": scenery}
    if gt:
        gp = path.on_segment(gt[0], (gt[1] + gt[2]) / 2.0)
        ghd = path.heading(gt[0])
        props["gates"].append({"pose": pose(gp, ghd), "width": gw,
                               "trigger": box(sub(gp, mul(fwd(ghd), 6.0)), (gw + 2.0, 6.0, 20.0), ghd)})

    extent = pts + [add(verts[0], mul(fwd(yaw0), -6.0))] + [tuple(c) for c in cones]
    plane = bounds(extent, 7.0, -1.0, 8.0)
    description = {
        "ahead": "Park the bus in the bay at the end of the lane.",
        "angled": "Turn into the angled bay and park between the cars.",
        "reverse": "Drive past the bay, stop, then reverse into it.",
        "parallel": "Drive past the gap, stop, then reverse into it between the parked cars.",
    }[bay]
    extras = []
    if sl:
        extras.append("weave round the cones")
    if gt:
        extras.append("squeeze through the gate")
    lead = "Follow the lane" + (", " + " and ".join(extras) if extras else "") + ". "
    level = {
        "name": f"L{n}",
        "DescriptionParking": lead + description + " Five cones hit or a wheel off the car park and the level is lost.",
        "timeLevelsP": 0.0,  # set from the par times below
        "CutSceneVX_TP": 5.0 + n % 2,
        "CUTSCENECAMParking": camera(add(add(focus, mul(fwd(bay_h), -22.0)), (0, 28.0, 0)), focus),
        "ParkingPOS": pose(verts[0], yaw0),
        "CutSceneC": 4.0,
        "End_CutScene": camera(add(add(focus, mul(right(bay_h), 12.0)), (0, 6.0, 0)), focus),
        "CollectCoins": 150 + 25 * n,
        "area": bounds(extent, 21.0, -5.0, 40.0),
        "road": [],
        "checkpoints": checkpoints,
        "goal": {"tag": "Finish", "zone": goal_zone},
        "zones": [{"tag": "plane", "box": plane}],
        "cones": [vec(c) for c in cones],
        "props": props,
        "manoeuvres": words,
        "route": [],
    }
    # The car park's surface: the lane, widened to carry the bay or the slot.
    lane_pts = [s["p"] for s in route if not s.get("reverse")]
    road = route_road([s["p"] for s in samples_for_road(path)], cw + 1.0, add(verts[0], mul(fwd(yaw0), -8.0)))
    if bay in ("ahead", "angled"):
        road.append({"from": vec(bay_start), "to": vec(bay_end), "width": r2(max(bw + 1.0, 4.5) + 5.0)})
    elif bay == "reverse":
        road.append({"from": vec(add(cross, mul(r_side, cw / 2 - 1.0))), "to": vec(bay_out),
                     "width": r2(bw + 8.0)})
    else:
        road.append({"from": vec(add(goal_p, mul(fwd(h), -(half_slot + 14.0)))),
                     "to": vec(add(goal_p, mul(fwd(h), half_slot + 14.0))), "width": 5.0})
    level["road"] = road
    level["route"] = [dict(wp(s["p"], s["v"], s.get("mark")), **({"reverse": True} if s.get("reverse") else {}))
                      for s in route]
    level["_route_time"] = route_time(level["route"])
    return level


def body_sweep(centres, direction):
    """Outline points of the parking bus along a path of its centre: its rear
    axle trails the centre as the wheels allow (a tractrix), so the body turns
    as a real bus would. `direction` is +1 driving forwards, -1 backing up."""
    pts = []
    dense = []
    for a, b in zip(centres, centres[1:]):
        steps = max(1, int(length_xz(sub(b, a)) / 0.25))
        for k in range(steps):
            dense.append(lerp(a, b, k / steps))
    dense.append(centres[-1])
    first = sub(dense[1], dense[0])
    axis = mul(first, direction / max(1e-6, length_xz(first)))
    rear = sub(dense[0], mul(axis, REAR_AXLE))
    for c in dense:
        d = sub(c, rear)
        axis = mul(d, 1.0 / max(1e-6, length_xz(d)))
        rear = sub(c, mul(axis, REAR_AXLE))
        side = (axis[2], 0.0, -axis[0])
        for lon in (-BUS_HALF_LEN, -BUS_HALF_LEN / 2, 0.0, BUS_HALF_LEN / 2, BUS_HALF_LEN):
            for lat in (-0.95, 0.95):
                pts.append(add(add(c, mul(axis, lon)), mul(side, lat)))
    return pts


def samples_for_road(path):
    return [{"p": p} for p in [s["p"] for s in park_samples(path, 10.0)]]


def dot_xz(a, b):
    return a[0] * b[0] + a[2] * b[2]


def make_parking():
    levels = [make_parking_level(n) for n in range(1, 27)]
    set_clocks(levels, "parking", "timeLevelsP")
    return {"mode": 2, "levels": levels}

# ------------------------------------------------------ impossible-track levels
IMP_START = (0.0, 30.0, 0.0)
IMP_R = 26.0


def make_impossible_level(n):
    # Narrower, steeper and more winding as the levels go on.
    k01 = (n - 1) / 9.0
    w = r2(7.0 - 2.0 * k01)
    radius = 30.0 - 4.0 * k01
    nturns = 2 + (n + 1) // 2
    h = 0.0
    verts = [IMP_START]
    y = IMP_START[1]
    lead = 30.0
    climb = 2.0 + 4.5 * k01  # metres up or down per straight, at most
    for k in range(nturns + 1):
        seg = (lead if k == 0 else 52.0 + 10.0 * ((n * 3 + k) % 3))
        rise = [0.0, 1.0, -0.8, 0.9, -1.0][(n + k) % 5] * climb if k else 0.0
        y = max(18.0, min(44.0, y + rise))
        nxt = add(verts[-1], mul(fwd(h), seg))
        verts.append((nxt[0], y, nxt[2]))
        if k < nturns:
            sign = 1.0 if (k + n) % 2 == 0 else -1.0
            h += sign * (30.0 + 10.0 * ((n + k) % 3) + 25.0 * k01)
    # The finish platform continues the last segment.
    platform = 16.0
    end = add(verts[-1], mul(fwd(h), platform))
    path_verts = verts[:-1] + [end]
    path = Path(path_verts, radius)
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
    # Guard rails along the straights, broken where a bend begins: a bus that
    # runs wide there goes over the edge.
    for s_ in road[:-1]:
        a, b = tuple(s_["from"]), tuple(s_["to"])
        seg = length_xz(sub(b, a))
        hd = yaw_of(sub(b, a))
        if seg < 6.0:
            continue
        piece = 4.0
        along = 2.0
        while along + piece <= seg - 6.0:
            mid = lerp(a, b, (along + piece / 2) / seg)
            lo = min(lerp(a, b, along / seg)[1], lerp(a, b, (along + piece) / seg)[1])
            gap = int(along / piece) % 5 == 3 + (n % 2)
            for sd in (-1.0, 1.0):
                if gap and sd == (1.0 if n % 2 else -1.0):
                    continue
                c = add((mid[0], lo, mid[2]), mul(right(hd), sd * (w / 2 + 0.2)))
                scenery.append({"kind": "rail", "box": box(c, (0.3, 0.9, piece - 0.2), hd)})
            along += piece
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
        "ImPDescriptionLevels": (f"Drive the narrow track high above the ground through {plural(len(checkpoints), 'checkpoint')} "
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
        "manoeuvres": ["bends", "climbs"] + (["narrow track"] if w < 6.0 else []),
        "route": route,
    }


def make_impossible():
    return {"mode": 3,
            "ImpossiblePOS": pose(IMP_START, 0.0),
            "CUTSCENECAMImpossible": camera((0.0, 48.0, -35.0), (0.0, 30.0, 40.0)),
            "levels": [make_impossible_level(n) for n in range(1, 11)]}

# ------------------------------------------------------------- the clocks
# Par is the autopilot's time on a level in the real game, from the clock's
# start to the goal (`farestage --level-report` measures it; the figures are
# kept in level_pars.json beside this script). A mode's limits fall from
# 1.8 x par on its first level to 1.26 x par on its last, rounded up to the
# second, so a good driver always has a fifth of the clock to spare.
PARS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "level_pars.json")
FIRST_FACTOR, LAST_FACTOR = 1.8, 1.26


def load_pars():
    if not os.path.exists(PARS_FILE):
        return {}
    with open(PARS_FILE, encoding="utf-8") as f:
        return json.load(f)


def set_clocks(levels, mode_name, key):
    pars = load_pars().get(mode_name, {})
    for i, level in enumerate(levels):
        route_s = level.pop("_route_time", None)
        par = pars.get(level["name"])
        if par is None:
            # Not measured yet: a generous clock until the report has run.
            level[key] = float(int(math.ceil((route_s * 3.0 + 60.0) / 5.0)) * 5)
            continue
        factor = FIRST_FACTOR + (LAST_FACTOR - FIRST_FACTOR) * i / (len(levels) - 1)
        level[key] = float(math.ceil(par * factor))
        level["par"] = r2(par)


# Time of day and weather by level: a mode's first levels are driven at a
# clear noon, the later ones vary, with the dark and the wet towards the end.
SKIES = {
    "city": ["noon", "noon", "noon", "morning", "noon rain", "dusk", "morning fog", "noon", "night",
             "dusk rain", "noon fog", "night rain", "morning", "dusk fog", "night"],
    "parking": ["noon"] * 3 + ["morning", "noon", "dusk", "noon rain", "morning", "night", "noon fog",
                               "dusk", "morning rain", "noon", "night", "dusk rain", "morning fog", "noon",
                               "night rain", "dusk", "morning", "noon rain", "night", "dusk fog", "noon",
                               "night rain", "dusk"],
    "impossible": ["noon"] * 2 + ["morning", "dusk", "noon rain", "night", "morning fog", "dusk",
                                  "night rain", "noon"],
}


def set_skies(data, mode_name):
    skies = SKIES[mode_name]
    assert len(skies) == len(data["levels"]), mode_name
    for level, sky in zip(data["levels"], skies):
        words = sky.split()
        level["timeOfDay"] = words[0]
        level["weather"] = words[1] if len(words) > 1 else "clear"
    return data


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write("city.json", set_skies(make_city(), "city"))
    write("parking.json", set_skies(make_parking(), "parking"))
    write("impossible.json", set_skies(make_impossible(), "impossible"))
