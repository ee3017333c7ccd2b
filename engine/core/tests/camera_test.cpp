#include "engine/core/camera.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/engine.h"

namespace {

using engine::Camera;
using engine::SceneObject;

// The main camera as the objects themselves tell it: the first active, enabled
// camera on the first active object tagged "MainCamera", scene then persistent scene.
Camera* searchObjects() {
  for (SceneObject* o : engine::Engine::current().findAllWithTag("MainCamera"))
    for (Camera* c : o->getComponents<Camera>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

// Each step changes what makes a camera the main one; after each, `main`
// must name the camera the search of the objects names.
TEST(CameraMain, FollowsEveryChangeOfTagActivationEnablingAndOrder) {
  engine::Engine e;
  engine::Scene& s = e.scene();
  SceneObject& first = s.create("First");  // earlier in the scene than `second`
  SceneObject& second = s.create("Second");
  SceneObject& kept = s.create("Kept");
  Camera& b = second.addComponent<Camera>();  // made before the camera of `first`
  Camera& a1 = first.addComponent<Camera>();
  Camera& a2 = first.addComponent<Camera>();
  Camera& k = kept.addComponent<Camera>();
  e.keepAcrossLoads(kept);

  struct Step {
    const char* what;
    std::function<void()> change;
    Camera* expected;
  };
  const Step steps[] = {
      {"no object tagged", [] {}, nullptr},
      {"second tagged", [&] { second.tag = "MainCamera"; }, &b},
      {"first tagged too: first in the scene wins", [&] { first.tag = "MainCamera"; }, &a1},
      {"first's first camera off: its second", [&] { a1.setEnabled(false); }, &a2},
      {"both of first's off", [&] { a2.setEnabled(false); }, &b},
      {"second switched off", [&] { second.setActive(false); }, nullptr},
      {"kept object tagged: the persistent scene's", [&] { kept.tag = "MainCamera"; }, &k},
      {"first's camera on again: the scene's before the persistent one", [&] { a2.setEnabled(true); }, &a2},
      {"first untagged", [&] { first.tag = "Untagged"; }, &k},
      {"second on again", [&] { second.setActive(true); }, &b},
      {"second destroyed", [&] { s.destroy(second); }, &k},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(Camera::main(), step.expected);
    EXPECT_EQ(Camera::main(), searchObjects());
    e.frame(1.0 / 60);  // the destroyed leave the scene
    EXPECT_EQ(Camera::main(), step.expected);
  }
}

TEST(CameraMain, ACameraOfAnotherEngineIsNotThisOnesMain) {
  auto other = std::make_unique<engine::Engine>();
  SceneObject& there = other->scene().create("There");
  there.tag = "MainCamera";
  there.addComponent<Camera>();
  engine::Engine e;  // the current engine from here on
  ASSERT_EQ(&engine::Engine::current(), &e);
  EXPECT_EQ(Camera::main(), nullptr);
  SceneObject& here = e.scene().create("Here");
  here.tag = "MainCamera";
  Camera& mine = here.addComponent<Camera>();
  EXPECT_EQ(Camera::main(), &mine);
}

}  // namespace
