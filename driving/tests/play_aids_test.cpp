// What helps a player through a drive: the stored settings and what they act
// on, the camera views and their keys, the guidance arrow and the map, the
// level timer, the showroom's card, the keys on dialogs and in the showroom,
// the first drive's help and the settings screen.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "driving/camera_views.h"
#include "driving/game_settings.h"
#include "driving/guidance.h"
#include "driving/level_clock.h"
#include "driving/menu_keys.h"
#include "driving/minimap.h"
#include "driving/settings_panel.h"
#include "driving/showroom_card.h"
#include "driving_scene.h"
#include "engine/audio/audio_mix.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "vehicle/player_controls.h"

namespace driving {
namespace {

using engine::Input;
using engine::Key;
using engine::Vec2;
using engine::Vec3;
using test_support::DrivingScene;
using test_support::kFrame;

// Presses `key` for one frame.
void tap(DrivingScene& s, Key key) {
  // Two frames per tap: one with the key down, one with it up. Without the second, two taps of the
  // same key in a row would look like one long hold.
  Input::setKey(key, true);
  s.e.frame(kFrame);
  Input::setKey(key, false);
  s.e.frame(kFrame);
}

// ---- settings --------------------------------------------------------------

struct SettingCase {
  const char* key;
  // Plain function pointers, so that the static GameSettings functions can be listed in the table
  // of cases.
  int (*read)();
  void (*write)(int);
  int fallback;   // read before anything is stored
  int low, high;  // a write is clamped to these
};
// GoogleTest finds this overload through the type's namespace and uses it to name the case in its
// output, in place of a dump of the struct's bytes.
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.key; }

class StoredPercent : public ::testing::TestWithParam<SettingCase> {};

// Takes a setting through its three edges. For steering_sensitivity the writes of 190 and 10 must
// be stored as 150 and 50, and a stored 1150 must read as 150.
TEST_P(StoredPercent, ReadsItsDefaultStoresClampedAndClampsWhatItFinds) {
  const SettingCase& c = GetParam();
  DrivingScene s;
  EXPECT_EQ(c.read(), c.fallback);
  c.write(c.high + 40);
  EXPECT_EQ(DrivingScene::getInt(c.key), c.high);
  c.write(c.low - 40);
  EXPECT_EQ(DrivingScene::getInt(c.key), c.low);
  // Goes past the setter, so only a clamp on reading can bring the value back into range.
  DrivingScene::setInt(c.key, c.high + 1000);  // not written by the game
  EXPECT_EQ(c.read(), c.high);
  // The gains and the steering rate outlive the test: back to the defaults.
  engine::PreferenceStore::deleteAll();
  GameSettings::applyStored();
}

// The volumes run from 0 to 100, but the sensitivity runs from 50 to 150, so its default of 100
// sits in the middle and can be exceeded.
INSTANTIATE_TEST_SUITE_P(Settings, StoredPercent,
                         ::testing::Values(SettingCase{"sound_master", &GameSettings::masterVolume,
                                                       &GameSettings::setMasterVolume, 100, 0, 100},
                                           SettingCase{"sound_effects", &GameSettings::effectsVolume,
                                                       &GameSettings::setEffectsVolume, 100, 0, 100},
                                           SettingCase{"sound_engine", &GameSettings::engineVolume,
                                                       &GameSettings::setEngineVolume, 100, 0, 100},
                                           SettingCase{"steering_sensitivity",
                                                       &GameSettings::steeringSensitivity,
                                                       &GameSettings::setSteeringSensitivity, 100, 50, 150}));

TEST(GameSettingsTest, SoundAndSteeringApplyAtOnceAndFromTheStoreAtAStart) {
  DrivingScene s;
  GameSettings::setMasterVolume(50);
  GameSettings::setEngineVolume(40);
  GameSettings::setSteeringSensitivity(150);
  // A group's gain is the master times the group's own volume: 0.5 * 0.4 = 0.2 for the engine. The
  // effects were never set and stay at 100%, so they give 0.5 * 1 = 0.5.
  EXPECT_FLOAT_EQ(engine::AudioMix::gain(engine::SoundGroup::Engine), 0.2f);
  EXPECT_FLOAT_EQ(engine::AudioMix::gain(engine::SoundGroup::Effects), 0.5f);
  EXPECT_FLOAT_EQ(vehicle::PlayerControlSettings::steeringRate, 1.5f);

  // Moves the live values away from the stored ones. The checks after applyStored can then pass
  // only if it really reads the store.
  engine::AudioMix::setMaster(1);
  engine::AudioMix::setGroup(engine::SoundGroup::Engine, 1);
  vehicle::PlayerControlSettings::steeringRate = 1;
  GameSettings::applyStored();  // as a scene starts: the stored values come back
  EXPECT_FLOAT_EQ(engine::AudioMix::gain(engine::SoundGroup::Engine), 0.2f);
  EXPECT_FLOAT_EQ(vehicle::PlayerControlSettings::steeringRate, 1.5f);

  // The store must be emptied first: applyStored then finds nothing and falls back to 100%, which
  // is a gain and a rate of 1.
  engine::PreferenceStore::deleteAll();
  GameSettings::applyStored();
  EXPECT_FLOAT_EQ(engine::AudioMix::gain(engine::SoundGroup::Engine), 1);
  EXPECT_FLOAT_EQ(vehicle::PlayerControlSettings::steeringRate, 1);
}

TEST(GameSettingsTest, ChoicesStoreTheirValuesAndUnknownStoredOnesReadAsTheDefault) {
  DrivingScene s;
  EXPECT_TRUE(GameSettings::musicOn()) << "music on by default";
  GameSettings::setMusicOn(false);
  EXPECT_EQ(DrivingScene::getInt("music_on"), 0);

  // Choices are stored as the number of the enum value, so reordering the enum would change what
  // existing stores mean.
  GameSettings::setCameraView(CameraView::Orbit);
  EXPECT_EQ(DrivingScene::getInt("camera_view"), 4);
  // An unknown view is not clamped to the nearest one: 9 reads as Chase, the default, and not as
  // Orbit, the last.
  DrivingScene::setInt("camera_view", 9);
  EXPECT_EQ(GameSettings::cameraView(), CameraView::Chase);

  GameSettings::setParkingMode(progress::ParkingMode::Precise);
  EXPECT_EQ(DrivingScene::getInt("parking_mode"), 1);
  EXPECT_EQ(GameSettings::parkingMode(), progress::ParkingMode::Precise);

  GameSettings::setSteeringLayout(SteeringLayout::Wheel);
  EXPECT_EQ(DrivingScene::getInt("control_layout"), 1);

  // -1 means that no quality was chosen; the real levels start at 0.
  EXPECT_EQ(GameSettings::graphicsQuality(), -1) << "never chosen: the renderer's own default";
  // The two ends differ. A write above the range is clamped to the top level, 2, while a stored
  // number below it reads as -1, the same as no choice.
  GameSettings::setGraphicsQuality(7);
  EXPECT_EQ(DrivingScene::getInt("graphics_quality"), 2);
  DrivingScene::setInt("graphics_quality", -3);
  EXPECT_EQ(GameSettings::graphicsQuality(), -1);
}

// ---- camera views ------------------------------------------------------------

// The driving scene up to driving, with the camera's views on the driving camera.
CameraViews& driveWithViews(DrivingScene& s) {
  // The views are added while the showroom is still up, before the model is chosen, and the last
  // frame lets driving begin with them in place. The returned component belongs to the scene in s,
  // so the reference is good only until that scene is loaded again.
  s.start();
  auto& views = s.rccam->addComponent<CameraViews>();
  s.ui->ModleSelctionBtn();
  s.frames(1);
  return views;
}

TEST(CameraViewsTest, StartsInTheStoredViewAndCyclesWithTheKeysStoringEachChoice) {
  DrivingScene s;
  // Stored before the scene starts, because the first view is taken from the store. The test then
  // walks the stored numbers 2, 3, 4 and round to 0.
  DrivingScene::setInt("camera_view", 2);
  CameraViews& views = driveWithViews(s);
  EXPECT_EQ(s.drivingCamera().view(), CameraView::Cab);

  tap(s, Key::C);
  EXPECT_EQ(s.drivingCamera().view(), CameraView::TopDown);
  EXPECT_EQ(DrivingScene::getInt("camera_view"), 3);
  // The controller's button does the same step as C. It is released again after one frame, so it
  // counts as one press and moves one view on.
  Input::setGamepadButton(engine::GamepadButton::North, true);
  s.frames(1);
  Input::setGamepadButton(engine::GamepadButton::North, false);
  s.frames(1);
  EXPECT_EQ(s.drivingCamera().view(), CameraView::Orbit);
  views.next();
  EXPECT_EQ(s.drivingCamera().view(), CameraView::Chase) << "after orbit comes chase again";
  // The distance is checked too: coming round to chase must bring back its own distance and not
  // keep one from another view.
  EXPECT_EQ(s.drivingCamera().distance, vehicle::VehicleCamera::kChaseDistance);

  // Paused, the keys leave the view alone.
  s.ui->OnPause();
  tap(s, Key::C);
  EXPECT_EQ(s.drivingCamera().view(), CameraView::Chase);
}

TEST(CameraViewsTest, InTheOrbitViewADragAcrossTheWorldOrTheRightStickTurnsTheCamera) {
  DrivingScene s;
  // 4 is the orbit view, the one in which a drag is expected to turn the camera.
  DrivingScene::setInt("camera_view", 4);
  driveWithViews(s);
  vehicle::VehicleCamera& camera = s.drivingCamera();
  // A drag needs two frames: the first, with the button just down, only gives the starting point.
  // The second is 100 pixels further right, and at 0.35 degrees a pixel that is a yaw of 35
  // degrees.
  Input::setMouse(400, 300, true);
  s.frames(1);
  Input::setMouse(500, 300, true);
  s.frames(1);
  Input::setMouse(500, 300, false);
  s.frames(1);
  EXPECT_NEAR(camera.orbitYaw(), 100 * 0.35f, 1e-3f);
  // The stick is held for a quarter of a second, so its turn builds up with time. It must take
  // more than 20 degrees off the 35 from the drag, leaving less than 15.
  Input::setGamepadAxis(engine::GamepadAxis::RightX, -1);
  s.run(0.25);
  Input::setGamepadAxis(engine::GamepadAxis::RightX, 0);
  EXPECT_LT(camera.orbitYaw(), 100 * 0.35f - 20) << "the stick turns it back";
  // A tiny push inside the dead zone does nothing.
  const float yaw = camera.orbitYaw();
  Input::setGamepadAxis(engine::GamepadAxis::RightY, 0.1f);
  s.run(0.25);
  Input::setGamepadAxis(engine::GamepadAxis::RightY, 0);
  EXPECT_FLOAT_EQ(camera.orbitYaw(), yaw);
}

// ---- guidance and map ----------------------------------------------------------

TEST(GuidanceTest, TheNextPointIsTheEndOfTheNearestStretchNeverGoingBack) {
  // An L: start, east 100 m, then north 100 m.
  const std::vector<Vec3> path{{0, 0, 0}, {100, 0, 0}, {100, 0, 100}};
  // from is the point the search may not fall behind, next the index expected back.
  struct Case {
    Vec3 at;
    int from, next;
  };
  // The second case is 1 m from the northward stretch and 40 m from the eastward one, so it moves
  // on to point 2 although from is 0. The third lies beyond the end and stays at the last point.
  // The fourth is back on the first stretch, but from holds it at 2. The fifth is short of the
  // start and still heads for point 1.
  for (const Case& c : {Case{{10, 0, 2}, 0, 1}, Case{{99, 0, 40}, 0, 2}, Case{{120, 0, 120}, 1, 2},
                        Case{{10, 0, 0}, 2, 2}, Case{{-50, 0, 0}, 0, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.at.x << ", " << c.at.z << " from " << c.from);
    EXPECT_EQ(nextPathPoint(path, c.at, c.from), c.next);
  }
  // Fewer than two points make no stretch, and the answer is 0. For an empty path that is not a
  // valid index, so a caller has to check the path before using it.
  EXPECT_EQ(nextPathPoint({}, {0, 0, 0}, 0), 0);
  EXPECT_EQ(nextPathPoint({{1, 2, 3}}, {0, 0, 0}, 0), 0);
}

TEST(GuidanceTest, TheBearingIsTheTurnOnScreenFromTheViewToTheTarget) {
  // Here x is east and z is north; degrees are positive to the right.
  struct Case {
    Vec3 forward, to;
    float degrees;
  };
  // Height is left out: a target 5 m up but straight ahead is still at 0. Facing east, south is on
  // the right, so 90. In the last case the view tilts down but still heads north, and a target to
  // the south-west is 135 degrees to the left.
  for (const Case& c :
       {Case{{0, 0, 1}, {0, 5, 10}, 0}, Case{{0, 0, 1}, {10, 0, 0}, 90}, Case{{0, 0, 1}, {-10, 0, 0}, -90},
        Case{{1, 0, 0}, {0, 0, -10}, 90}, Case{{0, -0.5f, 1}, {-10, 0, -10}, -135}}) {
    SCOPED_TRACE(::testing::Message() << "to " << c.to.x << ", " << c.to.z);
    EXPECT_NEAR(screenBearing(c.forward, {0, 0, 0}, c.to), c.degrees, 1e-3f);
  }
  // Looking straight down, the view's up gives the heading.
  const engine::Quat down = engine::Quat::lookRotation({0, -1, 0}, {1, 0, 0});
  // The forward vector has no horizontal part here, so it gives no direction on the ground. The
  // camera's up was set to east, and that must come back as the heading.
  const Vec3 heading = viewHeading(down);
  EXPECT_NEAR(heading.x, 1, 1e-4f);
  EXPECT_NEAR(heading.z, 0, 1e-4f);
}

// A goal, a vehicle, a camera behind it and the HUD between them.
struct GuidedDrive {
  // Declared first, so that it is built before the pointers below are filled. They only borrow
  // objects that live in its scene.
  engine::Engine e;
  engine::SceneObject* vehicle = nullptr;
  engine::SceneObject* goal = nullptr;
  engine::SceneObject* camera = nullptr;
  GuidanceHud* hud = nullptr;
  engine::Text* distance = nullptr;
  engine::Image* arrowImage = nullptr;

  // Only builds and wires the scene; no frame runs until at() is called, so a test can still add
  // or change things first, as the map test does.
  GuidedDrive() {
    vehicle = &e.scene().create("Truck");
    goal = &e.scene().create("Endpoint");
    goal->transform.setPosition({100, 0, 100});
    camera = &e.scene().create("rccam");
    auto& follow = camera->addComponent<vehicle::VehicleCamera>();
    follow.target = &vehicle->transform;
    auto& canvas = e.scene().create("Canvas");
    canvas.addComponent<engine::Canvas>();
    auto& dial = e.scene().create("GuideArrow", &canvas);
    hud = &dial.addComponent<GuidanceHud>();
    // The same L as in the path tests, ending exactly where the goal stands.
    hud->path = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}};
    hud->viewer = camera;
    hud->goal = goal;
    hud->goalRadius = 30;
    hud->arrow = &e.scene().create("GuideArrowIcon", &dial);
    hud->arrow->addComponent<engine::RectTransform>();
    arrowImage = &hud->arrow->addComponent<engine::Image>();
    distance = &e.scene().create("Distance", &canvas).addComponent<engine::Text>();
    hud->distanceText = distance;
  }
  // The truck is a bare object with no physics, so it stays where it is put while the frames run.
  void at(Vec3 position, float yaw) {
    vehicle->transform.setPositionAndRotation(position, engine::Quat::euler(0, yaw, 0));
    // The bearing is taken from the view, and the camera needs time to swing round behind the
    // truck. Checks made sooner could still see the old direction.
    e.runFor(2, kFrame);  // the chase camera settles behind
  }
  float arrowTurn() const {  // the arrow icon's clockwise turn on screen, -180..180 (deg)
    // The engine's z angle grows anticlockwise on screen, hence the minus sign. The remainder
    // folds the result into the half turns either side of zero: a z of 270 becomes -270 and then
    // 90.
    return std::remainder(-hud->arrow->transform.eulerAngles().z, 360.0f);
  }
};

