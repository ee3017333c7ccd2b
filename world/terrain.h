// The ground under a course: fields and hills from seeded Perlin noise, lakes
// in the hollows, a concrete yard where the road starts, all reaching the
// horizon. It lies at the height of the course's boundary, so a vehicle that
// leaves the road ends its fall on visible ground.
#pragma once

#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "world/road.h"

namespace world {

struct TerrainLayout {
  float groundY = -260;            // the boundary's height: the ground near the road lies just above it (m)
  engine::Vec3 centre{};           // middle of the course in the ground plane
  float radius = 4000;             // half the side of the square the ground covers (m)
  int cells = 160;                 // grid cells along each side
  uint32_t seed = 0;               // one per level: the same level always gets the same ground
  const RoadPath* road = nullptr;  // kept flat and clear below and beside it
  engine::Vec3 yard{};             // centre of the yard (ground plane); none when `yardRadius` is 0
  float yardRadius = 0;
};

inline constexpr float kGroundAboveBoundary = 0.3f;  // (m)
// The grass texture's mean colour (linear): the ground's vertex colours are tints over it.
inline constexpr engine::Color kGrassTexture{0.14f, 0.27f, 0.03f};
inline constexpr float kFlatBesideRoad = 90;       // ground stays level this far from the road (m)
inline constexpr float kWaterBelowGround = 0.15f;  // lake surfaces under the level ground (m)

// Ground height at (x, z): level near the road and in the yard, rolling hills
// further out, mountains at the rim.
float terrainHeight(const TerrainLayout& layout, float x, float z);

struct TerrainMeshes {
  engine::Mesh ground;  // vertex colours tint the grass texture into grass, fields, shores, rock and the yard
  engine::Mesh water;   // flat, over the hollows that dip below it
};
TerrainMeshes buildTerrain(const TerrainLayout& layout);

}  // namespace world
