// The on-screen driving controls on their own: the steering wheel, the held
// axis buttons and the Escape key.
#include "driving/driving_controls.h"

#include <gtest/gtest.h>

#include <cmath>

#include "driving_scene.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "vehicle/control_axes.h"
#include "vehicle/player_controls.h"

namespace driving {
namespace {

namespace axes = vehicle::axes;

constexpr double kFrame = 1.0 / 60;
const engine::Vec2 kScreen{1280, 720};

// A canvas with one button on it, as the vehicle-control panel places them.
struct ControlOnCanvas {
  engine::Engine e;
  engine::SceneObject* canvas = nullptr;

  ControlOnCanvas() {
    canvas = &e.scene().create("Canvas");
    canvas->addComponent<engine::Canvas>();
    canvas->addComponent<engine::RectTransform>().stretch();
  }
  ~ControlOnCanvas() {
    engine::Input::setMouse(0, 0, false);
    for (const char* axis : {axes::kSteer, axes::kSteerDirect, axes::kThrottle})
      engine::Input::setVirtualAxis(axis, 0);
  }
  engine::SceneObject& button(const char* name, engine::Vec2 position) {
    auto& o = e.scene().create(name, canvas);
    o.addComponent<engine::RectTransform>().place({0, 0}, position, {220, 220});
    o.addComponent<engine::Button>();
    return o;
  }
};

// Grabbing the wheel and turning it round its centre steers; it stops at full
// lock, and let go it springs back to the centre over a moment, not at once.
TEST(DrivingControlsTest, TheWheelTurnsWithTheFingerAndSpringsBackWhenLetGo) {
  ControlOnCanvas c;
  engine::SceneObject& wheel = c.button("SteeringWheel", {160, 130});
  auto& steering = wheel.addComponent<SteeringWheel>();
  auto& rim = c.e.scene().create("RimMark", &wheel);
  rim.addComponent<engine::RectTransform>();
  steering.rimMark = &rim;
  const engine::Rect r = engine::screenRect(wheel, kScreen);
  const engine::Vec2 centre = r.center();
  auto* button = wheel.getComponent<engine::Button>();
  const float lock = steering.maxTurn;

  // Grab at twelve o'clock, then move round to three o'clock: a quarter turn clockwise.
  // Held as the UI input holds it: pressed, with the place of the finger or pointer.
  button->pressed = true;
  button->pointer = {centre.x, centre.y - 80};
  c.e.frame(kFrame);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis(axes::kSteerDirect), 0.0f) << "grabbing alone does not turn it";
  button->pointer = {centre.x + 80, centre.y};
  c.e.frame(kFrame);
  EXPECT_NEAR(steering.turn(), 90, 1e-3f);
  EXPECT_NEAR(engine::Input::virtualAxis(axes::kSteerDirect), 90 / lock, 1e-4f);
  const engine::Quat turned = wheel.transform.localRotation(), want = engine::Quat::euler(0, 0, -90);
  EXPECT_GT(std::fabs(turned.x * want.x + turned.y * want.y + turned.z * want.z + turned.w * want.w), 0.9999f)
      << "the picture turns with it";
  const engine::Vec2 mark = rim.getComponent<engine::RectTransform>()->anchoredPosition;
  EXPECT_NEAR(mark.x, steering.rimRadius, 1e-3f) << "the rim mark at three o'clock";
  EXPECT_NEAR(mark.y, 0, 1e-3f);
  // On round past six o'clock and further: it stops at full lock.
  for (engine::Vec2 p : {engine::Vec2{centre.x, centre.y + 80}, engine::Vec2{centre.x - 80, centre.y}}) {
    button->pointer = p;
    c.e.frame(kFrame);
  }
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis(axes::kSteerDirect), 1.0f);

  button->pressed = false;
  engine::Input::setMouse(0, 0, false);
  c.e.frame(kFrame);
  const float afterOneFrame = engine::Input::virtualAxis(axes::kSteerDirect);
  EXPECT_GT(afterOneFrame, 0.5f) << "springs back, not a jump";
  EXPECT_LT(afterOneFrame, 1.0f);
  c.e.runFor(lock / steering.returnRate + 0.05, kFrame);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis(axes::kSteerDirect), 0.0f);
  EXPECT_FLOAT_EQ(steering.turn(), 0.0f);
}