TEST(GuidanceHudTest, TheArrowPointsOnAlongTheCourseThenAtTheGoalWithTheDistanceInMetres) {
  GuidedDrive d;
  // The truck faces north and the stretch runs east, so the arrow must point right. The goal
  // itself is to the north-east, and an arrow aimed straight at it would show about 39 degrees
  // instead of 90.
  d.at({20, 0, 0}, 0);  // facing north, the next point east
  EXPECT_EQ(d.hud->nextPoint(), 1);
  EXPECT_FALSE(d.hud->pointsAtGoal());
  EXPECT_NEAR(d.hud->bearing(), 90, 3) << "to the right";
  // The text gives the straight distance to the goal, not the way along the road: 80 m east and
  // 100 m north make 128 m, while the road would be 180 m.
  EXPECT_EQ(d.distance->text,
            "GOAL " + std::to_string(static_cast<int>(std::lround(std::hypot(80.0, 100.0)))) + " m");

  // 20 m short of the goal, which is also inside the goalRadius of 30.
  d.at({100, 0, 80}, 0);  // on the last stretch, facing the goal
  EXPECT_TRUE(d.hud->pointsAtGoal());
  EXPECT_NEAR(d.hud->bearing(), 0, 3);
  EXPECT_EQ(d.distance->text, "GOAL 20 m");
}

