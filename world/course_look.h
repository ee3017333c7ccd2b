// Everything drawn of one course but its barriers, hazards and the bay: the
// ground to the horizon, lakes, the road deck with its markings and pillars,
// and the scenery, all from the course's road and boundary.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/mesh.h"
#include "world/road.h"
#include "world/terrain.h"

namespace world {

struct CourseLook {
  std::shared_ptr<const engine::Mesh> ground, water, asphalt, ramps, markings, concrete, scenery;
};

inline constexpr float kYardSide = 160;  // the yard's centre to the right of the start (m)
inline constexpr float kYardRadius = 55;

// The ground the course stands over: centred on the road, its yard beside the start.
TerrainLayout courseGround(const RoadPath& road, float boundaryY, uint32_t seed);

CourseLook buildCourseLook(const RoadPath& road, float boundaryY, uint32_t seed);

}  // namespace world
