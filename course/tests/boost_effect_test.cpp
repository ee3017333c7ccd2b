// The boost effect switched on at the scene's start.
#include "course/boost_effect.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace course {
namespace {

// Both children start switched off, so the flame coming on and the smoke staying off shows that
// only the first child is touched.
TEST(NewoneTest, SwitchesOnTheFirstChildOfTheBoostObject) {
  engine::Engine e;
  engine::SceneObject& boost = e.scene().create("Boost");
  boost.tag = "booost";
  engine::SceneObject& flame = e.scene().create("Flame", &boost);
  engine::SceneObject& smoke = e.scene().create("Smoke", &boost);
  flame.setActive(false);
  smoke.setActive(false);
  auto& shower = e.scene().create("Effects").addComponent<newone>();
  e.frame(1.0 / 60);
  EXPECT_EQ(shower.Bostshashka, &boost);
  EXPECT_TRUE(flame.activeSelf());
  EXPECT_FALSE(smoke.activeSelf());
}

// The lookup goes by the exact tag: an object named "Boost" but tagged "boost" is not found, and
// its child stays off.
TEST(NewoneTest, WithoutABoostObjectOrChildNothingIsSwitchedOn) {
  engine::Engine e;
  engine::SceneObject& nearMiss = e.scene().create("Boost");
  nearMiss.tag = "boost";
  engine::SceneObject& child = e.scene().create("Flame", &nearMiss);
  child.setActive(false);
  engine::SceneObject& bare = e.scene().create("Bare");
  auto& shower = e.scene().create("Effects").addComponent<newone>();
  e.frame(1.0 / 60);
  EXPECT_EQ(shower.Bostshashka, nullptr);
  EXPECT_FALSE(child.activeSelf());

  bare.tag = "booost";  // found, but has nothing to show
  // The first component has already had its frame without a match, so a fresh one does the lookup
  // against the newly tagged object.
  auto& late = e.scene().create("Effects2").addComponent<newone>();
  e.frame(1.0 / 60);
  EXPECT_EQ(late.Bostshashka, &bare);
}

}  // namespace
}  // namespace course