// The icon turns by the bearing, clockwise on screen, and is white toward a
// waypoint and amber toward the goal.
TEST(GuidanceHudTest, TheArrowIconTurnsByTheBearingAndTakesTheGoalColour) {
  struct Case {
    Vec3 at;
    float yaw, bearing;
    bool goal;
  };
  GuidedDrive d;
  // In the last two cases the truck stands on the same spot. Turning it 45 degrees to the right
  // moves the goal 45 degrees to the left, so only the sign of the turn can make the third case
  // pass.
  for (const Case& c :
       {Case{{20, 0, 0}, 0, 90, false}, Case{{100, 0, 80}, 0, 0, true}, Case{{100, 0, 80}, 45, -45, true}}) {
    SCOPED_TRACE(::testing::Message() << "yaw " << c.yaw << " bearing " << c.bearing);
    d.at(c.at, c.yaw);
    EXPECT_NEAR(d.hud->bearing(), c.bearing, 3);
    // A much tighter limit than the 3 degrees above: that one leaves room for where the camera
    // settles, while the icon is compared with the HUD's own bearing.
    EXPECT_NEAR(d.arrowTurn(), d.hud->bearing(), 0.1f);
    // Blue tells the two colours apart: white has it in full, amber has little of it.
    EXPECT_EQ(d.arrowImage->color.b < 0.5f, c.goal) << "amber toward the goal, white on the way";
  }
}

