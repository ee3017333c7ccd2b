#!/usr/bin/env python3
"""Authors the fifteen driving courses as data: assets/courses/level_NN.json.

Each course is written as a list of modules (straights, climbs, drops, turns,
a stunt hump, nitro and spike straights) laid end to end from the start. The
whole chain is then shifted so that its last point is the parking goal of the
level, which is fixed; the start is wherever the chain begins. The game reads
only the JSON; run this script again after changing a course:

    python3 tools/make_courses.py [--out assets/courses]

Conventions (those of the engine): y up, a heading h in degrees points along
(sin h, 0, cos h); box rotations are Euler angles (x, y, z) in degrees applied
z, then x, then y. A road box's top face is the drivable surface.
"""

import argparse
import json
import math
import os
import sys

ROAD_WIDTH = 14.0      # m, unless the level has its own below
ROAD_THICKNESS = 2.0   # m
WALL_HEIGHT = 1.5      # m: above every hull's floor at rest (1.20-1.34 m)
WALL_THICKNESS = 0.8   # m
BRIDGE_RAIL_HEIGHT = 1.4     # m: the same, with less margin
BRIDGE_RAIL_THICKNESS = 0.6  # m
SLOPE_OVERLAP = 0.5    # barriers of legs meeting at a change of slope reach past the joint (m)
BARRIER_PIECE = 30.0   # longest barrier box (m)
BEND_OVERLAP = 0.1     # inner barriers at a bend reach past the crossing of the edges (m)
GOAL_ABOVE_ROAD = 1.5  # the goal volume's centre above the road surface (m)
DEFAULT_BOUNDARY_Y = -260.0  # top of the boundary volume unless a level moves it (m)
LOWERED_BOUNDARY_Y = {12: -400.0, 14: -350.0}

# Where each level puts its parking goal, and its heading; levels 0 and 3 take theirs
# from the scene's goal placements 0 and 3, which these courses define.
GOALS = {
    0: ((0.0, 0.0, 0.0), 180),  # placement 0 (heading of the goal: yaw 180)
    1: ((1165.0, -31.0, 28.6), 180),
    2: ((925.0, -5.5, 33.0), 180),
    3: ((-420.0, 12.0, 260.0), 90),  # placement 3, position and rotation
    4: ((3024.2, -2.3, 283.8), 180),
    5: ((2283.0, -2.3, -631.0), 270),
    6: ((2551.0, 152.0, -19.0), 180),
    7: ((2861.0, -25.0, -5.0), 180),
    8: ((2865.0, -50.0, 34.7), 180),
    9: ((2283.0, -2.3, -631.0), 270),
    10: ((2944.0, -213.0, 202.5), 180),
    11: ((2641.0, 101.0, -86.0), 180),
    12: ((2304.0, -380.0, 103.0), 180),
    13: ((2407.0, -28.0, -653.3), 270),
    14: ((4782.0, -339.0, 181.0), 180),
}