TEST(DrivingControlsTest, AHigherSensitivityReachesFullLockWithLessOfATurn) {
  ControlOnCanvas c;
  engine::SceneObject& wheel = c.button("SteeringWheel", {160, 130});
  auto& steering = wheel.addComponent<SteeringWheel>();
  const engine::Vec2 centre = engine::screenRect(wheel, kScreen).center();
  vehicle::PlayerControlSettings::steeringRate = 1.5f;
  auto* button = wheel.getComponent<engine::Button>();
  button->pressed = true;
  button->pointer = {centre.x, centre.y - 80};
  c.e.frame(kFrame);
  button->pointer = {centre.x + 80, centre.y};
  c.e.frame(kFrame);
  vehicle::PlayerControlSettings::steeringRate = 1;
  EXPECT_NEAR(engine::Input::virtualAxis(axes::kSteerDirect), 90 / (steering.maxTurn / 1.5f), 1e-4f);
}

TEST(DrivingControlsTest, HeldButtonsOfOneAxisAddUpAndGiveTheirShareBackWhenSwitchedOff) {
  ControlOnCanvas c;
  engine::SceneObject& left = c.button("SteerLeftbtn", {90, 90});
  left.addComponent<HoldAxisButton>().axis = axes::kSteer;
  left.getComponent<HoldAxisButton>()->value = -1;
  engine::SceneObject& right = c.button("SteerRightbtn", {330, 90});
  right.addComponent<HoldAxisButton>().axis = axes::kSteer;
  engine::Input::setVirtualAxis(axes::kSteer, 0.25f);  // a scenario step may add to the same axis

  left.getComponent<engine::Button>()->pressed = true;
  c.e.frame(kFrame);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis(axes::kSteer), -0.75f);
  right.getComponent<engine::Button>()->pressed = true;
  c.e.frame(kFrame);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis(axes::kSteer), 0.25f);
  // Switched off while held (the panel closes): its share goes, the other stays.
  left.setActive(false);
  c.e.frame(kFrame);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis(axes::kSteer), 1.25f);
  right.getComponent<engine::Button>()->pressed = false;
  c.e.frame(kFrame);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis(axes::kSteer), 0.25f);
}

TEST(DrivingControlsTest, EscapePausesWhileDrivingAndResumesFromThePauseDialog) {
  test_support::DrivingScene s;
  s.start();
  s.ui->ModleSelctionBtn();
  s.frames(1);
  s.e.scene().create("Keys").addComponent<PauseKey>();

  engine::Input::setKey(engine::Key::Escape, true);
  s.frames(1);
  engine::Input::setKey(engine::Key::Escape, false);
  ASSERT_TRUE(s.pausePanel->activeSelf());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0001f);
  s.frames(1);
  engine::Input::setKey(engine::Key::Escape, true);
  s.frames(1);
  engine::Input::setKey(engine::Key::Escape, false);  // input is process-wide: leave nothing held
  EXPECT_FALSE(s.pausePanel->activeSelf());
  EXPECT_TRUE(s.rcPanel->activeSelf());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

// The page hidden or the phone turned upright: a drive pauses as its pause
// button does and stays paused; in the showroom nothing changes.
TEST(DrivingControlsTest, GoingOutOfSightPausesADrive) {
  test_support::DrivingScene s;  // registers the operations, as the game does
  s.start();
  s.frames(1);
  engine::Application::sendToBackground();
  EXPECT_FALSE(s.pausePanel->activeSelf()) << "in the showroom";
  s.ui->ModleSelctionBtn();
  s.frames(1);
  engine::Application::sendToBackground();
  ASSERT_TRUE(s.pausePanel->activeSelf());
  EXPECT_FALSE(s.rcPanel->activeSelf());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0001f);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.0f);
  s.frames(10);
  engine::Application::sendToBackground();  // again while paused: still paused
  EXPECT_TRUE(s.pausePanel->activeSelf());
}

}  // namespace
}  // namespace driving