TEST(MinimapTest, TheProjectionFitsTheCourseAndTurnsTheStartHeadingUp) {
  // A course that runs 200 m east from the start, which faces east.
  const std::vector<Vec3> course{{0, 0, 0}, {200, 0, 0}, {100, 5, 20}};
  // The map is 220 across with a margin of 10 on each side, which leaves 200 for a course of 200
  // m, so one map unit is one metre. Its origin is the centre, so the course runs from -100 to
  // 100.
  const MapProjection map(course, 90, 220, 10);
  EXPECT_NEAR(map.scale(), 200.0f / 200, 1e-5f);
  const Vec2 start = map.toMap({0, 0, 0}), end = map.toMap({200, 0, 0}), side = map.toMap({100, 0, 20});
  EXPECT_NEAR(start.y, -100, 1e-3f) << "the start at the bottom";
  EXPECT_NEAR(end.y, 100, 1e-3f) << "east is up";
  EXPECT_LT(side.x, start.x) << "north lies to the left when facing east";
  // Headings on the map are relative to the one turned up: 90 becomes 0, and south, 180, becomes
  // 90, pointing right.
  EXPECT_NEAR(map.mapHeading(90), 0, 1e-5f);
  EXPECT_NEAR(map.mapHeading(180), 90, 1e-5f);

  // The strip is centred at z 50, heads north and is 100 m long, so its marks run from z 0 to z
  // 100.
  const std::vector<Vec3> marks = stripMarks({{{0, 0, 50}, 0, 100, 10}}, 4);
  ASSERT_EQ(marks.size(), 26u) << "25 steps of 4 m and both ends";
  EXPECT_NEAR(marks.front().z, 0, 1e-4f);
  EXPECT_NEAR(marks.back().z, 100, 1e-4f);
}