# The courses teach, then test. Every leg has a barrier flush with both deck
# edges, bends and slopes included. The first is wide and gently curved, with
# no hazard; each of the next five brings in one new thing (fail strips past
# the barrier, spikes, nitro, the stunt hump, a bridge) beside what came before;
# the later ones mix them in layouts of their own (a spike slalom, bridge
# chains, switchbacks, long descents past open ledges) on narrower roads.
# Modules:
#   S len        flat straight
#   O len        flat straight with fail strips beside it, past the barriers
#   B len        bridge: flat, thin, low rails, a fail volume under it
#   U len rise   climb;  D len drop
#   T deg n      turn by deg (positive right) in n equal steps 15 m apart
#   H            the stunt: a hump with the stunt volumes and three viewpoints
#   N len        flat straight with a nitro pickup near its start
#   K len side   flat straight with spikes beside the racing line (side -1 left, +1 right)
#   G len        the final straight into the goal
COURSES = {
    0: "S 40 T 20 4 S 120 T -20 4 S 80 G 50",
    1: "S 40 T -30 3 S 60 O 100 T 30 3 S 60 G 40",
    2: "S 40 T 40 3 O 80 T -40 3 K 100 1 S 40 G 50",
    3: "S 40 T 45 3 O 70 D 60 4 T -90 5 K 90 -1 T 45 3 N 130 G 50",
    4: "S 40 T -60 3 U 70 5 T 60 3 H K 100 1 T 60 3 O 60 T -60 3 N 130 G 50",
    5: "S 40 T 45 3 B 110 T 45 3 D 60 5 H O 70 T -90 5 K 90 1 U 50 3 T 90 4 G 60",
    6: "S 40 U 70 6 T 90 5 K 70 1 K 70 -1 K 70 1 T -90 5 N 130 T -60 3 U 60 5 N 130 T 60 3 G 60",
    7: "S 40 D 70 6 T -90 5 B 80 T 90 5 B 80 H T 90 5 O 80 T -90 5 N 130 G 60",
    8: "S 40 D 70 6 T 90 4 O 70 T -90 4 O 70 T 90 4 K 90 -1 T -90 4 D 60 5 G 60",
    9: "S 40 T -60 3 D 70 6 H O 80 T 120 6 K 100 -1 K 100 1 U 70 5 T -60 4 N 130 B 90 T 90 5 N 130 D 60 4 G 70",
    10: "S 40 D 80 7 T 90 5 O 90 D 80 7 T -120 6 B 120 K 110 1 T 120 6 D 80 7 O 90 T -90 5 G 70",
    11: "S 40 U 80 6 T -90 5 N 130 H O 90 T 135 7 U 70 6 K 80 -1 K 80 1 T -135 7 B 100 U 60 5 N 130 T 90 5 G 70",
    12: "S 40 D 80 7 T 120 6 B 100 D 80 7 H B 100 T -135 7 D 80 7 K 90 1 K 90 -1 T 135 7 D 80 7 O 90 T -120 6 G 80",
    13: "S 40 T 90 5 U 70 5 K 110 1 T -135 7 N 130 D 80 6 B 100 T 135 7 O 90 H U 60 4 T -90 5 N 130 T 45 3 G 80",
    14: "S 40 D 80 7 T -120 5 D 80 7 H B 100 T 150 7 D 80 7 K 90 -1 K 90 1 K 90 -1 T -150 7 D 70 6 O 100 T 120 5 "
        "N 130 T -60 3 N 130 G 90",
}

# Road widths (m): wide while the player learns, narrower as the courses test.
ROAD_WIDTHS = {0: 20.0, 1: 18.0, 2: 16.0, 3: 16.0, 4: 15.0, 8: 13.0, 10: 13.0, 11: 13.0,
               12: 12.0, 13: 12.0, 14: 12.0}


def road_width(level):
    return ROAD_WIDTHS.get(level, ROAD_WIDTH)


TURN_STEP = 15.0  # m between the joints of a turn

GREY = [0.26, 0.26, 0.28]
WALL = [0.78, 0.74, 0.66]
BRIDGE = [0.45, 0.40, 0.34]
RAMP = [0.80, 0.66, 0.22]


def direction(heading):
    h = math.radians(heading)
    return (math.sin(h), 0.0, math.cos(h))


def add(a, b, s=1.0):
    return tuple(a[i] + s * b[i] for i in range(3))


def rnd(v):
    return [round(x, 4) for x in v]


def box_up(pitch, heading):
    p, h = math.radians(pitch), math.radians(heading)
    return (math.sin(p) * math.sin(h), math.cos(p), math.sin(p) * math.cos(h))


class Leg:
    def __init__(self, heading, length, dy, kind, extra=None):
        self.heading, self.length, self.dy, self.kind = heading, length, dy, kind
        self.extra = extra or {}
        self.a = self.b = None
        self.extend_front = self.extend_back = 0.0


def target_length(level):
    """Courses grow with the level: about 260 m for the first, 680 m for the last."""
    return 260.0 + 30.0 * level


