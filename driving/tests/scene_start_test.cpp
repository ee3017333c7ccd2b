// Scene start and level layout of the driving scene: the stored model, the
// coin text, the course and goal of each level, and the pulsing button.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "driving_scene.h"
#include "engine/core/application.h"
#include "engine/core/time.h"

namespace driving {
namespace {

using engine::Quat;
using engine::Vec3;
using test_support::DrivingScene;
using test_support::expectNear;
using test_support::expectSameTurn;
using test_support::kPlacements;
using test_support::kPlacementYaws;
using test_support::kSceneBoundary;
using test_support::kSceneGoal;
using test_support::kSceneGoalYaw;

TEST(SceneStartTest, FreshInstallShowsModelZeroOnCourseZero) {
  DrivingScene s;
  // Left lowered by a dialog of the scene before.
  engine::Time::setTimeScale(0.001f);
  // Time scale and volume are global and outlast a scene, so the start has to put both back to 1.
  // Otherwise a game left from a pause would begin almost frozen and silent.
  engine::AudioListener::setVolume(0);
  s.start();

  EXPECT_EQ(PlayUI::inst, s.ui);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(engine::AudioListener::volume(), 1);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_EQ(s.ui->ModleNum, 0);
  EXPECT_EQ(s.modelsOn(), std::vector<int>{0});
  // The text carries a leading space before the number, and a store with no balance counts as 0.
  EXPECT_EQ(s.ui->cash->text, " 0");
  EXPECT_EQ(s.coursesOn(), std::vector<int>{0});
  // Level 0 takes the placement's position but not its turn.
  expectNear(s.goal->transform.position(), kPlacements[0]);
  expectSameTurn(s.goal->transform.rotation(), Quat::euler(0, 180, 0));
  // The showroom as the scene left it: the free model, selectable, no lock.
  EXPECT_TRUE(s.selectbtn->activeSelf());
  EXPECT_FALSE(s.buybtn->activeSelf());
  EXPECT_FALSE(s.lock->activeSelf());
  EXPECT_EQ(s.ui->CashRequired->text, "price");
}

TEST(SceneStartTest, StoredModelAndBalanceAreShown) {
  DrivingScene s;
  // Must be written before start(), which is when the scene reads the store.
  DrivingScene::setInt("MNum", 7);
  DrivingScene::setInt("cashin", 1500);
  s.start();
  EXPECT_EQ(s.ui->ModleNum, 7);
  EXPECT_EQ(s.modelsOn(), std::vector<int>{7});
  EXPECT_EQ(s.ui->cash->text, " 1500");
}

TEST(SceneStartTest, StoredModelOutsideTheShowroomFallsBackToTheFreeModel) {
  // 10 is the first number past the ten models, -1 the nearest below them.
  for (int stored : {10, -1, 123456}) {
    SCOPED_TRACE(stored);
    DrivingScene s;
    DrivingScene::setInt("MNum", stored);
    s.start();
    EXPECT_EQ(s.ui->ModleNum, 0);
    EXPECT_EQ(s.modelsOn(), std::vector<int>{0});
    EXPECT_EQ(DrivingScene::getInt("MNum"), stored) << "the stored value is kept";
  }
}

TEST(SceneStartTest, AChosenModelTheVehiclesFileLacksFallsBackToModelZeroWithALogLine) {
  DrivingScene s;
  DrivingScene::setInt("MNum", 7);
  // Loads the scene without running a frame, so the model list can be cut to three before the
  // scene's own start code looks at it. Number 7 is a valid choice in general but not in this
  // list.
  ASSERT_TRUE(s.e.loadSceneNow("GamePlay"));
  // A vehicles file of three models: the scene builds only those.
  s.ui->CarModle.resize(3);
  // Drops the lines logged while loading, so the count below covers only the frame that follows.
  s.log.lines.clear();
  s.frames(1);
  EXPECT_EQ(s.ui->ModleNum, 0);
  EXPECT_TRUE(s.models[0]->activeSelf());
  EXPECT_EQ(
      std::count_if(s.log.lines.begin(), s.log.lines.end(),
                    [](const std::string& l) { return l.find("no vehicle model 7") != std::string::npos; }),
      1);
  EXPECT_EQ(DrivingScene::getInt("MNum"), 7) << "the stored choice is kept";
}

// What one level should set up. The optional fields say where a value comes from, so a row that
// leaves yaw unset must name a placement to take the turn from.
struct LevelCase {
  int level;
  std::optional<int> placement;  // goal position from Endposes[placement]
  Vec3 goal;                     // otherwise this one
  std::optional<float> yaw;      // unset: the turn of Endposes[placement]
  std::optional<Vec3> boundary;  // unset: left where the scene put it
};

TEST(SceneStartTest, EachLevelSwitchesOnItsCourseAndPlacesTheGoal) {
  // Only level 3 takes both position and turn from a placement; level 0 takes the position but has
  // a fixed turn of 180. Levels 12 and 14 also move the boundary, in both cases to below their low
  // goals: -400 under -380, and -350 under -339.
  const LevelCase cases[] = {
      {0, 0, {}, 180, {}},
      {1, {}, {1165, -31, 28.6f}, 180, {}},
      {2, {}, {925, -5.5f, 33}, 180, {}},
      {3, 3, {}, {}, {}},
      {4, {}, {3024.2f, -2.3f, 283.8f}, 180, {}},
      {5, {}, {2283, -2.3f, -631}, 270, {}},
      {6, {}, {2551, 152, -19}, 180, {}},
      {7, {}, {2861, -25, -5}, 180, {}},
      {8, {}, {2865, -50, 34.7f}, 180, {}},
      {9, {}, {2283, -2.3f, -631}, 270, {}},
      {10, {}, {2944, -213, 202.5f}, 180, {}},
      {11, {}, {2641, 101, -86}, 180, {}},
      {12, {}, {2304, -380, 103}, 180, Vec3{0, -400, 0}},
      {13, {}, {2407, -28, -653.3f}, 270, {}},
      {14, {}, {4782, -339, 181}, 180, Vec3{0, -350, 0}},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    DrivingScene s;
    DrivingScene::setInt("level_number", c.level);
    s.start();
    EXPECT_EQ(s.coursesOn(), std::vector<int>{c.level});
    // The fallback 0 only keeps the index valid for rows without a placement; with a yaw of their
    // own, they never use what it points to.
    const size_t p = static_cast<size_t>(c.placement.value_or(0));
    expectNear(s.goal->transform.position(), c.placement ? kPlacements[p] : c.goal);
    expectSameTurn(s.goal->transform.rotation(),
                   c.yaw ? Quat::euler(0, *c.yaw, 0) : Quat::euler(0, kPlacementYaws[p], 0));
    expectNear(s.boundary->transform.position(), c.boundary.value_or(kSceneBoundary));
  }
}

TEST(SceneStartTest, LevelOutsideTheTableLaysOutNothing) {
  // One step past each end of the table, which runs from 0 to 14.
  for (int level : {15, -1}) {
    SCOPED_TRACE(level);
    DrivingScene s;
    DrivingScene::setInt("level_number", level);
    s.start();
    EXPECT_TRUE(s.coursesOn().empty());
    expectNear(s.goal->transform.position(), kSceneGoal);
    expectSameTurn(s.goal->transform.rotation(), Quat::euler(0, kSceneGoalYaw, 0));
    expectNear(s.boundary->transform.position(), kSceneBoundary);
    EXPECT_EQ(s.modelsOn(), std::vector<int>{0}) << "the rest of the start still runs";
  }
}

TEST(SceneStartTest, ControlButtonStopsPulsingAfterFiveSecondsOfGameTime) {
  DrivingScene s;
  s.start();
  // Checks either side of the limit: still pulsing at 4.9 s, stopped by 5.1 s.
  s.run(4.9);
  EXPECT_TRUE(s.pulse().enabled());
  s.run(0.2);
  EXPECT_FALSE(s.pulse().enabled());
}

TEST(SceneStartTest, PulseWaitHardlyAdvancesWhileTimeIsStopped) {
  struct Case {
    const char* name;
    // Pointers to member functions, so that both ways of stopping time run through the same steps.
    void (PlayUI::*stop)();
    void (PlayUI::*go)();
  };
  const Case cases[] = {
      {"vehicle-control panel open", &PlayUI::ShowCarCpanel, &PlayUI::HideCarCpanel},
      {"paused", &PlayUI::OnPause, &PlayUI::OnResume},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrivingScene s;
    s.start();
    // 2 s before the stop and 2.9 s after it make 4.9 s, so the 30 s in between may add no more
    // than 0.1 s of game time. The final 0.2 s then takes the total past five.
    s.run(2);
    (s.ui->*c.stop)();
    s.run(30);
    EXPECT_TRUE(s.pulse().enabled());
    (s.ui->*c.go)();
    s.run(2.9);
    EXPECT_TRUE(s.pulse().enabled());
    s.run(0.2);
    EXPECT_FALSE(s.pulse().enabled());
  }
}

TEST(SceneStartTest, EveryLoadHasItsOwnControllerAndNoneOutsideTheScene) {
  DrivingScene s;
  s.start();
  // A restart loads the scene again, which is the second load counted below, and inst must have
  // moved on to the new controller.
  s.ui->OnRestart();
  s.frames(2);
  EXPECT_EQ(s.gamePlayLoads, 2);
  EXPECT_EQ(PlayUI::inst, s.ui);
  s.ui->OnHome();
  s.frames(1);
  // Once the scene is left, inst must be null and not point at a controller that went with it.
  EXPECT_EQ(PlayUI::inst, nullptr);
}

}  // namespace
}  // namespace driving