TEST(MinimapTest, LaysTheRoadOutAndMovesTheVehicleMark) {
  GuidedDrive d;
  auto& mapObject = d.e.scene().create("Minimap");
  mapObject.addComponent<engine::RectTransform>();
  auto& map = mapObject.addComponent<Minimap>();
  // Two strips of 100 m that form the same L: the first runs east from the start, the second north
  // from its end.
  map.road = {{{50, 0, 0}, 90, 100, 14}, {{100, 0, 50}, 0, 100, 14}};
  map.hazards = {{100, 0, 60}};
  // The start of the course faces east, so east is turned to the top of the map.
  map.upYaw = 90;
  map.viewer = d.camera;
  map.goal = d.goal;
  d.at({50, 0, 0}, 90);
  // Each strip gives 100 / 4 + 1 = 26 marks. Both mark the corner where they meet, and the double
  // mark is not merged.
  EXPECT_EQ(map.roadMarkCount(), 2 * 26);
  const Vec2 vehicleAt = map.vehicleMark()->getComponent<engine::RectTransform>()->anchoredPosition;
  EXPECT_LT((vehicleAt - map.projection()->toMap({50, 0, 0})).x, 1e-3f);
  const Vec2 bayAt = map.goalMark()->getComponent<engine::RectTransform>()->anchoredPosition;
  EXPECT_LT(bayAt.x, vehicleAt.x) << "the goal, to the north, is left on a map turned east-up";
  // The marks are placed anew as the vehicle moves. Its position is compared with the map's own
  // projection, so this check holds whatever scale the map uses.
  d.at({100, 0, 40}, 0);
  const Vec2 moved = map.vehicleMark()->getComponent<engine::RectTransform>()->anchoredPosition;
  EXPECT_NEAR(moved.x, map.projection()->toMap({100, 0, 40}).x, 1e-3f);
  EXPECT_NEAR(moved.y, map.projection()->toMap({100, 0, 40}).y, 1e-3f);
}

// ---- timer, stars and the showroom card -----------------------------------------

TEST(LevelClockTest, ShowsMinutesSecondsAndTenths) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Tenths are cut off, not rounded: 9.96 shows 9.9, since the clock must not show a tenth that
  // has not passed yet. 65.3 has no exact binary form and must still show .3. Minutes run on past
  // an hour, and a negative or undefined time shows as zero.
  for (const Case& c : {Case{0, "0:00.0"}, Case{9.96, "0:09.9"}, Case{65.3, "1:05.3"}, Case{3600, "60:00.0"},
                        Case{-2, "0:00.0"}, Case{std::nan(""), "0:00.0"}})
    EXPECT_EQ(levelTimeText(c.seconds), c.text) << c.seconds;
}

TEST(StarRowTest, LightsTheStarsWonGoldAndClampsTheCount) {
  engine::Engine e;
  auto& o = e.scene().create("Stars");
  auto& row = o.addComponent<StarRow>();
  std::array<engine::Image*, 3> images{};
  // Each image is kept twice, once for the row that colours it and once for the test to look at.
  for (size_t i = 0; i < 3; ++i)
    images[i] = row.images[i] = &e.scene().create("Star", &o).addComponent<engine::Image>();
  // Counts the stars by colour, so the result comes from what the player sees and not from what
  // the row says it shows.
  const auto lit = [&] {
    int n = 0;
    for (engine::Image* image : images) n += image->color == engine::Image::starColour(true);
    return n;
  };
  struct Case {
    int stars, lit;
  };
  // The same row is used throughout, so going from 7 to -1 also proves that lit stars go out
  // again.
  for (const Case& c : {Case{2, 2}, Case{7, 3}, Case{-1, 0}, Case{0, 0}}) {
    row.show(c.stars);
    EXPECT_EQ(lit(), c.lit) << c.stars;
    EXPECT_EQ(row.shown(), c.lit);
  }
  // If both colours were the same, lit would count every unlit star as won.
  EXPECT_NE(engine::Image::starColour(true), engine::Image::starColour(false));
}

TEST(LevelClockTest, CountsGameTimeWhileShownAndUncoveredOrShowsItsSource) {
  engine::Engine e;
  auto& o = e.scene().create("LevelTime");
  auto& text = o.addComponent<engine::Text>();
  auto& clock = o.addComponent<LevelClock>();
  clock.text = &text;
  auto& loading = e.scene().create("Loadingg");
  // The overlay starts out active, so the clock is held from the first frame.
  clock.holdWhileShown = {&loading};
  e.runFor(2, kFrame);  // under the loading overlay: not counted
  loading.setActive(false);
  e.runFor(1.5, kFrame);
  // Half speed for one second adds half a second. With the 1.5 s before it that makes 2.0, and
  // neither the 2 s under the overlay nor the 3 s while hidden may add to it. The single frame
  // after showing the clock again adds kFrame.
  engine::Time::setTimeScale(0.5f);
  e.runFor(1.0, kFrame);
  engine::Time::setTimeScale(1);
  o.setActive(false);  // the driving controls hidden: paused, failed, finished
  e.runFor(3, kFrame);
  o.setActive(true);
  e.frame(kFrame);
  EXPECT_NEAR(clock.seconds(), 2.0 + kFrame, 1e-3);
  // With a source set, the clock shows that value and not its own count. 42.25 is cut to 42.2.
  clock.source = [] { return 42.25; };
  e.frame(kFrame);
  EXPECT_EQ(text.text, "0:42.2");
}