def parse(text, final_heading, length):
    tokens = text.split()
    modules = []
    i = 0
    while i < len(tokens):
        op = tokens[i]
        argc = {"S": 1, "O": 1, "B": 1, "U": 2, "D": 2, "T": 2, "H": 0, "N": 1, "K": 2, "G": 1}[op]
        modules.append((op, [float(x) for x in tokens[i + 1:i + 1 + argc]]))
        i += 1 + argc
    # Straights, slopes and the goal straight are scaled to the course's length
    # (slopes keep their gradient); turns, the hump, the first straight and the
    # nitro straights, which need their length to brake, keep theirs.
    fixed = 70.0  # the hump
    scalable = 0.0
    for k, (op, args) in enumerate(modules):
        if op == "T":
            fixed += TURN_STEP * (args[1] - 1)
        elif op == "N" or k == 0:
            fixed += args[0]
        elif op != "H":
            scalable += args[0]
    scale = max(0.3, (length - fixed) / scalable)
    for k, (op, args) in enumerate(modules):
        if op in ("S", "O", "B", "K", "G", "U", "D") and k > 0:
            # Open stretches stay long enough for fail strips clear of the corners.
            args[0] = max(60.0 if op == "O" else 30.0, round(args[0] * scale, 1))
            if op in ("U", "D"):
                args[1] = round(args[1] * scale, 2)
    total_turn = sum(args[0] for op, args in modules if op == "T")
    heading = final_heading - total_turn
    legs = []
    for op, args in modules:
        if op == "T":
            deg, n = args[0], int(args[1])
            for k in range(n):
                heading += deg / n
                if k < n - 1:
                    legs.append(Leg(heading, TURN_STEP, 0.0, "turn"))
            legs.append(Leg(heading, 0.0, 0.0, "joint"))  # marks that a turn happened
        elif op == "H":
            legs.append(Leg(heading, 16.0, 2.2, "ramp", {"stunt": "up"}))
            legs.append(Leg(heading, 6.0, 0.0, "crest", {"stunt": "top"}))
            legs.append(Leg(heading, 16.0, -2.2, "ramp", {"stunt": "down"}))
            legs.append(Leg(heading, 20.0, 0.0, "open", {"stunt": "out"}))
        elif op == "U":
            legs.append(Leg(heading, args[0], args[1], "slope"))
        elif op == "D":
            legs.append(Leg(heading, args[0], -args[1], "slope"))
        else:
            kind = {"S": "walled", "O": "open", "B": "bridge", "N": "walled", "K": "walled", "G": "goal"}[op]
            extra = {}
            if op == "N":
                extra["nitro"] = True
            if op == "K":
                extra["spikes"] = args[1]
            legs.append(Leg(heading, args[0], 0.0, kind, extra))
    # Drop the turn markers. Turns are paved flat, so a short flat leg goes
    # between a turn and a slope on either side of it.
    out = []
    for leg in legs:
        if leg.kind == "joint":
            continue
        if out and abs(out[-1].heading - leg.heading) > 1e-6:
            if out[-1].dy != 0:
                out.append(Leg(out[-1].heading, 12.0, 0.0, "link"))
            if leg.dy != 0:
                out.append(Leg(leg.heading, 12.0, 0.0, "link"))
        out.append(leg)
    if abs(out[-1].heading - final_heading) > 1e-6:
        raise SystemExit("course does not end on the goal heading")
    return out


def mitre_reach(half_width, turn):
    """How far from a joint the edges at half_width of two legs turning by `turn` degrees cross."""
    return half_width * math.tan(math.radians(abs(turn) / 2))


