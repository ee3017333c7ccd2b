// The parking bay painted on the road, in the goal's own frame (+z is the way
// in, towards the stop end; y = 0 is the goal's centre, the road lies below).
#pragma once

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace world {

struct BayLayout {
  float width = 10;        // across (m)
  float length = 14;       // along the heading (m)
  float surfaceY = -1.5f;  // the road surface in the goal's frame (m)
};

inline constexpr float kBayLineWidth = 0.3f;   // (m)
inline constexpr float kStopAreaDepth = 2.4f;  // hatched strip at the stop end (m)
inline constexpr float kGlowWidth = 0.6f;      // the glowing band round the bay (m)
inline constexpr float kGlowPostHeight =
    2.2f;  // glowing posts at the corners, seen from down the last straight (m)

struct BayMeshes {
  engine::Mesh paint;  // white: side and stop lines, the hatching and a "P" in the middle
  engine::Mesh glow;   // drawn emissive: a band just outside the lines and the corner posts
};
BayMeshes buildBay(const BayLayout& layout);

}  // namespace world
