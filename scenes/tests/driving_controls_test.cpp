// The vehicle-control panel's choice of on-screen steering: buttons or a wheel.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/files.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_input.h"
#include "scenes/driving_controls.h"
#include "scenes/scenes.h"

namespace {

namespace fs = std::filesystem;

class DrivingControls : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("controls-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    engine::PreferenceStore::open((dir_ / "prefs.sqlite").string());
    engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
    scenes::ControlLayout::chosen = scenes::ControlLayout::Layout::Buttons;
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

TEST_F(DrivingControls, HoldingTheWheelRightOfItsCentreSteersRightAndLettingGoCentres) {
  scenes::ControlLayout::chosen = scenes::ControlLayout::Layout::Wheel;
  engine::SceneObject* rc = activeObject("RcPanel");
  ASSERT_NE(rc, nullptr);
  rc->getComponent<scenes::ControlLayout>()->apply();
  engine::SceneObject* wheel = activeObject("SteeringWheel");
  ASSERT_NE(wheel, nullptr);
  const engine::Rect r = engine::screenRect(*wheel, {1280, 720});
  auto* button = wheel->getComponent<engine::Button>();
  button->pressed = true;
  engine::Input::setMouse(r.center().x + r.width / 4, r.center().y, true);
  e.frame(1.0 / 60);
  EXPECT_NEAR(engine::Input::virtualAxis("Steer"), 0.5f, 1e-3f);
  engine::Input::setMouse(r.center().x - r.width, r.center().y, true);
  e.frame(1.0 / 60);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis("Steer"), -1.0f);
  button->pressed = false;
  e.frame(1.0 / 60);
  EXPECT_FLOAT_EQ(engine::Input::virtualAxis("Steer"), 0.0f);
}

TEST_F(DrivingControls, EscapePausesWhileDrivingAndResumesFromThePauseDialog) {
  engine::Input::setKey(engine::Key::Escape, true);
  e.frame(1.0 / 60);
  engine::Input::setKey(engine::Key::Escape, false);
  ASSERT_NE(activeObject("PausePanel"), nullptr);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0001f);
  e.frame(1.0 / 60);
  engine::Input::setKey(engine::Key::Escape, true);
  e.frame(1.0 / 60);
  EXPECT_EQ(activeObject("PausePanel"), nullptr);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
