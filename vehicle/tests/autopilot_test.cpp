// The autopilot driving the controller: a course with a turn, the demo drive
// with no waypoints, and backing up when stuck.
#include "vehicle/autopilot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider.h"
#include "truck_fixture.h"

namespace vehicle {
namespace {

using testing::TruckScene;

struct AutopilotScene : TruckScene {
  Autopilot* autopilot = nullptr;
  AutopilotScene() { autopilot = &truck->addComponent<Autopilot>(); }

  // Runs until finished or out of time; returns the seconds it took, or -1.
  double runUntilFinished(double limit) {
    for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
      engine.frame(1.0 / 60);
      if (autopilot->finished()) return (i + 1) / 60.0;
    }
    return -1;
  }
};

TEST(AutopilotTest, ReachesAGoal60mAwayRoundARightAngle) {
  AutopilotScene s;
  s.autopilot->waypoints = {{0, 0, 30}, {30, 0, 30}};  // 30 m ahead, then 30 m to the right
  const double took = s.runUntilFinished(40);
  ASSERT_GT(took, 0) << "still going at " << s.position().x << ", " << s.position().z;
  EXPECT_LT(std::hypot(s.position().x - 30, s.position().z - 30), 2 * s.autopilot->arriveRadius);
  EXPECT_GT(s.truck->transform.forward().x, 0.8f);  // heading along the second leg
  s.engine.runFor(3);
  EXPECT_LT(std::fabs(s.controller->speed()), 0.1f);  // and stops there
}

TEST(AutopilotTest, RunsRepeatExactly) {
  double times[2];
  engine::Vec3 ends[2];
  for (int run = 0; run < 2; ++run) {
    AutopilotScene s;
    s.autopilot->waypoints = {{0, 0, 20}, {-15, 0, 35}};
    times[run] = s.runUntilFinished(30);
    ends[run] = s.position();
  }
  ASSERT_GT(times[0], 0);
  EXPECT_EQ(times[0], times[1]);
  EXPECT_EQ(ends[0], ends[1]);
}

TEST(AutopilotTest, WithNoWaypointsDrivesStraightAtDemoSpeed) {
  AutopilotScene s;
  s.engine.runFor(12);
  EXPECT_NEAR(s.controller->speed(), s.autopilot->demoSpeed, 0.5f);
  EXPECT_GT(s.position().z, 40);
  EXPECT_NEAR(s.position().x, 0, 0.5f);
  EXPECT_FALSE(s.autopilot->finished());
}

TEST(AutopilotTest, BacksUpAndRetriesWhenStuckAgainstAWall) {
  AutopilotScene s;
  engine::SceneObject& wall = s.engine.scene().create("Wall");
  wall.transform.setPosition({0, 2, 12});
  wall.addComponent<engine::BoxCollider>().size = {30, 4, 1};
  s.autopilot->waypoints = {{0, 0, 40}};
  bool reversed = false;
  for (int i = 0; i < 15 * 60 && !reversed; ++i) {
    s.engine.frame(1.0 / 60);
    reversed = s.controller->speed() < -0.5f;
  }
  EXPECT_TRUE(reversed);
  EXPECT_LT(s.position().z, 12);  // it never went through
}

// The path is planned once per leg; waypoints changed on the way are followed
// at once, without engaging again.
TEST(AutopilotTest, FollowsWaypointsChangedOnTheWay) {
  AutopilotScene s;
  s.autopilot->waypoints = {{0, 0, 60}};
  s.engine.runFor(2);
  EXPECT_NEAR(s.position().x, 0, 0.5f);
  s.autopilot->waypoints = {{30, 0, 60}};  // the goal moves to the right
  s.engine.runFor(4);
  EXPECT_GT(s.position().x, 2) << "turned towards the new goal";
  const double took = s.runUntilFinished(40);
  ASSERT_GT(took, 0) << "still going at " << s.position().x << ", " << s.position().z;
  EXPECT_LT(std::hypot(s.position().x - 30, s.position().z - 60), 2 * s.autopilot->arriveRadius);
}

}  // namespace
}  // namespace vehicle
