// The on-screen driving controls on their own: the steering wheel, the held
// axis buttons and the Escape key.
#include "driving/driving_controls.h"

#include <gtest/gtest.h>

#include "driving_scene.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace driving {
namespace {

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
    for (const char* axis : {"Steer", "Throttle"}) engine::Input::setVirtualAxis(axis, 0);
  }
  engine::SceneObject& button(const char* name, engine::Vec2 position) {
    auto& o = e.scene().create(name, canvas);
    o.addComponent<engine::RectTransform>().place({0, 0}, position, {220, 220});
    o.addComponent<engine::Button>();
    return o;
  }
};

TEST(DrivingControlsTest, HoldingTheWheelRightOfItsCentreSteersRightAndLettingGoCentres) {
  ControlOnCanvas c;
  engine::SceneObject& wheel = c.button("SteeringWheel", {160, 130});
  wheel.addComponent<SteeringWheel>();
  const engine::Rect r = engine::screenRect(wheel, kScreen);
  auto* button = wheel.getComponent<engine::Button>();

  button->pressed = true;
  engine::Input::setMouse(r.center().x + r.width / 4, r.center().y, true);
  c.e.frame(kFrame);
  EXPECT_NEAR(engine::Input::virtualAxis("Steer"), 0.5f, 1e-3f);
  engine::Input::setMouse(r.center().x - r.width, r.center().y, true);
  c.e.frame(kFrame);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis("Steer"), -1.0f) << "full lock past the rim";
  button->pressed = false;
  c.e.frame(kFrame);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis("Steer"), 0.0f);
}

TEST(DrivingControlsTest, HeldButtonsOfOneAxisAddUpAndGiveTheirShareBackWhenSwitchedOff) {
  ControlOnCanvas c;
  engine::SceneObject& left = c.button("SteerLeftbtn", {90, 90});
  left.addComponent<HoldAxisButton>().axis = "Steer";
  left.getComponent<HoldAxisButton>()->value = -1;
  engine::SceneObject& right = c.button("SteerRightbtn", {330, 90});
  right.addComponent<HoldAxisButton>().axis = "Steer";
  engine::Input::setVirtualAxis("Steer", 0.25f);  // a wheel or a key may add to the same axis

  left.getComponent<engine::Button>()->pressed = true;
  c.e.frame(kFrame);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis("Steer"), -0.75f);
  right.getComponent<engine::Button>()->pressed = true;
  c.e.frame(kFrame);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis("Steer"), 0.25f);
  // Switched off while held (the panel closes): its share goes, the other stays.
  left.setActive(false);
  c.e.frame(kFrame);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis("Steer"), 1.25f);
  right.getComponent<engine::Button>()->pressed = false;
  c.e.frame(kFrame);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis("Steer"), 0.25f);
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

}  // namespace
}  // namespace driving
