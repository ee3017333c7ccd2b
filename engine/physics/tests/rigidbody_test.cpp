// Bodies under gravity, forces and kinematic control, driven by a real engine.
#include "engine/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

// Adds a default box collider, 1 m on a side, and then the body. The mass is set after the body is
// attached, which counts because the setter applies at once.
SceneObject& makeBox(Engine& e, const char* name, Vec3 at, float mass) {
  SceneObject& o = e.scene().create(name);
  o.transform.setPosition(at);
  o.addComponent<BoxCollider>();
  o.addComponent<Rigidbody>().setMass(mass);
  return o;
}

// The floor has no Rigidbody, so it stays static. It is 1 m thick and centered at y = -0.5, which
// puts its top at y = 0: a unit box rests with its center at 0.5.
void makeBoxFloor(Engine& e) {
  SceneObject& floor = e.scene().create("Floor");
  floor.transform.setPosition({0, -0.5f, 0});
  floor.addComponent<BoxCollider>().size = {20, 1, 20};
}

void makeMeshFloor(Engine& e) {
  SceneObject& floor = e.scene().create("Floor");
  auto& mesh = floor.addComponent<MeshCollider>();
  mesh.vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  // Both triangles wind so that their normals point up: for 0, 2, 1 the edges (20, 0, 20) and (20,
  // 0, 0) have the cross product (0, 400, 0).
  mesh.indices = {0, 2, 1, 0, 3, 2};
}

