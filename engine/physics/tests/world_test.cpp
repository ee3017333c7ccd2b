// The world as a whole: rays, colliders finding their body, scene loads.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

TEST(WorldTest, RaycastSkipsTriggersAndNamesTheColliderHit) {
  Engine e;
  SceneObject& slab = e.scene().create("Slab");
  slab.transform.setPosition({0, 5, 0});
  auto& slabBox = slab.addComponent<BoxCollider>();
  slabBox.size = {20, 1, 20};
  slabBox.isTrigger = true;
  SceneObject& floor = e.scene().create("Floor");
  floor.transform.setPosition({0, -3, 0});
  floor.addComponent<BoxCollider>().size = {20, 1, 20};
  SceneObject& cart = e.scene().create("Cart");
  cart.addComponent<Rigidbody>().setUseGravity(false);
  SceneObject& left = e.scene().create("Left", &cart);
  left.transform.setLocalPosition({-1, 0, 0});
  auto& leftBox = left.addComponent<BoxCollider>();
  SceneObject& right = e.scene().create("Right", &cart);
  right.transform.setLocalPosition({1, 0, 0});
  auto& rightBox = right.addComponent<BoxCollider>();
  e.frame(0.02);

  struct Case {
    const char* name;
    Vec3 origin;
    float reach;
    Collider* expected;  // null: no hit
    float distance;
  };
  const Case cases[] = {
      {"right child of the body", {1, 10, 0}, 50, &rightBox, 9.5f},
      {"left child of the body", {-1, 10, 0}, 50, &leftBox, 9.5f},
      {"static floor beside it", {5, 10, 0}, 50, floor.getComponent<Collider>(), 12.5f},
      {"only the trigger within reach", {1, 10, 0}, 6, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = PhysicsWorld::get().raycast(c.origin, {0, -1, 0}, c.reach);
    if (!c.expected) {
      EXPECT_FALSE(hit);
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-4f);
  }
}

TEST(WorldTest, CollidersJoinTheirBodyWhateverTheAttachOrder) {
  Engine e;
  e.registerScene("Yard", [](Scene& s) {
    SceneObject& cart = s.create("Cart");
    cart.transform.setPosition({0, 10, 0});
    cart.addComponent<BoxCollider>();  // before its body
    SceneObject& roof = s.create("Roof", &cart);
    roof.transform.setLocalPosition({0, 1, 0});
    roof.addComponent<SphereCollider>();
    cart.addComponent<Rigidbody>();
  });
  ASSERT_TRUE(e.loadSceneNow("Yard"));
  SceneObject& cart = *e.scene().find("Cart");
  SceneObject& roof = *e.scene().find("Roof");
  auto& body = *cart.getComponent<Rigidbody>();
  btRigidBody* native = body.native();
  ASSERT_NE(native, nullptr) << "the Bullet body exists once the scene is live";
  e.runFor(0.5, 0.02);
  EXPECT_EQ(cart.getComponent<Collider>()->attachedRigidbody(), &body);
  EXPECT_EQ(roof.getComponent<Collider>()->attachedRigidbody(), &body);
  EXPECT_LT(cart.transform.position().y, 9.0f);
  EXPECT_NEAR(roof.transform.position().y - cart.transform.position().y, 1, 1e-4f) << "the roof rides along";

  // A collider added to a live body reshapes it without replacing the Bullet body.
  SceneObject& bumper = e.scene().create("Bumper", &cart);
  bumper.transform.setLocalPosition({3, 0, 0});
  auto& bumperBox = bumper.addComponent<BoxCollider>();
  native->setActivationState(DISABLE_DEACTIVATION);  // as the vehicle package keeps its chassis
  e.frame(0.02);
  EXPECT_EQ(body.native(), native);
  EXPECT_EQ(native->getActivationState(), DISABLE_DEACTIVATION);
  EXPECT_EQ(bumperBox.attachedRigidbody(), &body);
  const Vec3 p = bumper.transform.position();
  auto hit = PhysicsWorld::get().raycast(p + Vec3{0, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &bumperBox);

  // A static collider put under the body joins it, and leaves it when taken off.
  SceneObject& crate = e.scene().create("Crate");
  crate.transform.setPosition({30, 0, 0});
  auto& crateBox = crate.addComponent<BoxCollider>();
  e.frame(0.02);
  ASSERT_EQ(crateBox.attachedRigidbody(), nullptr);
  crate.transform.setParent(&cart.transform);
  e.frame(0.02);
  EXPECT_EQ(crateBox.attachedRigidbody(), &body);
  crate.transform.setParent(nullptr);
  e.frame(0.02);
  EXPECT_EQ(crateBox.attachedRigidbody(), nullptr);
  EXPECT_EQ(body.native(), native);
}

TEST(WorldTest, SceneLoadRemovesItsObjectsAndKeepsTheOnesKeptAcrossLoads) {
  Engine e;
  e.registerScene("A", [](Scene& s) {
    s.create("Ground").addComponent<BoxCollider>().size = {10, 1, 10};
    SceneObject& crate = s.create("Crate");
    crate.transform.setPosition({0, 5, 0});
    crate.addComponent<BoxCollider>();
    crate.addComponent<Rigidbody>();
    SceneObject& keeper = s.create("Keeper");
    keeper.transform.setPosition({20, 5, 0});
    keeper.addComponent<SphereCollider>().isTrigger = true;
    keeper.addComponent<Rigidbody>();
  });
  e.registerScene("B", [](Scene&) {});
  ASSERT_TRUE(e.loadSceneNow("A"));
  SceneObject& keeper = *e.scene().find("Keeper");
  e.keepAcrossLoads(keeper);
  e.runFor(0.2, 0.02);
  btDiscreteDynamicsWorld* world = PhysicsWorld::get().native();
  EXPECT_EQ(world->getNumCollisionObjects(), 4);  // ground, crate, keeper's body and its trigger

  ASSERT_TRUE(e.loadSceneNow("B"));
  EXPECT_EQ(world->getNumCollisionObjects(), 2);
  const float y = keeper.transform.position().y;
  e.runFor(0.2, 0.02);
  EXPECT_LT(keeper.transform.position().y, y) << "the kept body still falls";
}

}  // namespace
}  // namespace engine