TEST(ShowroomCardTest, BarsComeFromTheVehiclesDataAsSharesOfTheFleetsBest) {
  // Both start from the same default settings, so they differ only in what is set below.
  vehicle::VehicleSettings light, heavy;
  light.name = "Light";
  light.chassis.mass = 5000;
  light.engine.maxTorque = 2000;  // 400 per tonne
  heavy.name = "Heavy";
  heavy.chassis.mass = 20000;
  heavy.engine.maxTorque = 4000;                                                      // 200 per tonne
  // The range comes from light because a vector must not be given its own elements as the range to
  // insert. Both begin with the same wheels, so heavy ends up with twice as many and light's grip
  // is half of the best.
  heavy.wheels.insert(heavy.wheels.end(), light.wheels.begin(), light.wheels.end());  // twice the tyres
  // Each bar is the model's figure over the highest in the fleet. Speed goes by torque per tonne,
  // 200 / 400 = 0.5 for heavy, and weight by mass, 5000 / 20000 = 0.25 for light.
  const std::vector<ModelStats> stats = showroomStats({light, heavy});
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0].name, "Light");
  EXPECT_FLOAT_EQ(stats[0].speed, 1);
  EXPECT_FLOAT_EQ(stats[1].speed, 0.5f);
  EXPECT_FLOAT_EQ(stats[0].grip, 0.5f);
  EXPECT_FLOAT_EQ(stats[1].grip, 1);
  EXPECT_FLOAT_EQ(stats[0].weight, 0.25f);
  EXPECT_FLOAT_EQ(stats[1].weight, 1);
  // An empty fleet has no best to divide by and must give an empty list.
  EXPECT_TRUE(showroomStats({}).empty());
}

TEST(ShowroomCardTest, FollowsTheModelOnShow) {
  DrivingScene s;
  s.start();
  auto& cardObject = s.e.scene().create("ModelCard");
  auto& card = cardObject.addComponent<ShowroomCard>();
  std::vector<vehicle::VehicleSettings> fleet(PlayUI::kModelCount);
  for (int i = 0; i < PlayUI::kModelCount; ++i) {
    fleet[static_cast<size_t>(i)].name = "Model " + std::to_string(i);
    // Masses climb in steps of 1000 kg up to 10000, so model 0 fills a tenth of the weight bar and
    // model 9 all of it.
    fleet[static_cast<size_t>(i)].chassis.mass = 1000.0f * static_cast<float>(i + 1);
  }
  card.models = showroomStats(fleet);
  card.name = &s.e.scene().create("ModelName", &cardObject).addComponent<engine::Text>();
  card.weight = &s.e.scene().create("WeightBar", &cardObject).addComponent<engine::Slider>();
  s.frames(1);
  EXPECT_EQ(card.name->text, "Model 0");
  EXPECT_FLOAT_EQ(card.weight->value(), 0.1f);
  s.ui->PreviousModleBtn();  // wraps to model 9
  s.frames(1);
  EXPECT_EQ(card.name->text, "Model 9");
  EXPECT_FLOAT_EQ(card.weight->value(), 1);
}

// ---- keys on dialogs and in the showroom; the first drive's help ---------------

struct DialogOnCanvas {
  engine::Engine e;
  engine::SceneObject* panel = nullptr;
  DialogKeys* keys = nullptr;
  // The index of each button pressed, in order, so a test can check both which buttons fired and
  // how often.
  std::vector<int> clicked;

  DialogOnCanvas() {
    panel = &e.scene().create("Dialog");
    keys = &panel->addComponent<DialogKeys>();
    for (int i = 0; i < 3; ++i) {
      auto& b = e.scene().create("Button" + std::to_string(i), panel);
      // The listener keeps a pointer to this object, so it must stay where it was built and not be
      // copied or moved.
      b.addComponent<engine::Button>().addListener([this, i] { clicked.push_back(i); });
      keys->buttons.push_back(b.getComponent<engine::Button>());
      keys->focusMarks.push_back(&e.scene().create("Focus", &b));
    }
    keys->defaultChoice = 2;
    // Starts hidden, so that each test decides on which frame the dialog opens.
    panel->setActive(false);
  }
  // Needed beside the free tap, which works only on a DrivingScene.
  void tap(Key key) {
    Input::setKey(key, true);
    e.frame(kFrame);
    Input::setKey(key, false);
    e.frame(kFrame);
  }
};

TEST(DialogKeysTest, SelectPressesTheChosenButtonAndTheArrowsMoveTheChoice) {
  DialogOnCanvas d;
  d.panel->setActive(true);
  // Enter goes down before the dialog has had its first frame, as when the same key opened it.
  Input::setKey(Key::Enter, true);
  d.e.frame(kFrame);  // the press that opened the dialog is not an answer
  Input::setKey(Key::Enter, false);
  d.e.frame(kFrame);
  EXPECT_TRUE(d.clicked.empty());
  EXPECT_EQ(d.keys->choice(), 2);
  EXPECT_TRUE(d.keys->focusMarks[2]->activeSelf());
  EXPECT_FALSE(d.keys->focusMarks[0]->activeSelf());

  // The choice starts on button 2, which Space presses. Two steps left reach button 0, pressed
  // with the controller, and one more step wraps back to 2 for Enter. That gives 2, 0, 2.
  d.tap(Key::Space);
  d.tap(Key::Left);
  d.tap(Key::Left);
  Input::setGamepadButton(engine::GamepadButton::South, true);
  d.e.frame(kFrame);
  Input::setGamepadButton(engine::GamepadButton::South, false);
  d.e.frame(kFrame);
  d.tap(Key::Left);  // wraps round to the last
  d.tap(Key::Enter);
  EXPECT_EQ(d.clicked, (std::vector<int>{2, 0, 2}));
  EXPECT_TRUE(d.keys->focusMarks[2]->activeSelf());

  d.panel->setActive(false);
  d.tap(Key::Enter);
  EXPECT_EQ(d.clicked.size(), 3u) << "a hidden dialog hears nothing";
}

