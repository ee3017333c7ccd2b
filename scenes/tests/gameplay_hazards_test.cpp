// The hazards of a course end the attempt: a vehicle put down on the spikes,
// in a fail volume beside or under the road, or below the course boundary
// brings up the fail panel five seconds later. Its walls count barrier hits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "course/level_score.h"
#include "driving/play_ui.h"
#include "engine/base/files.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_input.h"
#include "scenes/course_loader.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scenes.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec3;

enum class Hazard { Spikes, BesideTheRoad, UnderABridge, BelowTheBoundary };

struct Case {
  int level;
  Hazard hazard;
};
void PrintTo(const Case& c, std::ostream* os) { *os << "level " << c.level << ", hazard " << int(c.hazard); }

// Where the hazard of the course is: the spikes, a strip beside an open
// stretch (the narrow ones), a volume under a bridge (the wide ones), or a
// point below the boundary.
Vec3 hazardAt(const world::CourseData& course, Hazard hazard, float boundaryY) {
  switch (hazard) {
    case Hazard::Spikes:
      return course.spikes.at(0).position + Vec3{0, 1.2f, 0};
    case Hazard::BesideTheRoad:
    case Hazard::UnderABridge:
      for (const world::Volume& v : course.failVolumes)
        if ((v.size.x < 10) == (hazard == Hazard::BesideTheRoad)) return v.position;
      ADD_FAILURE() << "no such fail volume";
      return {};
    case Hazard::BelowTheBoundary:
      return {course.start.position.x, boundaryY - 3, course.start.position.z};
  }
  return {};
}

class GamePlayHazard : public ::testing::TestWithParam<Case> {};

TEST_P(GamePlayHazard, FailsTheAttempt) {
  const Case& c = GetParam();
  char pattern[] = "/tmp/brambleyard-hazard-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  ASSERT_TRUE(engine::PreferenceStore::open((dir / "prefs.sqlite").string()));
  const fs::path assets = fs::path(BY_SOURCE_DIR) / "assets";
  engine::Files::setAssetFolder(assets);
  scenes::registerOperations();
  {
    engine::Engine e;
    e.registerScene(scenes::kGamePlayScene, scenes::buildGamePlayScene);
    engine::PreferenceStore::setInt("level_number", c.level);
    ASSERT_TRUE(e.loadSceneNow(scenes::kGamePlayScene));
    e.frame(1.0 / 60);
    ASSERT_TRUE(engine::findButton(e, "Selectbtn")->click());
    e.runFor(1);
    ASSERT_NE(e.find("RcPanel"), nullptr);

    const float boundaryY = e.find("boundery")->transform.position().y;
    const Vec3 at =
        hazardAt(world::loadCourse(world::coursePath(assets.string(), c.level)), c.hazard, boundaryY);
    engine::SceneObject* vehicle = e.findWithTag("Player");
    ASSERT_NE(vehicle, nullptr);
    vehicle->transform.setPosition(at);
    vehicle->getComponent<engine::Rigidbody>()->setPose(at, vehicle->transform.rotation());
    e.runFor(0.5);
    EXPECT_EQ(e.find("RcPanel"), nullptr) << "the driving controls stay up";
    EXPECT_NE(e.find("FailText"), nullptr);
    EXPECT_EQ(e.find("FailPanel"), nullptr) << "the fail panel comes only after 5 s";
    e.runFor(5);
    EXPECT_NE(e.find("FailPanel"), nullptr);
  }
  engine::PreferenceStore::close();
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Courses, GamePlayHazard,
                         ::testing::Values(Case{2, Hazard::Spikes}, Case{14, Hazard::Spikes},
                                           Case{3, Hazard::BesideTheRoad}, Case{4, Hazard::UnderABridge},
                                           Case{0, Hazard::BelowTheBoundary},
                                           Case{12, Hazard::BelowTheBoundary}));

// Driving starts the level's clock; a vehicle put against a wall of the course
// counts one hit each time it comes to touch it, and nothing while it drives clear.
TEST(GamePlayBarriers, TouchingAWallCountsABarrierHit) {
  char pattern[] = "/tmp/brambleyard-barrier-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  ASSERT_TRUE(engine::PreferenceStore::open((dir / "prefs.sqlite").string()));
  const fs::path assets = fs::path(BY_SOURCE_DIR) / "assets";
  engine::Files::setAssetFolder(assets);
  scenes::registerOperations();
  {
    engine::Engine e;
    e.registerScene(scenes::kGamePlayScene, scenes::buildGamePlayScene);
    engine::PreferenceStore::setInt("level_number", 0);
    ASSERT_TRUE(e.loadSceneNow(scenes::kGamePlayScene));
    e.frame(1.0 / 60);
    ASSERT_TRUE(engine::findButton(e, "Selectbtn")->click());
    e.runFor(1);
    auto* score = e.find("Endpoint")->getComponent<course::LevelScore>();
    ASSERT_NE(score, nullptr);
    EXPECT_TRUE(score->running());
    EXPECT_EQ(score->barrierHits(), 0) << "the start stands clear of the walls";

    const world::CourseData course = world::loadCourse(world::coursePath(assets.string(), 0));
    const auto wall = std::find_if(course.pieces.begin(), course.pieces.end(),
                                   [](const world::CoursePiece& p) { return p.kind == "wall"; });
    ASSERT_NE(wall, course.pieces.end());
    engine::SceneObject* vehicle = e.findWithTag("Player");
    auto* body = vehicle->getComponent<engine::Rigidbody>();
    const Vec3 against = wall->position + Vec3{0, 0.3f, 0};  // the body's hull reaching into the wall
    for (int touch = 1; touch <= 2; ++touch) {
      body->setPose(against, vehicle->transform.rotation());
      body->stop();
      e.runFor(0.2);
      EXPECT_EQ(score->barrierHits(), touch);
      body->setPose(course.start.position, vehicle->transform.rotation());
      body->stop();
      e.runFor(0.2);
    }
    EXPECT_EQ(score->barrierHits(), 2);
  }
  engine::PreferenceStore::close();
  fs::remove_all(dir);
}

}  // namespace
