// The road as one deck: mitred joints with neither gaps nor teeth, markings
// on the surface, the stunt ramp painted apart, and pillars down to the ground.
#include "world/road.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/math.h"
#include "world/mesh_builder.h"

namespace {

using engine::Vec3;
using world::RoadKind;
using world::RoadLeg;
using world::RoadPath;

Vec3 heading(float degrees) {
  const float r = degrees * engine::kPi / 180;
  return {std::sin(r), 0, std::cos(r)};
}

// A level road: 60 m straight, then `turns` joints of `step` degrees 15 m apart, then 60 m on.
RoadPath bend(float step, int turns, float y = 0) {
  RoadPath path;
  Vec3 p{0, y, 0};
  float h = 0;
  path.points.push_back(p);
  p = p + heading(h) * 60;
  path.points.push_back(p);
  for (int i = 0; i < turns; ++i) {
    h += step;
    p = p + heading(h) * 15;
    path.points.push_back(p);
  }
  p = p + heading(h) * 60;
  path.points.push_back(p);
  path.legs.assign(path.points.size() - 1, RoadLeg{});
  return path;
}

struct Turn {
  const char* name;
  float step;  // degrees at each joint
  int joints;
};
void PrintTo(const Turn& t, std::ostream* os) { *os << t.name; }

class RoadJoint : public ::testing::TestWithParam<Turn> {};

// Round every bend the surface covers the whole band within half a width of
// the centre line, and nothing beyond the mitre's corner: no gap at the outer
// edge and no tooth standing out of it, as overlapping boxes leave.
TEST_P(RoadJoint, PavesTheBandRoundTheBendWithoutGapsOrTeeth) {
  const RoadPath path = bend(GetParam().step, GetParam().joints);
  const float half = path.width / 2;
  const float mitre = half / std::cos(GetParam().step / 2 * engine::kPi / 180);
  int inside = 0, outside = 0;
  for (float x = -40; x <= 60; x += 0.37f) {
    for (float z = -5; z <= 180; z += 0.37f) {
      const float d = world::distanceToCentreLine(path, x, z);
      const auto h = world::surfaceHeight(path, x, z);
      // Inside the band: paved (the road's own ends are squared off, so stay clear of them).
      if (d < half - 0.05f && z > 0.5f && engine::distance({x, 0, z}, path.points.back()) > half + 0.5f) {
        ++inside;
        EXPECT_TRUE(h.has_value()) << "gap at " << x << ", " << z;
        if (h) {
          EXPECT_NEAR(*h, 0, 1e-4f);
        }
      }
      if (d > mitre + 0.05f) {
        ++outside;
        EXPECT_FALSE(h.has_value()) << "tooth at " << x << ", " << z << " (" << d << " m from the centre)";
      }
    }
  }
  EXPECT_GT(inside, 1000);
  EXPECT_GT(outside, 1000);
}

INSTANTIATE_TEST_SUITE_P(Bends, RoadJoint,
                         ::testing::Values(Turn{"GentleRight", 15, 2}, Turn{"SharpLeft", -24, 5},
                                           Turn{"HairpinRight", 20, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// A climb and the level road either side of it meet edge to edge: the surface
// height follows the centre line through both joints.
TEST(Road, SlopesMeetTheLevelLegsAtTheirJoints) {
  RoadPath path;
  path.points = {{0, 0, 0}, {0, 0, 40}, {0, 6, 100}, {0, 6, 140}};
  path.legs.assign(3, RoadLeg{});
  for (const float z : {10.0f, 39.9f, 40.1f, 70.0f, 99.9f, 100.1f, 130.0f}) {
    const float expected = z < 40 ? 0 : z > 100 ? 6 : (z - 40) / 60 * 6;
    for (const float x : {-6.9f, 0.0f, 6.9f}) {
      const auto h = world::surfaceHeight(path, x, z);
      ASSERT_TRUE(h.has_value()) << x << ", " << z;
      EXPECT_NEAR(*h, expected, 1e-3f) << x << ", " << z;
    }
  }
}

// Edge lines near both edges and centre dashes, all lying just on the surface;
// the ramp gets bands, not road markings.
TEST(Road, MarkingsLieOnTheSurfaceAlongBothEdgesAndTheCentre) {
  RoadPath path;
  path.points = {{0, 3, 0}, {0, 3, 100}, {0, 5, 116}};
  path.legs = {RoadLeg{}, RoadLeg{RoadKind::Ramp, 2}};
  const world::RoadMeshes m = world::buildRoadMeshes(path, 0);
  ASSERT_FALSE(m.markings.vertices.empty());
  int left = 0, right = 0, centre = 0;
  for (const auto& v : m.markings.vertices) {
    const auto h = world::surfaceHeight(path, v.position.x, v.position.z);
    ASSERT_TRUE(h.has_value());
    EXPECT_NEAR(v.position.y - *h, world::kMarkingLift, 1e-3f);
    EXPECT_LE(v.position.z, 100 + 1e-3f) << "no road markings on the ramp";
    if (v.position.x < -5.5f) ++left;
    if (v.position.x > 5.5f) ++right;
    if (std::abs(v.position.x) < 0.2f) ++centre;
    EXPECT_LE(std::abs(v.position.x), 7 - world::kEdgeLineInset + 1e-3f);
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  // A dash every 8 m from the start: 13 on the 100 m of road (4 vertices each).
  EXPECT_EQ(centre / 4, 13);
  const world::Bounds ramp = world::bounds(m.ramps);
  EXPECT_NEAR(ramp.min.z, 100, 1e-3f);
  EXPECT_NEAR(ramp.max.y, 5, 1e-3f);
}

// Pillars carry a high deck down to the ground; a deck lying on the ground gets none.
TEST(Road, PillarsReachTheGroundUnderAHighDeckOnly) {
  RoadPath high = bend(20, 3, 40);
  const auto piers = world::pillars(high, -100);
  ASSERT_GE(piers.size(), 5u);
  for (const auto& p : piers) {
    EXPECT_LT(world::distanceToCentreLine(high, p.top.x, p.top.z), 0.5f);
    EXPECT_LT(p.top.y, 40 - high.legs[0].thickness);
  }
  EXPECT_LT(world::bounds(world::buildRoadMeshes(high, -100).concrete).min.y, -100);
  EXPECT_TRUE(world::pillars(bend(20, 3, 0.5f), -2.5f).empty());
}

struct BadPath {
  const char* name;
  RoadPath path;
};
void PrintTo(const BadPath& b, std::ostream* os) { *os << b.name; }

class UnpavableRoad : public ::testing::TestWithParam<BadPath> {};

TEST_P(UnpavableRoad, IsRefusedWithAnError) {
  EXPECT_THROW(world::validate(GetParam().path), std::invalid_argument);
  EXPECT_THROW(world::deckColliders(GetParam().path), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnpavableRoad,
    ::testing::Values(BadPath{"OnePoint", {14, {{0, 0, 0}}, {}}},
                      BadPath{"LegsMissing", {14, {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, {RoadLeg{}}}},
                      BadPath{"NoWidth", {0, {{0, 0, 0}, {0, 0, 10}}, {RoadLeg{}}}},
                      BadPath{"NoThickness", {14, {{0, 0, 0}, {0, 0, 10}}, {RoadLeg{RoadKind::Road, 0}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
