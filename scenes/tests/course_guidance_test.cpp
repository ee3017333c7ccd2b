// The guidance arrow on real courses, seen from the chase camera: straight up
// when driving along a straight, sideways toward the road when turned off it,
// and turning with the road before a bend.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driving/guidance.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "vehicle/vehicle_camera.h"
#include "world/course_file.h"

namespace {

using engine::Vec3;

using engine::kPi;

float headingOf(Vec3 a, Vec3 b) { return std::atan2(b.x - a.x, b.z - a.z) * 180 / kPi; }

float turnBetween(float from, float to) { return std::remainder(to - from, 360.0f); }

// The course's route as the HUD gets it, a vehicle and the chase camera behind it.
struct CourseDrive {
  engine::Engine e;
  world::CourseData course;
  engine::SceneObject* vehicle = nullptr;
  driving::GuidanceHud* hud = nullptr;

  explicit CourseDrive(int level)
      : course(world::loadCourse(world::coursePath(BY_SOURCE_DIR "/assets", level))) {
    vehicle = &e.scene().create("Truck");
    auto& goal = e.scene().create("Endpoint");
    goal.transform.setPosition(course.goal.position);
    auto& camera = e.scene().create("rccam");
    camera.addComponent<vehicle::VehicleCamera>().target = &vehicle->transform;
    auto& canvas = e.scene().create("Canvas");
    canvas.addComponent<engine::Canvas>();
    hud = &e.scene().create("GuideArrow", &canvas).addComponent<driving::GuidanceHud>();
    hud->path.push_back(course.start.position);
    hud->path.insert(hud->path.end(), course.waypoints.begin(), course.waypoints.end());
    hud->viewer = &camera;
    hud->goal = &goal;
  }
  // Drives from the start along the route to the point `along` metres on, there
  // turned `off` degrees from the road's heading, and lets the camera settle.
  float bearingAt(float along, float off) {
    float left = along;
    for (size_t i = 1; i < hud->path.size(); ++i) {
      const Vec3 a = hud->path[i - 1], b = hud->path[i];
      const float length = std::hypot(b.x - a.x, b.z - a.z);
      const Vec3 at = engine::lerp(a, b, std::fmin(1.0f, left / length));
      vehicle->transform.setPositionAndRotation(at, engine::Quat::euler(0, headingOf(a, b) + off, 0));
      e.runFor(0.05, 1.0 / 60);  // the HUD follows the route stretch by stretch
      if (left <= length) break;
      left -= length;
    }
    e.runFor(2, 1.0 / 60);  // the chase camera settles behind
    return hud->bearing();
  }
};

// Where along the route (m from the start) a bend begins that turns by at
// least `degrees` (right positive) within `reach` metres: 2 m before it.
float bendAhead(const std::vector<Vec3>& path, float degrees, float reach) {
  float at = 0;
  for (size_t i = 1; i + 1 < path.size(); ++i) {
    const float length = std::hypot(path[i].x - path[i - 1].x, path[i].z - path[i - 1].z);
    const float heading = headingOf(path[i - 1], path[i]);
    const float first = turnBetween(heading, headingOf(path[i], path[i + 1]));
    float ahead = 0;
    for (size_t k = i; k + 1 < path.size() && ahead < reach && first * degrees > 0; ++k) {
      const float turn = turnBetween(heading, headingOf(path[k], path[k + 1]));
      ahead += std::hypot(path[k + 1].x - path[k].x, path[k + 1].z - path[k].z);
      if (degrees > 0 ? turn >= degrees : turn <= degrees) return at + length - 2;
    }
    at += length;
  }
  ADD_FAILURE() << "no bend of " << degrees << " degrees";
  return 0;
}

// Half way along the route's longest straight stretch (m from the start).
float middleOfLongestStraight(const std::vector<Vec3>& path) {
  float at = 0, best = 0, bestLength = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    const float length = std::hypot(path[i].x - path[i - 1].x, path[i].z - path[i - 1].z);
    if (length > bestLength) bestLength = length, best = at + length / 2;
    at += length;
  }
  return best;
}

TEST(CourseGuidance, TheArrowFollowsTheRouteSeenFromTheChaseCamera) {
  enum class Where { Straight, RightBend, LeftBend };
  struct Case {
    int level;
    Where where;
    float off, low, high;  // the vehicle turned `off` from the road; the arrow's bearing in [low, high]
  };
  const Case cases[] = {
      {1, Where::Straight, 0, -8, 8},      {1, Where::Straight, 90, -110, -70},
      {1, Where::Straight, -90, 70, 110},  {1, Where::RightBend, 0, 8, 80},
      {1, Where::LeftBend, 0, -80, -8},    {2, Where::Straight, 0, -8, 8},
      {2, Where::Straight, 90, -110, -70}, {2, Where::RightBend, 0, 8, 80},
      {2, Where::LeftBend, 0, -80, -8},    {3, Where::Straight, 0, -8, 8},
      {3, Where::Straight, -90, 70, 110},  {3, Where::RightBend, 0, 8, 80},
      {3, Where::LeftBend, 0, -80, -8},
  };
  for (const Case& c : cases) {
    CourseDrive d(c.level);
    const float along = c.where == Where::Straight    ? middleOfLongestStraight(d.hud->path)
                        : c.where == Where::RightBend ? bendAhead(d.hud->path, 25, 30)
                                                      : bendAhead(d.hud->path, -25, 30);
    const float bearing = d.bearingAt(along, c.off);
    SCOPED_TRACE(::testing::Message()
                 << "level " << c.level << ", " << along << " m along, turned " << c.off);
    EXPECT_GE(bearing, c.low);
    EXPECT_LE(bearing, c.high);
  }
}

}  // namespace
