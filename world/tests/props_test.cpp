// Scenery round a course: placed the same way every time, trees clear of the
// road and out of the lakes, poles on the pillar caps, both road ends closed;
// the turbine's rotor has three blades a third of a turn apart.
#include "world/props.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/math.h"
#include "world/mesh_builder.h"

namespace {

using world::PropKind;

// Four points need three legs. The deck is 30 m up with two bends, so the tests cover pillars and
// a road that changes heading.
world::RoadPath highRoad() {
  world::RoadPath road;
  road.points = {{0, 30, -300}, {0, 30, 0}, {60, 30, 140}, {60, 30, 400}};
  road.legs.assign(3, world::RoadLeg{});
  return road;
}

// The layout keeps only a pointer to the road, so the caller's road must outlive it; the tests
// hold it in a local for that reason.
world::TerrainLayout ground(const world::RoadPath& road, uint32_t seed) {
  world::TerrainLayout s;
  s.groundY = -100;
  s.radius = 3000;
  s.seed = seed;
  s.road = &road;
  s.yard = {-200, 0, -250};
  s.yardRadius = 45;
  return s;
}

TEST(Scenery, IsPlacedTheSameWayForTheSameLevel) {
  const world::RoadPath road = highRoad();
  const auto a = world::placeScenery(road, ground(road, 5)), b = world::placeScenery(road, ground(road, 5));
  const auto c = world::placeScenery(road, ground(road, 6));
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].kind, b[i].kind);
    EXPECT_EQ(a[i].position, b[i].position);
  }
  // A different count already proves another layout, and then the loop doesn't run, so c is never
  // indexed past its end.
  bool moved = a.size() != c.size();
  for (size_t i = 0; !moved && i < a.size(); ++i) moved = !(a[i].position == c[i].position);
  EXPECT_TRUE(moved) << "another level, another layout";
}

TEST(Scenery, StandsOnTheGroundClearOfTheRoadAndTheWater) {
  const world::RoadPath road = highRoad();
  const world::TerrainLayout layout = ground(road, 9);
  const auto props = world::placeScenery(road, layout);
  std::map<PropKind, int> count;
  // The same sum buildTerrain uses for its lakes; the two must change together.
  const float water = layout.groundY + world::kGroundAboveBoundary - world::kWaterBelowGround;
  for (const auto& p : props) {
    ++count[p.kind];
    // Only plants are checked against the ground here, as light poles stand on pillar caps.
    if (p.kind == PropKind::Pine || p.kind == PropKind::BroadTree || p.kind == PropKind::Bush) {
      EXPECT_GE(world::distanceToCentreLine(road, p.position.x, p.position.z), world::kTreeClearance);
      const float y = world::terrainHeight(layout, p.position.x, p.position.z);
      EXPECT_NEAR(p.position.y, y, 0.5f) << "on the ground";
      EXPECT_GT(y, water);
    }
  }
  EXPECT_GT(count[PropKind::Pine] + count[PropKind::BroadTree], 100);
  EXPECT_GT(count[PropKind::Bush], 20);
  EXPECT_EQ(count[PropKind::Shed], 2);
  EXPECT_GE(count[PropKind::Barrier], 8) << "both ends of the road";
  // One pole on every other pillar cap, standing beside the deck.
  const auto piers = world::pillars(road, layout.groundY);
  // Rounds up, since the first pillar has a pole: five pillars carry three poles, four carry two.
  EXPECT_EQ(count[PropKind::LightPole], static_cast<int>((piers.size() + 1) / 2));
  for (const auto& p : props) {
    if (p.kind == PropKind::LightPole) {
      // For the default width of 14 that is 7.4 m from the centre line, 0.4 m outside the deck's
      // edge.
      EXPECT_NEAR(world::distanceToCentreLine(road, p.position.x, p.position.z), road.width / 2 + 0.4f,
                  0.05f);
    }
  }
  EXPECT_FALSE(world::sceneryMesh(props).indices.empty());
}

TEST(WindTurbine, RotorHasThreeBladesAThirdOfATurnApart) {
  const float length = 14;
  const engine::Mesh rotor = world::rotorMesh(length);
  // The angle round the axle (z) of every vertex out towards the tips falls into three narrow sectors.
  std::map<int, int> sectors;
  for (const auto& v : rotor.vertices) {
    const float r = std::hypot(v.position.x, v.position.y);
    // Only the outer 30 % counts, beyond 9.8 m here. Closer in, the same blade width spans a wider
    // angle and the hub lies in every direction.
    if (r < 0.7f * length) continue;
    // Measured from +y, so a blade pointing straight up is at 0 degrees.
    const float degrees = std::atan2(-v.position.x, v.position.y) * 180 / engine::kPi;
    // Rounds to the nearest third of a turn: -120 becomes 240 and lands in sector 2. The final % 3
    // folds 357, which rounds to 3, back into sector 0.
    ++sectors[static_cast<int>(std::lround((degrees < -1 ? degrees + 360 : degrees) / 120)) % 3];
    // The signed distance to the nearest multiple of 120: 118 degrees gives -2.
    const float offBlade = std::remainder(degrees, 120.0f);
    EXPECT_LT(std::abs(offBlade), 6) << "at " << degrees << " degrees";
  }
  EXPECT_EQ(sectors.size(), 3u);
  EXPECT_GT(world::bounds(rotor).max.y, length * 0.95f);
}

// The mesh is centred on its origin, so a height of 1.2 spans -0.6 to 0.6. Height and length must
// fill the box, while the width may only stay within it.
TEST(Props, BarrierFillsTheWallPiecesBoxWithAStripedTop) {
  const engine::Vec3 size{0.8f, 1.2f, 20};
  const engine::Mesh barrier = world::barrierMesh(size);
  const world::Bounds b = world::bounds(barrier);
  EXPECT_NEAR(b.min.y, -0.6f, 1e-4f);
  EXPECT_NEAR(b.max.y, 0.6f, 1e-4f);
  EXPECT_NEAR(b.size().z, 20, 1e-4f);
  EXPECT_LE(b.size().x, 0.8f + 1e-4f);
  int red = 0, white = 0;
  for (const auto& v : barrier.vertices) {
    // Looks at the upper part only, so colours lower down can't satisfy the check.
    if (v.position.y < 0.2f) continue;
    // The limits on green, below 0.2 and above 0.85, keep a vertex from counting as both red and
    // white.
    red += v.color.r > 0.6f && v.color.g < 0.2f;
    white += v.color.r > 0.85f && v.color.g > 0.85f;
  }
  EXPECT_GT(red, 0);
  EXPECT_GT(white, 0);
}

}  // namespace
