// Every course's road as the physics sees it: one deck whose drivable surface
// is where the road is drawn, within 5 cm, across each leg and round every
// bend, and nothing drivable beyond the drawn edges (no teeth at the bends).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/engine.h"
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

INSTANTIATE_TEST_SUITE_P(Levels, CourseRoad, ::testing::Range(0, 15),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
