// The driving controls as the driving scene wires them: the vehicle-control
// panel's choice of steering buttons or a wheel, and every control held
// through the pointer or the keyboard reaching the driven vehicle.
#include "driving/driving_controls.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>

#include "engine/base/files.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/render/graphics_quality.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "scenes/scenes.h"
#include "vehicle/vehicle_controller.h"

namespace {

namespace fs = std::filesystem;

class DrivingControls : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("controls-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    engine::PreferenceStore::open((dir_ / "prefs.sqlite").string());
    engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
    scenes::registerOperations();
    scenes::registerScenes(e);
    ASSERT_TRUE(e.loadSceneNow("GamePlay"));
    e.frame(1.0 / 60);
    engine::findButton(e, "Selectbtn")->click();
    e.frame(1.0 / 60);
  }
  void TearDown() override {
    engine::PreferenceStore::close();
    fs::remove_all(dir_);
  }
  engine::SceneObject* activeObject(const char* name) { return e.find(name); }

  engine::Engine e;
  fs::path dir_;
};

TEST_F(DrivingControls, ButtonsByDefaultAndTheWheelWhenChosen) {
  EXPECT_NE(activeObject("SteerLeftbtn"), nullptr);
  EXPECT_EQ(activeObject("SteeringWheel"), nullptr);
  engine::findButton(e, "CarcPanellbtn")->click();
  engine::findButton(e, "WheelLayoutbtn")->click();
  EXPECT_EQ(activeObject("SteerLeftbtn"), nullptr);
  EXPECT_EQ(activeObject("SteerRightbtn"), nullptr);
  ASSERT_NE(activeObject("SteeringWheel"), nullptr);
  EXPECT_EQ(engine::PreferenceStore::getInt("control_layout"), 1) << "stored";
  // A restart keeps the choice.
  ASSERT_TRUE(e.loadSceneNow("GamePlay"));
  e.frame(1.0 / 60);
  engine::findButton(e, "Selectbtn")->click();
  e.frame(1.0 / 60);
  EXPECT_NE(activeObject("SteeringWheel"), nullptr);
  EXPECT_EQ(activeObject("SteerLeftbtn"), nullptr);
  engine::findButton(e, "CarcPanellbtn")->click();
  engine::findButton(e, "ButtonsLayoutbtn")->click();
  EXPECT_NE(activeObject("SteerLeftbtn"), nullptr);
  EXPECT_EQ(activeObject("SteeringWheel"), nullptr);
}

// What the driven vehicle is asked to do while one control is held, through
// the same paths as in the window: the pointer held on an on-screen button
// (picked by the widget input, as a mouse press is), or a key held down.
struct HeldControl {
  const char* what;
  // When this is set, `key` is not read, and the rows put Key::Count there as a filler.
  const char* button;  // on-screen button held with the pointer; else `key`
  engine::Key key;
  // Expected input while held, from -1 to 1: braking is throttle -1, and steering left is -1.
  float throttle, steer;
  bool handbrake;
};
// GoogleTest calls this to show the case by its label in failure messages.
void PrintTo(const HeldControl& c, std::ostream* os) { *os << c.what; }

class HeldControls : public DrivingControls, public ::testing::WithParamInterface<HeldControl> {};

TEST_P(HeldControls, DriveTheVehicleUntilLetGo) {
  const HeldControl& c = GetParam();
  e.addSystem<engine::UiInput>(e);
  e.runFor(4.1);  // the loading overlay covers the controls for four seconds
  engine::SceneObject* driven = e.findWithTag("Player");
  ASSERT_NE(driven, nullptr);
  auto* controller = driven->getComponent<vehicle::VehicleController>();
  ASSERT_NE(controller, nullptr);

  auto hold = [&](bool down) {
    if (c.button) {
      engine::SceneObject* b = activeObject(c.button);
      ASSERT_NE(b, nullptr) << c.button;
      const engine::Vec2 at = engine::screenRect(*b, {1280, 720}).center();
      engine::Input::setMouse(at.x, at.y, down);
    } else {
      engine::Input::setKey(c.key, down);
    }
  };
  // Steering eases in and back to centre within a second at walking pace.
  hold(true);
  e.runFor(1);
  EXPECT_FLOAT_EQ(controller->input().throttle, c.throttle);
  EXPECT_FLOAT_EQ(controller->input().steer, c.steer);
  EXPECT_EQ(controller->input().handbrake, c.handbrake);

  hold(false);
  e.runFor(1);
  EXPECT_FLOAT_EQ(controller->input().throttle, 0);
  EXPECT_FLOAT_EQ(controller->input().steer, 0);
  EXPECT_FALSE(controller->input().handbrake);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, HeldControls,
    ::testing::Values(HeldControl{"GO button", "Throttlebtn", engine::Key::Count, 1, 0, false},
                      HeldControl{"BRAKE button", "Brakebtn", engine::Key::Count, -1, 0, false},
                      HeldControl{"left button", "SteerLeftbtn", engine::Key::Count, 0, -1, false},
                      HeldControl{"right button", "SteerRightbtn", engine::Key::Count, 0, 1, false},
                      HeldControl{"handbrake button", "Handbrakebtn", engine::Key::Count, 0, 0, true},
                      HeldControl{"W key", nullptr, engine::Key::W, 1, 0, false},
                      HeldControl{"down arrow", nullptr, engine::Key::Down, -1, 0, false},
                      HeldControl{"A key", nullptr, engine::Key::A, 0, -1, false},
                      HeldControl{"space", nullptr, engine::Key::Space, 0, 0, true}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "GO button" becomes
      // "GO_button". The labels must still differ after this replacement, because names have to be
      // unique.
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
