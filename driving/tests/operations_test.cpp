// The driving scene's operations can be reached by name, as buttons, delayed
// calls and scenarios reach them.
#include <gtest/gtest.h>

#include "driving/driving_operations.h"
#include "driving_scene.h"
#include "engine/core/reflection.h"
#include "progress/scene_flags.h"

namespace driving {
namespace {

using test_support::DrivingScene;

TEST(DrivingOperationsTest, EveryButtonOperationAndSequenceIsRegistered) {
  // Needed here because no DrivingScene is built, whose constructor would otherwise register the
  // operations.
  registerDrivingOperations();
  for (const char* op :
       {"LevelSelection", "btnAnimoff",       "ShowCarCpanel",     "HideCarCpanel",    "OnPause",
        "OnResume",       "OnRestart",        "OnCompleteRestart", "OnHome",           "OnNext",
        "cameraReverse",  "CarCheck",         "NextModleBtn",      "PreviousModleBtn", "buyCars",
        "textoff",        "ModleSelctionBtn", "NextCar",           "PreviousCar",      "Loadinghidee"}) {
    // The assertion ends the test at the first missing name, before the null result could be read
    // on the next line.
    const engine::Operation* found = engine::Reflection::find("PlayUI", op);
    ASSERT_NE(found, nullptr) << op;
    EXPECT_FALSE(found->isStatic) << op;
  }
}

TEST(DrivingOperationsTest, OperationsCalledByNameActOnTheController) {
  DrivingScene s;
  s.start();
  engine::Reflection::find("PlayUI", "ModleSelctionBtn")->call(s.ui, {});
  EXPECT_TRUE(s.loading->activeSelf());
  // The model number is read only after a frame has run, which gives the started sequence its
  // turn.
  engine::Reflection::find("PlayUI", "NextCar")->call(s.ui, {});  // a sequence, started
  s.frames(1);
  EXPECT_EQ(s.ui->ModleNum, 1);

  const engine::Operation* flag = engine::Reflection::find("PlayUI", "setIsnextClick");
  ASSERT_NE(flag, nullptr);
  EXPECT_TRUE(flag->isStatic);
  // A static operation needs no controller, so null is passed for the object. The argument 1
  // arrives as true and 0 as false; ending on 0 also leaves the process-wide flag cleared for
  // later tests.
  flag->call(nullptr, 1);
  EXPECT_TRUE(progress::SceneFlags::isnextClick);
  flag->call(nullptr, 0);
  EXPECT_FALSE(progress::SceneFlags::isnextClick);
}

}  // namespace
}  // namespace driving