def barriers(legs, i, width, a, b, pitch):
    """Leg i's barriers: one each side, its inner face on the deck edge and its foot on
    the deck, following the leg's slope. At a bend the outer one runs on to meet the
    next leg's and the inner one stops where the two inner edges cross, so the
    barrier is unbroken round it; where only the slope changes both overlap a little.
    Bridges carry lower rails."""
    leg = legs[i]
    bridge = leg.kind == "bridge"
    height, thick = (BRIDGE_RAIL_HEIGHT, BRIDGE_RAIL_THICKNESS) if bridge else (WALL_HEIGHT, WALL_THICKNESS)
    d = direction(leg.heading)
    right = direction(leg.heading + 90)
    up = box_up(pitch, leg.heading)
    # Along the deck (a to b includes the ends past the start and the goal), as a unit along the slope.
    run = tuple(b[k] - a[k] for k in range(3))
    run_len = math.sqrt(sum(x * x for x in run))
    axis = tuple(x / run_len for x in run)
    out = []
    for side in (-1, 1):
        ends = []
        for other, sign in ((legs[i - 1] if i > 0 else None, -1), (legs[i + 1] if i + 1 < len(legs) else None, 1)):
            if other is None:
                ends.append(0.0)
                continue
            turn = (other.heading - leg.heading) * sign  # positive: the road bends right
            if abs(turn) < 1e-6:
                ends.append(SLOPE_OVERLAP)
            elif side * turn < 0:  # the outer side of the bend
                ends.append(mitre_reach(width / 2 + thick, turn))
            else:
                ends.append(-mitre_reach(width / 2, turn) + BEND_OVERLAP)
        back, front = ends
        # A turn's joint lies where the legs meet, not at the deck's ends lengthened for the paving.
        back -= leg.extend_back if i > 0 else 0.0
        front -= leg.extend_front if i + 1 < len(legs) else 0.0
        length = run_len + back + front
        # In pieces of at most BARRIER_PIECE: rays stray by decimetres near the faces of one long thin box.
        pieces = max(1, math.ceil(length / BARRIER_PIECE))
        piece = length / pieces
        for k in range(pieces):
            along = -back + (k + 0.5) * piece
            centre = add(add(add(a, axis, along), up, height / 2), right, side * (width / 2 + thick / 2))
            seam = 0.02 if k + 1 < pieces else 0.0
            out.append({"kind": "wall", "position": rnd(centre), "size": rnd([thick, height, piece + seam]),
                        "euler": rnd([pitch, leg.heading, 0]), "colour": WALL})
    return out


def end_wall(leg, end, width, pitch, sign):
    """The wall across the deck's end at `end` (sign -1: the back behind the start, 1: the run-out's end):
    as tall and thick as the side walls, its inner face on the deck's end and its foot on the deck, and
    wide enough to close the side walls' ends, so the road is walled all round."""
    d = direction(leg.heading)
    run = math.hypot(leg.length, leg.dy)
    axis = (d[0] * leg.length / run, leg.dy / run, d[2] * leg.length / run) if run > 0 else d
    up = box_up(pitch, leg.heading)
    centre = add(add(end, axis, sign * WALL_THICKNESS / 2), up, WALL_HEIGHT / 2)
    return {"kind": "wall", "position": rnd(centre), "size": rnd([width + 2 * WALL_THICKNESS, WALL_HEIGHT,
                                                                   WALL_THICKNESS]),
            "euler": rnd([pitch, leg.heading, 0]), "colour": WALL}


