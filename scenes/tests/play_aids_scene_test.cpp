// The player's aids as the scenes wire them: the HUD follows the stored
// level's course, the camera button and the showroom's keys work in the
// real driving scene, the settings screen opens from the pause dialog and the
// main menu, and the music plays across scene loads as the setting says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "driving/guidance.h"
#include "driving/minimap.h"
#include "effects/music_player.h"
#include "engine/base/files.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "scenes/course_loader.h"
#include "scenes/scenes.h"
#include "vehicle/vehicle_camera.h"

namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60;

// Runs the real scenes on the real assets; only the preferences are private to each test, in a
// folder of their own. Tests that depend on stored values set them before load().
class PlayAids : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name over the X's, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/brambleyard-aids-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(engine::PreferenceStore::open((dir_ / "prefs.sqlite").string()));
    engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
    scenes::registerOperations();
    scenes::registerScenes(e);
  }
  // The store is closed before its folder is deleted. The engine is a member, so it is still alive
  // at this point.
  void TearDown() override {
    engine::PreferenceStore::close();
    fs::remove_all(dir_);
  }
  void load(const char* scene) {
    ASSERT_TRUE(e.loadSceneNow(scene));
    e.frame(kFrame);
  }
  // The frame after the click lets the scene act on it, so callers can check the result straight
  // away.
  void click(const char* name) {
    engine::Button* b = engine::findButton(e, name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_TRUE(b->click()) << name;
    e.frame(kFrame);
  }
  // One frame sees the key down and the next sees it up. Without the release, the key would stay
  // held in the static input state and a second tap would not be a new press.
  void tap(engine::Key key) {
    engine::Input::setKey(key, true);
    e.frame(kFrame);
    engine::Input::setKey(key, false);
    e.frame(kFrame);
  }
  // Looks on the object first and then below it, since a button's caption sits on a child. A
  // missing object gives a readable string instead of a crash: "(ModelName not shown)" then
  // appears in the failed comparison.
  std::string text(const char* name) {
    engine::SceneObject* o = e.find(name);
    if (!o) return "(" + std::string(name) + " not shown)";
    auto* t = o->getComponent<engine::Text>();
    if (!t) t = o->getComponentInChildren<engine::Text>();
    return t ? t->text : "(no text)";
  }
  // Looked up afresh on each call, because loading a scene again replaces the camera object and a
  // kept reference would dangle.
  vehicle::VehicleCamera& drivingCamera() { return *e.find("rccam")->getComponent<vehicle::VehicleCamera>(); }

  engine::Engine e;
  fs::path dir_;
};

TEST_F(PlayAids, TheShowroomNamesEachModelAndItsKeysPageAndSelect) {
  load("GamePlay");
  e.frame(kFrame);
  EXPECT_EQ(text("ModelName"), "Yard Truck");
  tap(engine::Key::Right);
  e.frame(kFrame);
  EXPECT_EQ(text("ModelName"), "Dump Truck");
  // Left undoes the Right above, from Dump Truck back to Yard Truck, so Enter is pressed on the
  // first model.
  tap(engine::Key::Left);
  e.frame(kFrame);
  tap(engine::Key::Enter);
  EXPECT_NE(e.find("RcPanel"), nullptr) << "Enter drives the model shown";
  EXPECT_EQ(e.find("CarSelectionPanel"), nullptr);
}

