// The ground under a course: the same for the same level, level beside the
// road just above the boundary, hills and mountains further out, lakes only in hollows.
#include "world/terrain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "world/mesh_builder.h"

namespace {

using engine::Vec3;

world::RoadPath straightRoad() {
  world::RoadPath road;
  road.points = {{0, 20, -200}, {0, 20, 200}};
  road.legs.assign(1, world::RoadLeg{});
  return road;
}

world::TerrainLayout layout(uint32_t seed, const world::RoadPath* road) {
  world::TerrainLayout s;
  s.groundY = -260;
  s.radius = 3000;
  s.cells = 96;
  s.seed = seed;
  s.road = road;
  s.yard = {300, 0, 0};
  s.yardRadius = 40;
  return s;
}

TEST(Terrain, IsTheSameForTheSameSeedAndDiffersForAnother) {
  const world::RoadPath road = straightRoad();
  const auto a = world::buildTerrain(layout(3, &road)), b = world::buildTerrain(layout(3, &road)),
             c = world::buildTerrain(layout(4, &road));
  ASSERT_EQ(a.ground.vertices.size(), b.ground.vertices.size());
  int differing = 0;
  for (size_t i = 0; i < a.ground.vertices.size(); ++i) {
    EXPECT_EQ(a.ground.vertices[i].position, b.ground.vertices[i].position);
    differing += std::abs(a.ground.vertices[i].position.y - c.ground.vertices[i].position.y) > 1;
  }
  EXPECT_GT(differing, static_cast<int>(a.ground.vertices.size()) / 4);
}

// Level just above the boundary beside the road and in the yard, so a fall
// ends on the ground at the boundary; rising into hills and mountains far out,
// reaching the horizon on every side.
TEST(Terrain, LiesLevelAtTheBoundaryByTheRoadAndRisesFarFromIt) {
  const world::RoadPath road = straightRoad();
  const world::TerrainLayout s = layout(7, &road);
  const float level = s.groundY + world::kGroundAboveBoundary;
  for (const float x : {-80.0f, -10.0f, 0.0f, 50.0f, 85.0f})
    for (const float z : {-150.0f, 0.0f, 150.0f})
      EXPECT_FLOAT_EQ(world::terrainHeight(s, x, z), level) << x << ", " << z;
  EXPECT_FLOAT_EQ(world::terrainHeight(s, 320, 10), level) << "the yard";

  const auto t = world::buildTerrain(s);
  const world::Bounds b = world::bounds(t.ground);
  EXPECT_LE(b.min.x, -3000 + 1);
  EXPECT_GE(b.max.x, 3000 - 1);
  EXPECT_LE(b.min.z, -3000 + 1);
  EXPECT_GE(b.max.z, 3000 - 1);
  EXPECT_GT(b.max.y, level + 200) << "mountains at the rim";
  float rimLowest = INFINITY;
  for (const auto& v : t.ground.vertices)
    if (std::abs(v.position.x) > 2900 || std::abs(v.position.z) > 2900)
      rimLowest = std::min(rimLowest, v.position.y);
  EXPECT_GT(rimLowest, level + 40) << "the horizon is ground on every side";
  for (const auto& v : t.ground.vertices) EXPECT_GT(v.normal.y, 0.2f);
}

TEST(Terrain, LakesCoverOnlyGroundThatDipsBelowThem) {
  const world::RoadPath road = straightRoad();
  const world::TerrainLayout s = layout(11, &road);
  const auto t = world::buildTerrain(s);
  ASSERT_FALSE(t.water.vertices.empty()) << "this seed has lakes";
  const float surface = s.groundY + world::kGroundAboveBoundary - world::kWaterBelowGround;
  for (size_t i = 0; i < t.water.vertices.size(); i += 4) {
    const Vec3 a = t.water.vertices[i].position, c = t.water.vertices[i + 2].position;
    EXPECT_FLOAT_EQ(a.y, surface);
    const float lowest = std::min({world::terrainHeight(s, a.x, a.z), world::terrainHeight(s, c.x, c.z),
                                   world::terrainHeight(s, a.x, c.z), world::terrainHeight(s, c.x, a.z)});
    EXPECT_LT(lowest, surface);
  }
}

}  // namespace
