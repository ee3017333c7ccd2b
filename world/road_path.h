// A course's road as data: its centre line and the kind of each leg.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace world {

enum class RoadKind { Road, Ramp, Bridge };

struct RoadLeg {
  RoadKind kind = RoadKind::Road;
  float thickness = 2;  // deck depth below the surface (m)
};

// The centre line on the driven face, point to point; leg i runs from point i
// to point i + 1. Where the heading changes the joint is mitred, so both edges
// stay parallel to their legs and meet without a gap or a tooth.
struct RoadPath {
  float width = 14;  // (m)
  std::vector<engine::Vec3> points;
  std::vector<RoadLeg> legs;
  float unmarkedEnd = 0;  // the last metres without centre dashes: the parking bay and its run-out
};

// Throws std::invalid_argument on a path that cannot be paved: fewer than two
// points, a leg count that does not match, a width or thickness of zero or less.
void validate(const RoadPath& path);

// The deck as the physics has it: boxes under each leg, their top faces the
// leg's surface. At a bend both legs' boxes end square just where the outer
// edges meet in the mitre, so together they are exactly the drawn surface.
struct DeckBox {
  engine::Vec3 centre, size, euler;  // full extents; Euler angles (deg) as the engine's boxes take them
};
struct DeckColliders {
  std::vector<DeckBox> boxes;
};
DeckColliders deckColliders(const RoadPath& path);

}  // namespace world
