// Traffic cones: a cone standing still counts nothing; one knocked by a heavy
// body counts one cone touch, once, while the clock runs.
#include "course/traffic_cone.h"

#include <gtest/gtest.h>

#include "course/level_score.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace course {
namespace {

using engine::Vec3;

struct ConeScene {
  engine::Engine e;
  LevelScore* score = nullptr;
  TrafficCone* cone = nullptr;
  engine::Rigidbody* ram = nullptr;

  ConeScene() {
    engine::Scene& s = e.scene();
    auto& ground = s.create("Ground");
    ground.transform.setPosition({0, -1, 0});
    ground.addComponent<engine::BoxCollider>().size = {100, 2, 100};
    score = &s.create("Score").addComponent<LevelScore>();
    score->startClock();

    auto& c = s.create("Cone");
    c.transform.setPosition({0, TrafficCone::kHeight / 2, 0});
    TrafficCone::addBody(c);
    cone = &c.addComponent<TrafficCone>();
    cone->score = score;

    // A truck's body just short of the cone, riding clear of the ground as on its
    // wheels (no gravity), at rest until pushed.
    auto& block = s.create("Block");
    block.transform.setPosition({0, 0.35f + 0.75f, -3.6f});
    block.addComponent<engine::BoxCollider>().size = {2.3f, 1.5f, 6};
    ram = &block.addComponent<engine::Rigidbody>();
    ram->setMass(8000);
    ram->setUseGravity(false);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) e.frame(0.02);
  }
};

TEST(TrafficConeTest, StandingConeCountsNothing) {
  ConeScene scene;
  scene.steps(150);
  EXPECT_FALSE(scene.cone->touched());
  EXPECT_LT(scene.cone->tilt(), 1.0f);
  EXPECT_EQ(scene.score->coneTouches(), 0);
}

TEST(TrafficConeTest, KnockedConeCountsOnce) {
  ConeScene scene;
  scene.steps(10);
  scene.ram->setVelocity({0, 0, 4});  // 14 km/h into the cone
  scene.steps(150);
  EXPECT_TRUE(scene.cone->touched());
  EXPECT_GT(scene.cone->tilt(), 60.0f) << "it falls over, not pushed along upright";
  EXPECT_EQ(scene.score->coneTouches(), 1);
}

}  // namespace
}  // namespace course
