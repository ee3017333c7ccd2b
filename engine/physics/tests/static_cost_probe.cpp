// physics-step-probe BOXES: steps a small world with BOXES extra static boxes
// far from the moving bodies, for static_cost_test.cpp to count the
// instructions of the physics steps under callgrind.
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

// The counted part: the steps once everything is in the world. Kept out of line
// because the static-cost test counts its instructions by this function's name
// (callgrind --toggle-collect); inlined, there would be nothing to count.
[[gnu::noinline]] void stepRun(engine::PhysicsWorld& world, engine::SceneObject& lift) {
  for (int i = 0; i < 100; ++i) {
    lift.transform.setPosition({5, 1 + 0.02f * static_cast<float>(i), 0});
    world.fixedStep(0.02f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace engine;
  const int boxes = argc > 1 ? std::atoi(argv[1]) : 0;
  Engine e;
  Scene& s = e.scene();
  s.create("Floor").addComponent<BoxCollider>().size = {40, 1, 40};
  // What moves near the floor: a falling crate, a kinematic platform moving
  // each step and a static trigger volume it passes through.
  SceneObject& crate = s.create("Crate");
  crate.transform.setPosition({0, 3, 0});
  crate.addComponent<Rigidbody>();
  crate.addComponent<BoxCollider>();
  SceneObject& lift = s.create("Lift");
  lift.transform.setPosition({5, 1, 0});
  lift.addComponent<Rigidbody>().setKinematic(true);
  lift.addComponent<BoxCollider>();
  SceneObject& gate = s.create("Gate");
  gate.transform.setPosition({5, 3, 0});
  gate.addComponent<BoxCollider>().isTrigger = true;
  for (int i = 0; i < boxes; ++i) {
    SceneObject& wall = s.create("Wall");
    wall.transform.setPosition(
        {1000.0f + 3.0f * static_cast<float>(i % 50), 0, 3.0f * static_cast<float>(i / 50)});
    wall.addComponent<BoxCollider>().size = {2, 2, 0.5f};
  }
  e.frame(0.02);  // everything joins the world
  // Bullet's broadphase moves what stood still for two steps to its tree of
  // fixed objects; counting starts after that.
  for (int i = 0; i < 400; ++i) PhysicsWorld::of(e).fixedStep(0.02f);
  stepRun(PhysicsWorld::of(e), lift);
  return 0;
}