TEST(ShowroomKeysTest, ArrowsPageTheModelsAndSelectDrivesOrBuys) {
  DrivingScene s;
  s.start();
  s.selectionPanel->addComponent<ShowroomKeys>();
  // The buttons are wired to the real actions, so the checks below see the outcome of a key in the
  // game and not just that a button was pressed.
  s.buybtn->addComponent<engine::Button>().addListener([&s] { s.ui->buyCars(); });
  s.selectbtn->addComponent<engine::Button>().addListener([&s] { s.ui->ModleSelctionBtn(); });
  s.frames(1);
  tap(s, Key::Right);
  s.frames(1);  // the paging waits a moment of game time
  EXPECT_EQ(s.ui->ModleNum, 1);
  EXPECT_TRUE(s.buybtn->activeSelf()) << "model 1 is not owned";
  // The buy button is the one showing for a locked model, so Enter goes there. There is no money
  // in this store, so the low cash notice comes up.
  tap(s, Key::Enter);  // select on a locked model tries to buy it
  EXPECT_TRUE(s.lowCash->activeSelf());
  tap(s, Key::Left);
  s.frames(1);
  EXPECT_EQ(s.ui->ModleNum, 0);
  tap(s, Key::Space);
  // Model 0 is owned, so the same kind of key now starts the drive and stores the model.
  EXPECT_TRUE(s.rcPanel->activeSelf()) << "driving model 0";
  EXPECT_EQ(DrivingScene::getInt("MNum"), 0);
}

// A drive with the help card on the driving controls, its model just chosen.
struct HelpDrive {
  // The overlay belongs to the scene in s; after another start() a new one has to be made.
  DrivingScene s;
  engine::SceneObject* overlay = nullptr;

  HelpDrive() {
    s.start();
    overlay = &s.e.scene().create("DrivingHelp");
    s.rcPanel->addComponent<DrivingHelp>().overlay = overlay;
    s.ui->ModleSelctionBtn();
  }
};

TEST(DrivingHelpTest, ShowsAfterLoadingUntilAnyInputAndThenNeverAgain) {
  struct Case {
    const char* what;
    // Function pointers take no captures, so the touch case finds its engine through
    // Engine::current().
    void (*press)();
    void (*release)();
  };
  for (const Case& c :
       {Case{"a key", [] { Input::setKey(Key::W, true); }, [] { Input::setKey(Key::W, false); }},
        Case{"a click", [] { Input::setMouse(10, 10, true); }, [] { Input::setMouse(10, 10, false); }},
        // A tap on a touch screen: a finger that comes down and lifts.
        Case{"a tap",
             [] {
               // Release marks this touch as ended and leaves it in the list, so it must still be
               // the first entry a frame later.
               engine::Engine::current().input().touches.push_back({7, 10, 10, true, false});
             },
             [] { engine::Engine::current().input().touches.at(0).ended = true; }},
        Case{"a controller stick", [] { Input::setGamepadAxis(engine::GamepadAxis::LeftX, -0.9f); },
             [] { Input::setGamepadAxis(engine::GamepadAxis::LeftX, 0); }}}) {
    SCOPED_TRACE(c.what);
    // Every input gets a new drive, because the card does not come back once it has been seen.
    HelpDrive drive;
    DrivingScene& s = drive.s;
    engine::SceneObject& overlay = *drive.overlay;
    s.run(1);
    EXPECT_FALSE(overlay.activeSelf()) << "not under the loading overlay";
    // Now 4.5 s after the choice, by when the loading overlay has gone.
    s.run(3.5);
    ASSERT_TRUE(overlay.activeSelf());
    s.run(2);
    EXPECT_TRUE(overlay.activeSelf()) << "it waits for the player";
    c.press();
    s.frames(1);
    c.release();
    s.frames(1);
    EXPECT_FALSE(overlay.activeSelf());
    EXPECT_EQ(DrivingScene::getInt("driving_help_seen"), 1);

    // The scene is loaded again but the store is kept, so the flag saved above is all that holds
    // the card back.
    s.start();  // the next drive
    auto& again = s.e.scene().create("DrivingHelp");
    s.rcPanel->addComponent<DrivingHelp>().overlay = &again;
    s.ui->ModleSelctionBtn();
    // Longer than the 4.5 s within which the card came up the first time.
    s.run(5);
    EXPECT_FALSE(again.activeSelf());
  }
}

