// The world as a whole: rays, colliders finding their body, scene loads.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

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

// Bullet refreshes the bounds of active objects only, so moves of anything
// else must reach the broadphase on their own: a static piece moved after the
// world has run a while, and a collider moved on a body that fell asleep.
TEST(WorldTest, RaysFindCollidersMovedWhileStaticOrAsleep) {
  Engine e;
  SceneObject& floor = e.scene().create("Floor");
  floor.transform.setPosition({0, -0.5f, 0});
  floor.addComponent<BoxCollider>().size = {40, 1, 40};
  SceneObject& post = e.scene().create("Post");
  post.transform.setPosition({-10, 1, 0});
  auto& postBox = post.addComponent<BoxCollider>();
  SceneObject& crate = e.scene().create("Crate");
  crate.transform.setPosition({5, 0.5f, 0});
  crate.addComponent<BoxCollider>();
  auto& crateBody = crate.addComponent<Rigidbody>();
  SceneObject& lid = e.scene().create("Lid", &crate);
  lid.transform.setLocalPosition({0, 1, 0});
  auto& lidBox = lid.addComponent<BoxCollider>();
  e.runFor(4, 0.02);  // long enough for the crate to fall asleep
  ASSERT_FALSE(crateBody.native()->isActive());

  post.transform.setPosition({-10, 1, 12});
  lid.transform.setLocalPosition({0, 1, 6});
  e.frame(0.02);
  ASSERT_FALSE(crateBody.native()->isActive()) << "moving a collider on it does not wake the body";

  struct Case {
    const char* name;
    Vec3 origin;
    Collider* expected;
  };
  const Case cases[] = {
      {"static post where it went", {-10, 10, 12}, &postBox},
      {"static post where it was", {-10, 10, 0}, floor.getComponent<Collider>()},
      {"lid where it went", {5, 10, 6}, &lidBox},
      {"lid where it was", {5, 10, 0}, crate.getComponent<Collider>()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = PhysicsWorld::get().raycast(c.origin, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, c.expected);
  }
}

// A collider that cannot join its new owner leaves the world while the poses
// are mirrored; the collider after it, moved in the same frame, still follows.
TEST(WorldTest, ColliderLeftOutOnReparentingDoesNotHideTheNextOnesMove) {
  Engine e;
  SceneObject& ramp = e.scene().create("Ramp");
  auto& mesh = ramp.addComponent<MeshCollider>();
  mesh.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  mesh.indices = {0, 2, 1, 0, 3, 2};
  SceneObject& post = e.scene().create("Post");
  auto& postBox = post.addComponent<BoxCollider>();
  SceneObject& cart = e.scene().create("Cart");
  cart.transform.setPosition({0, 50, 0});
  cart.addComponent<BoxCollider>();
  cart.addComponent<Rigidbody>().setUseGravity(false);
  e.frame(0.02);

  ramp.transform.setParent(&cart.transform);  // a mesh cannot ride a dynamic body
  post.transform.setPosition({20, 0, 0});
  auto hit = PhysicsWorld::get().raycast({20, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &postBox);
  EXPECT_FALSE(PhysicsWorld::get().raycast({0, 10, 0}, {0, -1, 0}, 20)) << "nothing is left where both were";
}

// A dynamic body's write-back moves it every step. Whatever else changed
// since, in the same step, still reaches the colliders on it: a move on the
// body, a scale anywhere above them, a new parent above the body.
TEST(WorldTest, CollidersOnAMovingBodyFollowChangesMadeAlongsideItsMove) {
  struct Case {
    const char* name;
    void (*change)(SceneObject& rig, SceneObject& cart, SceneObject& arm, SceneObject& lift);
  };
  const Case cases[] = {
      {"arm moved on the body",
       [](SceneObject&, SceneObject&, SceneObject& arm, SceneObject&) {
         arm.transform.setLocalPosition({-3, 0, 1});
       }},
      {"arm scaled",
       [](SceneObject&, SceneObject&, SceneObject& arm, SceneObject&) {
         arm.transform.setLocalScale({3, 3, 3});
       }},
      {"body scaled",
       [](SceneObject&, SceneObject& cart, SceneObject&, SceneObject&) {
         cart.transform.setLocalScale({2, 2, 2});
       }},
      {"parent of the body scaled",
       [](SceneObject& rig, SceneObject&, SceneObject&, SceneObject&) {
         rig.transform.setLocalScale({2, 2, 2});
       }},
      {"body moved under a scaled parent",
       [](SceneObject&, SceneObject& cart, SceneObject&, SceneObject& lift) {
         cart.transform.setParent(&lift.transform);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    SceneObject& rig = e.scene().create("Rig");
    SceneObject& lift = e.scene().create("Lift");
    lift.transform.setLocalScale({2, 2, 2});
    SceneObject& cart = e.scene().create("Cart", &rig);
    cart.transform.setPosition({0, 20, 0});
    auto& body = cart.addComponent<Rigidbody>();
    body.setUseGravity(false);
    SceneObject& arm = e.scene().create("Arm", &cart);
    arm.transform.setLocalPosition({2, 0, 0});
    auto& armBox = arm.addComponent<BoxCollider>();
    e.frame(0.02);
    e.frame(0.02);  // the arm is mirrored; the last step's write-back moved the body
    body.setAngularVelocity({0, 0.5f, 0});
    e.frame(0.02);

    c.change(rig, cart, arm, lift);
    e.frame(0.02);
    // Where the transforms now put the arm's box: rays just inside its edges hit its top.
    const Vec3 at = arm.transform.position();
    const Vec3 half = arm.transform.lossyScale() * 0.5f;
    const Vec3 right = arm.transform.right() * (half.x * 0.9f);
    const Vec3 ahead = arm.transform.forward() * (half.z * 0.9f);
    for (Vec3 probe : {at, at + right + ahead, at - right - ahead}) {
      auto hit = PhysicsWorld::get().raycast(probe + Vec3{0, 20, 0}, {0, -1, 0}, 40);
      EXPECT_TRUE(hit);
      if (!hit) continue;
      EXPECT_EQ(hit->collider, &armBox);
      EXPECT_NEAR(hit->point.y, at.y + half.y, 0.02f);
    }
  }
}

// A static collider takes the scale of any ancestor, and moves with its
// parent in the same frame.
TEST(WorldTest, StaticColliderFollowsAnAncestorScale) {
  Engine e;
  SceneObject& yard = e.scene().create("Yard");
  SceneObject& stand = e.scene().create("Stand", &yard);
  SceneObject& post = e.scene().create("Post", &stand);
  auto& box = post.addComponent<BoxCollider>();
  e.frame(0.02);
  stand.transform.setLocalPosition({0, 0, 1});  // a move, then the scale
  e.frame(0.02);
  yard.transform.setLocalScale({3, 3, 3});
  e.frame(0.02);
  auto hit = PhysicsWorld::get().raycast({1.2f, 10, 3}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit) << "the post is three times as wide";
  EXPECT_EQ(hit->collider, &box);
  EXPECT_NEAR(hit->point.y, 1.5f, 1e-3f);
}

// A static trigger's broadphase box holds its bounds wherever it slides or
// turns within its sweep, already before the next step (a ray syncs poses
// without stepping), whatever its shape.
TEST(WorldTest, MovingStaticTriggerKeepsItsBoundsInItsBroadphaseBox) {
  struct Move {
    Vec3 position;
    float yaw;
  };
  const Move moves[] = {
      {{0.3f, 0, 0}, 0}, {{0, 0, 0}, 0}, {{0, 0, 0}, 90}, {{0.2f, 0, 0}, 90}, {{0, 0, 0}, 30}};
  struct Shape {
    const char* name;
    void (*add)(SceneObject&);
  };
  const Shape shapes[] = {
      {"box",
       [](SceneObject& o) {
         o.addComponent<BoxCollider>().size = {0.4f, 1, 1.6f};
       }},
      {"capsule",
       [](SceneObject& o) {
         auto& c = o.addComponent<CapsuleCollider>();
         c.radius = 0.2f;
         c.height = 1.6f;
         c.direction = 2;
       }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    Engine e;
    SceneObject& gate = e.scene().create("Gate");
    shape.add(gate);
    gate.getComponent<Collider>()->isTrigger = true;
    e.frame(0.02);
    btDiscreteDynamicsWorld* world = PhysicsWorld::get().native();
    ASSERT_EQ(world->getNumCollisionObjects(), 1);
    const btCollisionObject& o = *world->getCollisionObjectArray()[0];
    for (const Move& m : moves) {
      SCOPED_TRACE(m.yaw);
      gate.transform.setPositionAndRotation(m.position, Quat::euler(0, m.yaw, 0));
      PhysicsWorld::get().raycast({0, 50, 0}, {0, -1, 0}, 1);
      btVector3 min, max;
      o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
      const btBroadphaseProxy& box = *o.getBroadphaseHandle();
      for (int k = 0; k < 3; ++k) {
        EXPECT_LE(box.m_aabbMin[k], min[k] - gContactBreakingThreshold) << k;
        EXPECT_GE(box.m_aabbMax[k], max[k] + gContactBreakingThreshold) << k;
      }
    }
  }
}

// Every collider on a moved object follows it, not only the first one added.
TEST(WorldTest, AllCollidersOfAMovedObjectFollowIt) {
  Engine e;
  SceneObject& rack = e.scene().create("Rack");
  BoxCollider* boxes[3];
  for (int i = 0; i < 3; ++i) {
    boxes[i] = &rack.addComponent<BoxCollider>();
    boxes[i]->center = {3.0f * static_cast<float>(i - 1), 0, 0};
  }
  e.frame(0.02);
  rack.transform.setPosition({0, 0, 10});
  e.frame(0.02);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const float x = boxes[i]->center.x;
    auto hit = PhysicsWorld::get().raycast({x, 10, 10}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, boxes[i]);
    EXPECT_FALSE(PhysicsWorld::get().raycast({x, 10, 0}, {0, -1, 0}, 20)) << "nothing is left where it was";
  }
}

// Static colliders follow whatever moves them: the transform itself, any
// ancestor, and the ancestors they gain by reparenting (but no longer those
// they left).
TEST(WorldTest, StaticCollidersFollowEveryAncestorMove) {
  struct Case {
    const char* name;
    // Builds around the post (at the origin, free of parents, its box collider
    // not yet added), runs frames and moves things; returns where the post
    // must be found.
    Vec3 (*play)(Engine&, SceneObject& post);
  };
  const Case cases[] = {
      {"grandparent moved",
       [](Engine& e, SceneObject& post) {
         SceneObject& root = e.scene().create("Root");
         SceneObject& mid = e.scene().create("Mid", &root);
         post.addComponent<BoxCollider>();
         post.transform.setParent(&mid.transform);
         e.frame(0.02);
         root.transform.setPosition({0, 0, 12});
         return Vec3{0, 0, 12};
       }},
      {"collider added below a parent, the parent moved",
       [](Engine& e, SceneObject& post) {
         SceneObject& root = e.scene().create("Root");
         post.transform.setParent(&root.transform);
         e.frame(0.02);
         post.addComponent<BoxCollider>();
         e.frame(0.02);
         root.transform.setPosition({0, 0, 12});
         return Vec3{0, 0, 12};
       }},
      {"parent gained by reparenting, moved a frame later",
       [](Engine& e, SceneObject& post) {
         post.addComponent<BoxCollider>();
         SceneObject& root = e.scene().create("Root");
         SceneObject& mover = e.scene().create("Mover", &root);
         e.frame(0.02);
         post.transform.setParent(&mover.transform);
         e.frame(0.02);
         root.transform.setPosition({12, 0, 0});
         return Vec3{12, 0, 0};
       }},
      {"subtree handed from one parent to another, the new one's parent moved",
       [](Engine& e, SceneObject& post) {
         SceneObject& left = e.scene().create("Left");
         SceneObject& right = e.scene().create("Right");
         SceneObject& rightTop = e.scene().create("RightTop");
         right.transform.setParent(&rightTop.transform);
         SceneObject& holder = e.scene().create("Holder", &left);
         post.addComponent<BoxCollider>();
         post.transform.setParent(&holder.transform);
         e.frame(0.02);
         holder.transform.setParent(&right.transform);
         e.frame(0.02);
         left.transform.setPosition({-12, 0, 0});  // no longer above the post
         rightTop.transform.setPosition({0, 0, -12});
         return Vec3{0, 0, -12};
       }},
      {"slid for a while, then turned",
       [](Engine& e, SceneObject& post) {
         post.addComponent<BoxCollider>().size = {1, 1, 16};
         e.frame(0.02);
         post.transform.setPosition({12, 0, 0});  // the rotation stays as it was
         e.frame(0.02);
         post.transform.setRotation(Quat::euler(0, 90, 0));  // now long along x
         return Vec3{18, 0, 0};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    SceneObject& post = e.scene().create("Post");
    const Vec3 at = c.play(e, post);
    e.frame(0.02);
    auto hit = PhysicsWorld::get().raycast(at + Vec3{0, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, post.getComponent<BoxCollider>());
    EXPECT_FALSE(PhysicsWorld::get().raycast({0, 10, 0}, {0, -1, 0}, 20)) << "nothing is left where it was";
  }
}

}  // namespace
}  // namespace engine
