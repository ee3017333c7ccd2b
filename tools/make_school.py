#!/usr/bin/env python3
"""Authors the parking school's levels as data: assets/school/school_NN.json.

Every school level is a flat paved lot with a fence round it, one bay marked
with traffic cones and a lesson card. Each teaches one manoeuvre, then tests
it; the autopilot's path shows it (forward waypoints, then those it backs
along). The format is the course format with the school's fields (see
world/course_file.h). Run this again after changing a level:

    python3 tools/make_school.py [--out assets/school]

Conventions as in make_courses.py: y up, a heading h in degrees points along
(sin h, 0, cos h), so +x is the right of a vehicle heading 0.
"""

import argparse
import json
import math
import os

LOT = (-1500.0, 0.0, -1500.0)  # the lot's centre on its paved face, clear of every course (m)
LOT_SIZE = (60.0, 100.0)       # across and along (m)
ABOVE_ROAD = 1.5               # start and goal above the paved face, as on the courses (m)
FENCE_HEIGHT = 1.2
FENCE_THICKNESS = 0.8
BAY_WIDTH = 4.0                # the default truck is 2.3 m wide and 6.2 m long (m)
BAY_LENGTH = 9.0
CONE_OUT = 0.9                 # cones stand this far outside a side line (m)
HALF_WHEELBASE = 2.1           # backing up, the autopilot guides a point this far behind the centre (m)
GREY = [0.33, 0.34, 0.36]
FENCE = [0.75, 0.72, 0.62]
PILLAR = [0.55, 0.55, 0.58]


MANOEUVRE = 40.0              # added to a level's path for its par time (m)


def path_length(points):
    return sum(math.dist(a, b) for a, b in zip(points, points[1:]))


def at(x, z, y=ABOVE_ROAD):
    return [round(LOT[0] + x, 4), round(LOT[1] + y, 4), round(LOT[2] + z, 4)]


def box(kind, x, y, z, size, colour):
    return {"kind": kind, "position": at(x, z, y), "size": size, "euler": [0, 0, 0], "colour": colour}


def lot():
    w, l = LOT_SIZE
    pieces = [box("road", 0, -1, 0, [w, 2, l], GREY)]
    for side in (-1, 1):
        pieces.append(box("wall", side * (w / 2 - FENCE_THICKNESS / 2), FENCE_HEIGHT / 2, 0,
                          [FENCE_THICKNESS, FENCE_HEIGHT, l], FENCE))
        pieces.append(box("wall", 0, FENCE_HEIGHT / 2, side * (l / 2 - FENCE_THICKNESS / 2),
                          [w, FENCE_HEIGHT, FENCE_THICKNESS], FENCE))
    return pieces


def side_cones(x, z):
    """Three cones each side of a bay centred at (x, z) with heading 0."""
    off = BAY_WIDTH / 2 + CONE_OUT
    return [at(x + s * off, z + dz, 0.0) for s in (-1, 1) for dz in (-BAY_LENGTH / 2 + 1, 0, BAY_LENGTH / 2 - 1)]


def level(n, bay_x, bay_z, stop_line, start_z, waypoints, reverse, pieces, lesson):
    course = {
        "level": n,
        # The par time counts the whole drive (forward, then back) and room for the manoeuvre.
        "length": round(path_length([(0, start_z)] + list(waypoints) + list(reverse or [])) + MANOEUVRE, 1),
        "start": {"position": at(0, start_z), "yaw": 0.0},
        "goal": {"position": at(bay_x, bay_z), "yaw": 0.0},
        "pieces": lot() + pieces,
        "stunts": [], "nitros": [], "spikes": [], "fail_volumes": [],
        "waypoints": [at(x, z) for x, z in waypoints],
        "bay": {"width": BAY_WIDTH, "length": BAY_LENGTH, "stop_line": stop_line},
        "cones": side_cones(bay_x, bay_z),
        "lesson": {"title": lesson[0], "text": lesson[1]},
    }
    if reverse:
        course["reverse_waypoints"] = [at(x, z) for x, z in reverse]
    return course


def levels():
    back_wall = box("wall", 0, FENCE_HEIGHT / 2, -16 - BAY_LENGTH / 2 - 1.5, [8, FENCE_HEIGHT, 0.8], PILLAR)
    pillar = box("wall", 5 + BAY_WIDTH / 2 + 2.5, 1.5, -16, [1.0, 3.0, 1.0], PILLAR)
    return [
        # 1: forward, straight into the bay, stopping short of the stop line.
        level(1, 0, 0, BAY_LENGTH / 2 - 0.5, -30, [(0, -15), (0, 0)], None, [],
              ("FORWARD INTO A BAY",
               "Drive straight into the bay between the cones and stop\n"
               "before the white stop line. Keep every corner inside the\n"
               "lines, come to a stand, square to the bay, and hold still.\n"
               "A touched cone counts against you.")),
        # 2: straight back into the bay behind, a wall past its back line.
        level(2, 0, -16, -(BAY_LENGTH / 2 - 0.5), -2, [(0, 6)],
              [(0, -2), (0, -16 - HALF_WHEELBASE)], [back_wall],
              ("STRAIGHT BACK",
               "The bay is behind you. Pull forward a little, then reverse\n"
               "straight into it: hold the wheel still and watch the mirrors.\n"
               "Stop before the stop line at the back; the wall is close.")),
        # 3: offset back, into the bay one lane to the right.
        level(3, 5, -16, -(BAY_LENGTH / 2 - 0.5), -2, [(0, 10)],
              [(0, 2), (5, -8), (5, -16 - HALF_WHEELBASE)], [pillar],
              ("OFFSET BACK",
               "The bay is one lane over. Reverse, steer to swing the rear\n"
               "across, then straighten as the truck lines up with the bay.\n"
               "Mind the cones on both sides and the pillar.")),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "assets", "school"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for course in levels():
        with open(os.path.join(args.out, "school_%02d.json" % course["level"]), "w") as f:
            json.dump(course, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