def build(level):
    (gx, gy, gz), goal_yaw = GOALS[level]
    width = road_width(level)
    legs = parse(COURSES[level], goal_yaw, target_length(level))
    # Lay the chain out from the origin, then move it onto the goal.
    p = (0.0, 0.0, 0.0)
    for leg in legs:
        d = direction(leg.heading)
        leg.a = p
        p = add(add(p, d, leg.length), (0, leg.dy, 0))
        leg.b = p
    goal_surface = (gx, gy - GOAL_ABOVE_ROAD, gz)
    shift = tuple(goal_surface[i] - p[i] for i in range(3))
    for leg in legs:
        leg.a, leg.b = add(leg.a, shift), add(leg.b, shift)

    # Flat legs meeting at a turn overlap by half a road width, so corners are paved.
    for i, leg in enumerate(legs):
        nxt = legs[i + 1] if i + 1 < len(legs) else None
        if nxt is not None and abs(nxt.heading - leg.heading) > 1e-6:
            if leg.dy != 0 or nxt.dy != 0:
                raise SystemExit(f"level {level}: a turn joins a sloped leg")
            leg.extend_front = width / 2
            nxt.extend_back = width / 2
    legs[0].extend_back = 20.0  # room behind the start for the longest vehicle
    legs[-1].extend_front = 30.0  # run-out past the goal

    boundary = LOWERED_BOUNDARY_Y.get(level, DEFAULT_BOUNDARY_Y)  # lower ones are caught by it
    pieces, fails, nitros, spikes, stunts = [], [], [], [], []
    course_len = 0.0
    stunt = {}
    for i, leg in enumerate(legs):
        d = direction(leg.heading)
        hl = leg.length
        course_len += math.hypot(hl, leg.dy)
        pitch = -math.degrees(math.atan2(leg.dy, hl)) if hl > 0 else 0.0
        slope_len = math.hypot(hl, leg.dy)
        a = add(leg.a, d, -leg.extend_back)
        b = add(leg.b, d, leg.extend_front)
        total = slope_len + leg.extend_back + leg.extend_front
        mid = tuple((a[k] + b[k]) / 2 for k in range(3))
        up = box_up(pitch, leg.heading)
        thickness = 1.0 if leg.kind == "bridge" else ROAD_THICKNESS
        centre = add(mid, up, -thickness / 2)
        colour = {"ramp": RAMP, "crest": RAMP, "bridge": BRIDGE}.get(leg.kind, GREY)
        kind = {"ramp": "ramp", "crest": "ramp", "bridge": "bridge"}.get(leg.kind, "road")
        pieces.append({"kind": kind, "position": rnd(centre), "size": rnd([width, thickness, total]),
                       "euler": rnd([pitch, leg.heading, 0]), "colour": colour})
        right = direction(leg.heading + 90)

        pieces += barriers(legs, i, width, a, b, pitch)
        if i == 0:
            pieces.append(end_wall(leg, a, width, pitch, -1))
        if i + 1 == len(legs):
            pieces.append(end_wall(leg, b, width, pitch, 1))
        # Fail volumes: beside open legs, under bridges and the stunt hump.
        if leg.kind == "open" and hl >= 50:
            for side in (-1, 1):
                pos = add(add(mid, right, side * (width / 2 + 4.5)), (0, 1.5, 0))
                fails.append({"position": rnd(pos), "size": rnd([5, 4, hl - 24]), "yaw": round(leg.heading, 4)})
        if leg.kind in ("bridge", "ramp", "crest") and mid[1] - 17 > boundary:
            pos = add(mid, (0, -14, 0))
            fails.append({"position": rnd(pos), "size": rnd([width + 30, 6, total]),
                          "yaw": round(leg.heading, 4)})
        if leg.extra.get("nitro"):
            pos = add(add(leg.a, d, 12), (0, 1.2, 0))
            nitros.append({"position": rnd(pos), "yaw": round(leg.heading, 4), "max": 75})
        if "spikes" in leg.extra:
            side = leg.extra["spikes"]
            # Tall enough to reach the vehicle's body, which rides well above the road on its wheels.
            pos = add(add(add(leg.a, d, hl / 2), right, side * (width / 2 - 1.6)), (0, 1.3, 0))
            spikes.append({"position": rnd(pos), "size": [2.4, 2.6, 4.0], "yaw": round(leg.heading, 4)})
        tag = leg.extra.get("stunt")
        if tag == "up":
            stunt = {"start": {"position": rnd(add(leg.a, (0, 2, 0))), "size": [width, 4, 2],
                               "yaw": round(leg.heading, 4)}}
            crest = leg.b
            stunt["viewpoints"] = [rnd(add(add(crest, right, 22), (0, 6, 0))),
                                   rnd(add(crest, (0, 16, 0))),
                                   rnd(add(add(add(crest, d, 34), right, -10), (0, 5, 0)))]
        if tag == "down":
            stunt["end"] = {"position": rnd(add(leg.b, (0, 2, 0))), "size": [width, 4, 2],
                            "yaw": round(leg.heading, 4)}
            stunts.append(stunt)

    # The road as one surface: its centre line on the driven face, from the end
    # behind the start to the end of the run-out, and each stretch's kind and
    # deck thickness. Turns are mitred at their joints, so the game paves and
    # collides with one continuous surface instead of overlapping boxes.
    first = legs[0]
    last = legs[-1]
    road_points = [rnd(add(first.a, direction(first.heading), -first.extend_back))]
    road_points += [rnd(leg.b) for leg in legs[:-1]]
    road_points.append(rnd(add(last.b, direction(last.heading), last.extend_front)))
    road_legs = []
    for leg in legs:
        kind = {"ramp": "ramp", "crest": "ramp", "bridge": "bridge"}.get(leg.kind, "road")
        road_legs.append({"kind": kind, "thickness": 1.0 if leg.kind == "bridge" else ROAD_THICKNESS})

    start_dir = direction(legs[0].heading)
    start = add(add(legs[0].a, start_dir, 6), (0, 1.5, 0))
    waypoints = [rnd(leg.b) for leg in legs]
    # The last waypoint lies in the middle of the goal.
    waypoints[-1] = rnd(goal_surface)

    course = {
        "level": level,
        "length": round(course_len, 1),
        "start": {"position": rnd(start), "yaw": round(legs[0].heading, 4)},
        "goal": {"position": [gx, gy, gz], "yaw": goal_yaw},
        "boundary": boundary,
        "road": {"width": width, "points": road_points, "legs": road_legs},
        "pieces": pieces,
        "stunts": stunts,
        "nitros": nitros,
        "spikes": spikes,
        "fail_volumes": fails,
        "waypoints": waypoints,
        "edge_openings": [],  # every edge of these courses is walled, both ends too
    }
    check(level, course, legs)
    return course


