// Every course's road as the physics sees it: one deck whose drivable surface
// is where the road is drawn, within 5 cm, across each leg and round every
// bend, and nothing drivable beyond the drawn edges (no teeth at the bends);
// a barrier flush with both edges all along, but where the course leaves an
// opening, and across both ends; and every hazard on the deck lying wholly on it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "scenes/course_loader.h"
#include "world/road.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec3;

class CourseRoad : public ::testing::TestWithParam<int> {};

bool isWall(const engine::Collider& c) { return c.object().name.rfind("wall", 0) == 0; }

TEST_P(CourseRoad, DrivableSurfaceIsTheDrawnOne) {
  const world::CourseData course =
      world::loadCourse(world::coursePath((fs::path(BY_SOURCE_DIR) / "assets").string(), GetParam()));
  ASSERT_TRUE(course.road.has_value());
  ASSERT_TRUE(course.boundary.has_value());
  engine::Engine e;
  scenes::buildCourse(e.scene(), course, "Course", {});
  e.runFor(0.02, 0.02);
  const auto& physics = engine::PhysicsWorld::of(e);
  const auto sections = world::crossSections(*course.road);

  int checked = 0;
  for (size_t i = 0; i + 1 < sections.size(); ++i) {
    for (const float along : {0.0f, 0.02f, 0.5f, 0.98f}) {
      if (i == 0 && along == 0) continue;  // the road's squared-off end
      for (float across = -0.97f; across <= 0.971f; across += 0.097f) {
        const auto at = [&](const world::CrossSection& c) {
          return c.centre + (c.right - c.centre) * across;
        };
        const Vec3 p = engine::lerp(at(sections[i]), at(sections[i + 1]), along);
        const auto drawn = world::surfaceHeight(*course.road, p.x, p.z);
        ASSERT_TRUE(drawn.has_value()) << "leg " << i;
        const auto hit = physics.raycast({p.x, *drawn + 1, p.z}, {0, -1, 0}, 3);
        ASSERT_TRUE(hit.has_value()) << "nothing to drive on at leg " << i << ", " << along << ", " << across;
        if (isWall(*hit->collider)) continue;
        EXPECT_NEAR(hit->distance, 1, 0.05f) << "leg " << i << ", " << along << ", " << across;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 500);

  // Just beyond both edges all along every leg: nothing to stand on near the road's height.
  int outside = 0;
  for (size_t i = 0; i + 1 < sections.size(); ++i) {
    for (float along = 0.02f; along < 1; along += 0.06f) {
      for (const float side : {-1.0f, 1.0f}) {
        const auto beyond = [&](const world::CrossSection& c) {
          const Vec3 edge = side < 0 ? c.left : c.right;
          return edge + (edge - c.centre).normalized() * 0.3f;
        };
        const Vec3 p = engine::lerp(beyond(sections[i]), beyond(sections[i + 1]), along);
        const auto hit = physics.raycast({p.x, p.y + 1, p.z}, {0, -1, 0}, 6);
        // Only an upward face can be driven on.
        const bool drivable = hit && !isWall(*hit->collider) && hit->normal.y > 0.7f;
        EXPECT_FALSE(drivable) << "drivable beyond the edge of leg " << i << " at " << along << ": "
                               << (hit ? hit->collider->object().name : "");
        ++outside;
      }
    }
  }
  EXPECT_GT(outside, 300);
}

bool inOpening(const world::CourseData& course, float along, int side) {
  for (const world::EdgeOpening& o : course.edgeOpenings)
    if ((o.side == 0 || o.side == side) && along >= o.from && along <= o.to) return true;
  return false;
}

// Walks both edges of every leg in half-metre steps: a ray from just inside the
// edge, low over the deck and at knee height, meets a wall within a wheel's
// width (0.3 m) beyond the edge, so no wheel drops between deck and barrier;
// then the same across the deck's two ends.
TEST_P(CourseRoad, BarrierFlushWithEveryEdge) {
  const world::CourseData course =
      world::loadCourse(world::coursePath((fs::path(BY_SOURCE_DIR) / "assets").string(), GetParam()));
  ASSERT_TRUE(course.road.has_value());
  engine::Engine e;
  scenes::buildCourse(e.scene(), course, "Course", {});
  e.runFor(0.02, 0.02);
  const auto& physics = engine::PhysicsWorld::of(e);
  const auto sections = world::crossSections(*course.road);
  constexpr float kStep = 0.5f, kInside = 0.4f, kWheel = 0.3f;

  int walked = 0, gaps = 0;
  float centreTravelled = 0;
  for (size_t i = 0; i + 1 < sections.size(); ++i) {
    const float centreLength = engine::distance(sections[i].centre, sections[i + 1].centre);
    for (const int side : {-1, 1}) {
      const Vec3 a = side < 0 ? sections[i].left : sections[i].right;
      const Vec3 b = side < 0 ? sections[i + 1].left : sections[i + 1].right;
      const Vec3 along = b - a;
      const Vec3 out = Vec3{along.z, 0, -along.x}.normalized() * static_cast<float>(side);
      const float length = along.length();
      for (float s = kStep / 2; s < length; s += kStep) {
        const float f = s / length;
        if (inOpening(course, centreTravelled + f * centreLength, side)) continue;
        const Vec3 edge = engine::lerp(a, b, f);
        for (const float height : {0.1f, 0.6f}) {
          const auto hit = physics.raycast(edge - out * kInside + Vec3{0, height, 0}, out, kInside + kWheel);
          if (!(hit && isWall(*hit->collider))) {
            if (++gaps <= 5)
              ADD_FAILURE() << "no barrier at the " << (side < 0 ? "left" : "right") << " edge of leg " << i
                            << ", " << s << " m along, " << height << " m up";
          }
          ++walked;
        }
      }
    }
    centreTravelled += centreLength;
  }
  // Across both ends: the back behind the start and the run-out's end.
  for (const bool back : {true, false}) {
    const world::CrossSection& end = back ? sections.front() : sections.back();
    const world::CrossSection& inner = back ? sections[1] : sections[sections.size() - 2];
    const Vec3 out = Vec3{end.centre.x - inner.centre.x, 0, end.centre.z - inner.centre.z}.normalized();
    const float length = engine::distance(end.left, end.right);
    for (float s = kStep / 2; s < length; s += kStep) {
      const Vec3 edge = engine::lerp(end.left, end.right, s / length);
      for (const float height : {0.1f, 0.6f}) {
        const auto hit = physics.raycast(edge - out * kInside + Vec3{0, height, 0}, out, kInside + kWheel);
        if (!(hit && isWall(*hit->collider)) && ++gaps <= 5)
          ADD_FAILURE() << "no barrier across the " << (back ? "back" : "run-out's") << " end, " << s
                        << " m from the left, " << height << " m up";
        ++walked;
      }
    }
  }
  EXPECT_EQ(gaps, 0) << "points of the edge without a barrier, of " << walked;
  EXPECT_GT(walked, 1000);
}

// Where `v`'s footprint (a grid over it) meets the deck at the volume's height.
int footprintPointsOnDeck(const world::RoadPath& road, const world::Volume& v, int& points) {
  const float yaw = v.yaw * engine::kPi / 180;
  const Vec3 ahead{std::sin(yaw), 0, std::cos(yaw)}, right{ahead.z, 0, -ahead.x};
  int on = 0;
  points = 0;
  for (float u = -0.5f; u <= 0.501f; u += 0.25f) {
    for (float w = -0.5f; w <= 0.501f; w += 0.25f) {
      const Vec3 p = v.position + right * (u * v.size.x) + ahead * (w * v.size.z);
      const auto surface = world::surfaceHeight(road, p.x, p.z);
      ++points;
      if (surface && std::abs(*surface - (v.position.y - v.size.y / 2)) < v.size.y) ++on;
    }
  }
  return on;
}

// Spikes and nitro pads stand wholly on the deck; a fail volume lies wholly on
// it or wholly off it, never half over an edge.
TEST_P(CourseRoad, HazardsLieWithinTheDeck) {
  const world::CourseData course =
      world::loadCourse(world::coursePath((fs::path(BY_SOURCE_DIR) / "assets").string(), GetParam()));
  ASSERT_TRUE(course.road.has_value());
  int points = 0;
  for (size_t i = 0; i < course.spikes.size(); ++i)
    EXPECT_EQ(footprintPointsOnDeck(*course.road, course.spikes[i], points), points) << "spikes " << i;
  for (size_t i = 0; i < course.nitros.size(); ++i) {
    const world::Volume pad{course.nitros[i].pose.position, world::kNitroPadSize, course.nitros[i].pose.yaw};
    EXPECT_EQ(footprintPointsOnDeck(*course.road, pad, points), points) << "nitro " << i;
  }
  for (size_t i = 0; i < course.failVolumes.size(); ++i) {
    const int on = footprintPointsOnDeck(*course.road, course.failVolumes[i], points);
    EXPECT_TRUE(on == 0 || on == points)
        << "fail volume " << i << ": " << on << " of " << points << " on the deck";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, CourseRoad, ::testing::Range(0, 15),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