TEST(RigidbodyTest, BoxFallsAndComesToRestOnStaticFloor) {
  struct Case {
    const char* name;
    void (*floor)(Engine&);
    float scale;  // of the falling box's object
    float restY;  // m, its center at rest
  };
  const Case cases[] = {
      {"box floor", makeBoxFloor, 1, 0.5f},
      {"mesh floor", makeMeshFloor, 1, 0.5f},
      {"box twice the size", makeBoxFloor, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    c.floor(e);
    SceneObject& box = makeBox(e, "Box", {0, 3, 0}, 1);
    // Scaling after the collider was added still counts, since the collider joins the world only
    // before the first step. At scale 2 the box is 2 m high and rests at y = 1.
    box.transform.setLocalScale(Vec3::one() * c.scale);
    // Half a second of free fall covers about 1.2 m, so the box is near y = 1.8 and has not yet
    // met either floor.
    e.runFor(0.5);
    EXPECT_LT(box.transform.position().y, 2.0f) << "falls under gravity";
    e.runFor(3);
    EXPECT_NEAR(box.transform.position().y, c.restY, 0.03f);
    EXPECT_NEAR(box.transform.position().x, 0.0f, 0.01f);
    EXPECT_LT(box.getComponent<Rigidbody>()->velocity().length(), 0.05f);
  }
}

TEST(RigidbodyTest, GravityChangeReachesBodiesAtRest) {
  Engine e;
  makeBoxFloor(e);
  SceneObject& box = makeBox(e, "Box", {0, 0.5f, 0}, 1);
  // Long enough for Bullet to put the resting box to sleep. The assertion below matters: a body
  // still awake would rise under the new gravity without being woken, and the test would show
  // nothing.
  e.runFor(4);
  ASSERT_FALSE(box.getComponent<Rigidbody>()->native()->isActive()) << "asleep on the floor";
  PhysicsWorld::get().setGravity({0, 9.81f, 0});
  // At 9.81 m/s² upwards the box gains about 1.2 m in half a second, from 0.5 to about 1.7.
  e.runFor(0.5);
  EXPECT_GT(box.transform.position().y, 1.0f);
}

// A force wakes the body it is added to: one asleep is woken, and one pushed
// every step, however lightly, never counts time at rest and stays awake.
TEST(RigidbodyTest, ForcesKeepTheirBodyAwake) {
  struct Case {
    const char* name;
    float restBefore;  // s on the floor before the pushes
    Vec3 push;         // N, every step
    float pushFor;     // s
  };
  const Case cases[] = {
      {"asleep, pushed up", 4, {0, 30, 0}, 0.1f},
      {"at rest, nudged every step", 0.5f, {0.001f, 0, 0}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    makeBoxFloor(e);
    SceneObject& box = makeBox(e, "Box", {0, 0.5f, 0}, 1);
    auto& body = *box.getComponent<Rigidbody>();
    e.runFor(c.restBefore);
    // The push is added again before each frame because a step clears it. In the first case 30 N
    // on 1 kg leaves about 20 m/s² after gravity, which lifts the box some 0.1 m in 0.1 s.
    for (float t = 0; t < c.pushFor; t += 0.02f) {
      body.addForce(c.push);
      e.frame(0.02);
    }
    EXPECT_TRUE(body.native()->isActive());
    // A push of 0.001 N leaves the speed far too low to hold off sleep, so the timer stays near
    // zero only if adding the force resets it.
    EXPECT_LT(body.native()->getDeactivationTime(), 0.1f) << "counts no time at rest";
    if (c.push.y > 0) {
      EXPECT_GT(box.transform.position().y, 0.55f);
    }
  }
}

TEST(RigidbodyTest, BodyUnderAParentWritesItsWorldPose) {
  Engine e;
  SceneObject& rig = e.scene().create("Rig");
  rig.transform.setPosition({10, 0, 0});
  // The crate sits on the axis the rig turns about, so its world position starts at (10, 5, 0)
  // whatever the angle.
  rig.transform.setEulerAngles({0, 90, 0});
  SceneObject& crate = e.scene().create("Crate", &rig);
  crate.transform.setLocalPosition({0, 5, 0});
  crate.addComponent<BoxCollider>();
  crate.addComponent<Rigidbody>();
  e.runFor(0.5, 0.02);
  // 25 steps of semi-implicit Euler: 9.81 * 0.02² * 25 * 26 / 2 = 1.275 m.
  EXPECT_NEAR(crate.transform.position().y, 5 - 1.275f, 1e-3f);
  EXPECT_NEAR(crate.transform.position().x, 10, 1e-4f);
  // This catches a world pose stored as a local one: local (10, y, 0) under the turned rig would
  // still read x = 10, but z would be 10 m off.
  EXPECT_NEAR(crate.transform.position().z, 0, 1e-4f);
  EXPECT_EQ(rig.transform.position(), (Vec3{10, 0, 0})) << "the parent stays put";
}

TEST(RigidbodyTest, BodyTurnsAboutItsOffsetCenterOfMass) {
  Engine e;
  SceneObject& o = makeBox(e, "Arm", {0, 0, 0}, 1);
  auto& body = *o.getComponent<Rigidbody>();
  body.setUseGravity(false);
  // The default of 0.05 would leave the turn about 0.02 rad short, more than the tolerances below
  // allow.
  body.angularDrag = 0;
  body.setCenterOfMass({1, 0, 0});
  e.frame(0.02);
  EXPECT_EQ(o.transform.position(), Vec3{}) << "the transform stays at the object's origin";
  body.setAngularVelocity({0, kPi, 0});
  // kPi rad/s for 0.5 s is 90 degrees. The origin starts at (-1, 0, 0) from the center of mass and
  // turns to (0, 0, 1) from it, so it ends at (1, 0, 1).
  e.runFor(0.5, 0.02);  // a quarter turn about the center of mass
  const Vec3 center = body.worldCenterOfMass();
  EXPECT_NEAR(center.x, 1, 1e-3f);
  EXPECT_NEAR(center.z, 0, 1e-3f);
  EXPECT_NEAR(o.transform.position().x, 1, 1e-3f);
  EXPECT_NEAR(o.transform.position().z, 1, 1e-3f);
}

TEST(RigidbodyTest, EachForceModeChangesVelocityByItsRuleInOneStep) {
  struct Case {
    ForceMode mode;
    float expected;  // m/s along x after one 0.02 s step, mass 2, push of 10
  };
  // Mass 2 and step 0.02 s keep the four rules apart: the expected speeds are 0.1, 0.2, 5 and 10
  // m/s.
  for (const Case& c : {Case{ForceMode::Force, 10.0f / 2 * 0.02f}, Case{ForceMode::Acceleration, 10 * 0.02f},
                        Case{ForceMode::Impulse, 10.0f / 2}, Case{ForceMode::VelocityChange, 10}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Engine e;
    SceneObject& o = makeBox(e, "Body", {0, 0, 0}, 2);
    auto& body = *o.getComponent<Rigidbody>();
    body.setUseGravity(false);
    body.addForce({10, 0, 0}, c.mode);
    e.frame(0.02);  // one fixed step
    EXPECT_NEAR(body.velocity().x, c.expected, 1e-5f);
    EXPECT_NEAR(body.velocity().y, 0, 1e-6f);
    e.frame(0.02);  // the push was used up by the first step
    EXPECT_NEAR(body.velocity().x, c.expected, 1e-5f);
  }
}

TEST(RigidbodyTest, DragDecaysSpeedExponentiallyPerSecond) {
  Engine e;
  SceneObject& o = makeBox(e, "Body", {0, 0, 0}, 1);
  auto& body = *o.getComponent<Rigidbody>();
  body.setUseGravity(false);
  body.drag = 1;
  body.setVelocity({10, 0, 0});
  e.runFor(1, 0.02);
  // Fifty steps that each scale the speed by exp(-0.02) give 3.679 m/s. Scaling by 1 - 0.02
  // instead would give 3.642, outside the tolerance.
  EXPECT_NEAR(body.velocity().x, 10 * std::exp(-1.0f), 1e-3f);
}

// Drag changed while Bullet does not move the body still counts once it does.
TEST(RigidbodyTest, DragSetWhileTheBodyStandsActsOnceItMoves) {
  struct Case {
    const char* name;
    void (*hold)(SceneObject&, Rigidbody&, bool on);
  };
  const Case cases[] = {
      {"kinematic", [](SceneObject&, Rigidbody& body, bool on) { body.setKinematic(on); }},
      {"switched off", [](SceneObject& o, Rigidbody&, bool on) { o.setActive(!on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    SceneObject& o = makeBox(e, "Body", {0, 0, 0}, 1);
    auto& body = *o.getComponent<Rigidbody>();
    body.setUseGravity(false);
    c.hold(o, body, true);
    e.frame(0.02);
    // The frame before this one takes the body in with no drag, so this is a later change. drag is
    // a plain field without a setter, and the next frame passes while the body is still held.
    body.drag = 1;
    e.frame(0.02);
    c.hold(o, body, false);
    // Set only after the release, because a body switched back on starts at rest.
    body.setVelocity({10, 0, 0});
    e.runFor(1, 0.02);
    EXPECT_NEAR(body.velocity().x, 10 * std::exp(-1.0f), 1e-3f);
  }
}

TEST(RigidbodyTest, KinematicBodyIgnoresForcesAndFollowsItsTransform) {
  Engine e;
  SceneObject& o = makeBox(e, "Lift", {0, 1, 0}, 5);
  auto& body = *o.getComponent<Rigidbody>();
  body.setKinematic(true);
  // On a dynamic body of 5 kg this impulse would add 200 m/s, so even a small part of it getting
  // through would show.
  body.addForce({0, 1000, 0}, ForceMode::Impulse);
  e.runFor(0.5);
  EXPECT_EQ(o.transform.position(), (Vec3{0, 1, 0}));

  o.transform.setPosition({3, 2, 1});
  e.frame(0.02);
  const btVector3 at = body.native()->getWorldTransform().getOrigin();
  EXPECT_NEAR(at.x(), 3, 1e-5f);
  EXPECT_NEAR(at.y(), 2, 1e-5f);
  EXPECT_NEAR(at.z(), 1, 1e-5f);
  // The ray meets the top face, half a meter above the new center at y = 2, which shows that the
  // collider moved along with the body.
  auto hit = PhysicsWorld::get().raycast({3, 10, 1}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 2.5f, 1e-3f);
  EXPECT_EQ(hit->collider, o.getComponent<BoxCollider>());
}

TEST(RigidbodyTest, TurningKinematicFreezesAMovingBodyWhereItIs) {
  Engine e;
  SceneObject& o = makeBox(e, "Body", {0, 10, 0}, 1);
  auto& body = *o.getComponent<Rigidbody>();
  e.runFor(0.5);
  ASSERT_LT(body.velocity().y, -1.0f);
  // Read before the switch and compared exactly afterwards: neither the switch nor the later steps
  // may shift the transform.
  const Vec3 at = o.transform.position();
  body.setKinematic(true);
  EXPECT_EQ(body.velocity(), Vec3{});
  e.runFor(0.5);
  EXPECT_EQ(o.transform.position(), at);
}

TEST(RigidbodyTest, SwitchedOffBodyLeavesTheWorldAndComesBackAtRest) {
  Engine e;
  SceneObject& o = makeBox(e, "Box", {0, 10, 0}, 1);
  auto& body = *o.getComponent<Rigidbody>();
  e.runFor(0.5, 0.02);
  o.setActive(false);
  const Vec3 at = o.transform.position();
  e.runFor(0.5, 0.02);
  EXPECT_EQ(o.transform.position(), at);
  // The ray runs from y = 20 down to -20, so it would also meet a box that had kept falling while
  // switched off.
  EXPECT_FALSE(PhysicsWorld::get().raycast({0, 20, 0}, {0, -1, 0}, 40)) << "nothing left to hit";

  o.transform.setPosition({4, 10, 0});
  o.setActive(true);
  EXPECT_EQ(body.velocity(), Vec3{});
  // No frame runs between switching on and this ray, so the box must already be back in the world
  // at its new place, with its top at 10.5.
  auto hit = PhysicsWorld::get().raycast({4, 20, 0}, {0, -1, 0}, 40);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 10.5f, 1e-3f);
  e.runFor(0.2, 0.02);
  EXPECT_LT(o.transform.position().y, 10.0f) << "and falls again";
}

}  // namespace
}  // namespace engine