TEST_F(PlayAids, TheHudGuidesOnTheStoredLevelsCourseAndTheButtonsSayWhatTheyDo) {
  // Both values are stored before the load: the first picks the course, the second keeps the help
  // from showing.
  engine::PreferenceStore::setInt("level_number", 1);
  engine::PreferenceStore::setInt("driving_help_seen", 1);
  load("GamePlay");
  click("Selectbtn");
  // 4.5 seconds at 1/60 is 270 frames.
  e.runFor(4.5, kFrame);  // past the loading overlay
  // The course is read again from its file, for the same level 1 as stored above, so the HUD is
  // compared with the data and not with itself.
  const world::CourseData course = world::loadCourse(world::coursePath(BY_SOURCE_DIR "/assets", 1));
  auto* hud = e.find("GuideArrow")->getComponent<driving::GuidanceHud>();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->path.size(), course.waypoints.size() + 1) << "the start, then the waypoints";
  // The straight line from the start to the end point. Nobody has driven yet, so the HUD's figure
  // may differ only by the few units allowed below.
  const float distance = (e.find("Endpoint")->transform.position() - course.start.position).length();
  EXPECT_NEAR(hud->goalDistance(), distance, 3);
  // The label shows whole metres rounded to the nearest: 123.6 would read "GOAL 124 m".
  EXPECT_EQ(text("GoalDistance"),
            "GOAL " + std::to_string(static_cast<int>(std::lround(hud->goalDistance()))) + " m");
  auto* map = e.find("Minimap")->getComponent<driving::Minimap>();
  ASSERT_NE(map, nullptr);
  // Asks for more than half the marks that fit on the course: a length of 45 spacings needs more
  // than 22.
  EXPECT_GT(map->roadMarkCount(), static_cast<int>(course.length / driving::Minimap::kMarkSpacing) / 2);
  EXPECT_NE(text("LevelTime"), "0:00.0") << "the level timer runs";
  EXPECT_EQ(text("Handbrakebtn"), "HAND\nBRAKE");
  EXPECT_EQ(text("CarcPanellbtn"), "CONTROLS");
  EXPECT_EQ(e.find("DrivingHelp"), nullptr) << "seen before: not shown again";
}

TEST_F(PlayAids, TheCameraButtonCyclesTheViewsAndAStoredViewIsKeptOnARestart) {
  load("GamePlay");
  click("Selectbtn");
  EXPECT_EQ(drivingCamera().view(), vehicle::VehicleCamera::View::Chase);
  // The order is Chase, NearChase, Cab. The first press is checked on the camera, the second
  // through the stored 2, which the reload below has to bring back as Cab.
  click("camreversebtn");
  EXPECT_EQ(drivingCamera().view(), vehicle::VehicleCamera::View::NearChase);
  click("camreversebtn");
  EXPECT_EQ(engine::PreferenceStore::getInt("camera_view"), 2);
  load("GamePlay");
  click("Selectbtn");
  EXPECT_EQ(drivingCamera().view(), vehicle::VehicleCamera::View::Cab);
}

TEST_F(PlayAids, SettingsOpenFromThePauseDialogAndGoBackToIt) {
  load("GamePlay");
  click("Selectbtn");
  click("pausebtn");
  click("pauseSettingsbtn");
  EXPECT_NE(e.find("SettingsPanel"), nullptr);
  // In these tests a null from find means the panel is not shown, so settings take the dialog's
  // place rather than lying over it.
  EXPECT_EQ(e.find("PausePanel"), nullptr);
  click("CameraMore");
  EXPECT_EQ(drivingCamera().view(), vehicle::VehicleCamera::View::NearChase) << "applied at once";
  click("SettingsBackbtn");
  EXPECT_NE(e.find("PausePanel"), nullptr);
  EXPECT_EQ(e.find("SettingsPanel"), nullptr);
  tap(engine::Key::Enter);
  EXPECT_NE(e.find("RcPanel"), nullptr) << "Enter on the pause dialog resumes";
}

TEST_F(PlayAids, TheMenuOpensSettingsAndTheMusicFollowsTheSettingAcrossLoads) {
  load("GUI");
  ASSERT_NE(effects::MusicPlayer::current(), nullptr);
  EXPECT_TRUE(effects::MusicPlayer::current()->playing()) << "on by default";
  click("SettingsButton");
  EXPECT_EQ(e.find("MainPanel"), nullptr);
  // Music starts on, so one step of this control turns it off, and the player obeys before the
  // settings are closed.
  click("MusicMore");
  EXPECT_FALSE(effects::MusicPlayer::current()->playing());
  EXPECT_EQ(engine::PreferenceStore::getInt("music_on"), 0);
  click("SettingsBackbtn");
  EXPECT_NE(e.find("MainPanel"), nullptr);
  // Kept to compare addresses after two more loads: neither the driving scene nor a second menu
  // may replace the player or start it again.
  effects::MusicPlayer* player = effects::MusicPlayer::current();
  load("GamePlay");
  load("GUI");
  EXPECT_EQ(effects::MusicPlayer::current(), player) << "one player for the run";
  EXPECT_FALSE(player->playing());
}

}  // namespace