// A key or pedal held from the loading overlay on drives the vehicle as soon
// as driving starts: the card goes at once rather than hiding the road.
TEST(DrivingHelpTest, AKeyHeldSinceLoadingTakesTheCardAway) {
  HelpDrive drive;
  drive.s.run(1);
  // Goes down while the loading overlay still covers the screen and stays down, so there is no new
  // press for the card to notice once it appears.
  Input::setKey(Key::Up, true);
  drive.s.run(4);
  EXPECT_FALSE(drive.overlay->activeSelf());
  EXPECT_EQ(DrivingScene::getInt("driving_help_seen"), 1);
  Input::setKey(Key::Up, false);
}

// ---- the settings screen ---------------------------------------------------------

struct SettingsScreen {
  DrivingScene s;
  engine::SceneObject* from = nullptr;
  SettingsPanel* panel = nullptr;

  SettingsScreen() {
    s.start();
    from = &s.e.scene().create("PausePanel");
    auto& o = s.e.scene().create("SettingsPanel");
    panel = &o.addComponent<SettingsPanel>();
    panel->rows = SettingsPanel::standardRows();
    // The standard rows come without widgets; each needs a text and a focus mark before the panel
    // is opened.
    for (SettingsPanel::Row& r : panel->rows) {
      r.valueText = &s.e.scene().create("Value", &o).addComponent<engine::Text>();
      r.focusMark = &s.e.scene().create("Focus", &o);
    }
    o.setActive(false);
  }
  // Looks rows up by name, so the tests do not depend on their order. An unknown name fails the
  // test and returns 0, a usable index, so the remaining checks can still run.
  int row(const std::string& name) const {
    for (size_t i = 0; i < panel->rows.size(); ++i)
      if (panel->rows[i].name == name) return static_cast<int>(i);
    ADD_FAILURE() << "no row " << name;
    return 0;
  }
  const std::string& shown(const std::string& name) const {
    return panel->rows[static_cast<size_t>(row(name))].valueText->text;
  }
};

TEST(SettingsPanelTest, EachRowShowsItsValueAndItsButtonsChangeAndStoreIt) {
  SettingsScreen t;
  t.panel->open(t.from);
  t.s.frames(1);
  EXPECT_FALSE(t.from->activeSelf()) << "in place of the pause dialog";
  struct Case {
    const char* row;
    int step;
    const char* before;
    const char* after;
    const char* key;
    int stored;
  };
  // EFFECTS is already at the top, so a step up changes nothing but still stores 100. CAMERA goes
  // back from the first view and wraps to the last, 4. GRAPHICS goes from AUTO, which is -1, to
  // LOW, 0.
  for (const Case& c :
       {Case{"MASTER VOLUME", -1, "100%", "90%", "sound_master", 90},
        Case{"EFFECTS", 1, "100%", "100%", "sound_effects", 100},
        Case{"ENGINE", -1, "100%", "90%", "sound_engine", 90}, Case{"MUSIC", 1, "ON", "OFF", "music_on", 0},
        Case{"STEERING", 1, "BUTTONS", "WHEEL", "control_layout", 1},
        Case{"SENSITIVITY", 1, "100%", "110%", "steering_sensitivity", 110},
        Case{"CAMERA", -1, "CHASE", "ORBIT", "camera_view", 4},
        Case{"PARKING", 1, "ARCADE", "PRECISE", "parking_mode", 1},
        Case{"GRAPHICS", 1, "AUTO", "LOW", "graphics_quality", 0}}) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(t.shown(c.row), c.before);
    t.panel->change(t.row(c.row), c.step);
    EXPECT_EQ(t.shown(c.row), c.after);
    EXPECT_EQ(DrivingScene::getInt(c.key), c.stored);
  }
  t.panel->close();
  EXPECT_TRUE(t.from->activeSelf()) << "back to where it was opened from";
  EXPECT_FALSE(t.panel->object().activeSelf());
  // Leaves the store and the live values at their defaults for the tests that follow.
  engine::PreferenceStore::deleteAll();
  GameSettings::applyStored();
}

TEST(SettingsPanelTest, KeysChooseARowChangeItAndCloseTheScreen) {
  SettingsScreen t;
  t.panel->open(t.from);
  t.s.frames(1);
  tap(t.s, Key::Down);
  EXPECT_EQ(t.panel->choice(), 1);
  EXPECT_TRUE(t.panel->rows[1].focusMark->activeSelf());
  // Row 1 is the effects volume, and Left takes one step of 10 off its 100.
  tap(t.s, Key::Left);
  EXPECT_EQ(DrivingScene::getInt("sound_effects"), 90);
  tap(t.s, Key::Up);
  tap(t.s, Key::Up);  // wraps to BACK, after the last row
  // BACK has an index one past the last row and no entry in rows, so the choice must be checked
  // before it is used as an index.
  EXPECT_EQ(t.panel->choice(), static_cast<int>(t.panel->rows.size()));
  tap(t.s, Key::Enter);
  EXPECT_FALSE(t.panel->object().activeSelf());
  EXPECT_TRUE(t.from->activeSelf());

  // The same panel is opened a second time, so closing it must leave it fit for use again.
  t.panel->open(t.from);
  t.s.frames(1);
  tap(t.s, Key::Escape);
  EXPECT_FALSE(t.panel->object().activeSelf()) << "Escape closes it too";
  engine::PreferenceStore::deleteAll();
  GameSettings::applyStored();
}

}  // namespace
}  // namespace driving
