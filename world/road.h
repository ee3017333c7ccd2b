// The road of a course as one continuous deck along its centre line: the
// drawn surface, its painted markings, the deck's concrete sides and the
// pillars under it, and the collision triangles of the very same surface.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "world/road_path.h"

namespace world {

// The surface's cross-section at each point: its centre and the two edge points.
struct CrossSection {
  engine::Vec3 centre, left, right;
};
std::vector<CrossSection> crossSections(const RoadPath& path);

// Height of the highest drivable surface above the ground-plane point (x, z),
// or nothing off the road.
std::optional<float> surfaceHeight(const RoadPath& path, float x, float z);

// Shortest distance in the ground plane from (x, z) to the centre line.
float distanceToCentreLine(const RoadPath& path, float x, float z);

struct RoadMeshes {
  engine::Mesh asphalt;   // the driven surface of road and bridge legs (asphalt texture)
  engine::Mesh ramps;     // the stunt ramp's surface: concrete with red and white chevrons
  engine::Mesh markings;  // edge lines and centre dashes, just above the surface
  engine::Mesh concrete;  // deck sides, underside and ends, pillars and their caps
};

inline constexpr float kMarkingLift = 0.02f;     // paint above the surface (m)
inline constexpr float kEdgeLineInset = 0.45f;   // edge line's outer side from the deck edge (m)
inline constexpr float kLineWidth = 0.22f;       // (m)
inline constexpr float kDashLength = 3;          // centre dashes (m)
inline constexpr float kDashGap = 5;             // (m)
inline constexpr float kPillarSpacing = 32;      // along the road (m)
inline constexpr float kPillarWidth = 2.2f;      // square column (m)
inline constexpr float kPillarMinHeight = 1.5f;  // lower decks rest on the ground without one (m)

// Every mesh in world coordinates; pillars reach from the deck down to `groundY`.
RoadMeshes buildRoadMeshes(const RoadPath& path, float groundY);

// Where each pillar stands: the top of its column (the underside of its cap)
// under the deck's centre, and the heading of the leg it carries.
struct Pillar {
  engine::Vec3 top, forward;
};
std::vector<Pillar> pillars(const RoadPath& path, float groundY);

}  // namespace world