def seg_dist(p, q, r, s):
    """Shortest distance between segments pq and rs in the ground plane."""
    def pt_seg(x, a, b):
        ax, az, bx, bz = a[0], a[2], b[0], b[2]
        dx, dz = bx - ax, bz - az
        l2 = dx * dx + dz * dz
        t = 0 if l2 == 0 else max(0, min(1, ((x[0] - ax) * dx + (x[2] - az) * dz) / l2))
        return math.hypot(x[0] - ax - t * dx, x[2] - az - t * dz)
    return min(pt_seg(p, r, s), pt_seg(q, r, s), pt_seg(r, p, q), pt_seg(s, p, q))


def check(level, course, legs):
    boundary = LOWERED_BOUNDARY_Y.get(level, DEFAULT_BOUNDARY_Y)
    for piece in course["pieces"]:
        low = piece["position"][1] - piece["size"][1]
        if low <= boundary + 2:
            raise SystemExit(f"level {level}: a piece reaches down to {low}, at the boundary {boundary}")
    for f in course["fail_volumes"]:
        if f["position"][1] - f["size"][1] / 2 <= boundary:
            raise SystemExit(f"level {level}: a fail volume sits in the boundary")
    # Legs that are not neighbours keep apart, or pass well above one another.
    along = [0.0]
    for leg in legs:
        along.append(along[-1] + leg.length)
    for i in range(len(legs)):
        for j in range(i + 2, len(legs)):
            a, b = legs[i], legs[j]
            if along[j] - along[i + 1] < 60:
                continue  # close along the road, so close on the ground
            if seg_dist(a.a, a.b, b.a, b.b) < road_width(level) + 12:
                dy = min(abs(a.a[1] - b.a[1]), abs(a.b[1] - b.b[1]), abs(a.a[1] - b.b[1]), abs(a.b[1] - b.a[1]))
                if dy < 25:
                    raise SystemExit(f"level {level}: legs {i} and {j} cross or touch")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "assets", "courses"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for level in range(15):
        course = build(level)
        path = os.path.join(args.out, f"level_{level:02d}.json")
        with open(path, "w") as f:
            json.dump(course, f, indent=1)
            f.write("\n")
        print(f"level {level:2d}: {course['length']:6.0f} m, start {course['start']['position']}", file=sys.stderr)


if __name__ == "__main__":
    main()
