// The suspension raycaster on a bare Bullet world: the same answers whether a
// ray walks the broadphase or uses the objects gathered for the step.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vehicle/raycast_vehicle.h"

namespace vehicle {
namespace {

// The test casts one table of rays twice through VehicleRaycaster, first with nothing gathered and
// then after gather(), and expects the same hits. Yard builds the Bullet world and owns its shapes
// and objects, because the world keeps only raw pointers to them. Bounds are updated before rays
// are cast, and release() comes before the last object is added.
struct Yard {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  // Declared after the world and the shapes, so the objects are destroyed first, while what they
  // point to still exists.
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  btCollisionObject& add(btCollisionShape* shape, const btTransform& pose, int flags = 0) {
    // Takes ownership of the raw pointer, so callers pass a fresh `new` and never delete it.
    shapes.emplace_back(shape);
    auto& o = objects.emplace_back(std::make_unique<btCollisionObject>());
    o->setCollisionShape(shape);
    o->setWorldTransform(pose);
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | flags);
    world.addCollisionObject(o.get());
    // The reference is to the heap object, not the vector slot, so it stays valid as more objects
    // are added.
    return *o;
  }
  ~Yard() {
    // The members are destroyed after this body, objects before world, so without this the world
    // would be left pointing at freed objects.
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
};

btTransform at(btVector3 p, btQuaternion q = btQuaternion::getIdentity()) { return btTransform(q, p); }

TEST(VehicleRaycasterTest, GatheredObjectsGiveTheSameHitsAsTheBroadphaseWalk) {
  Yard y;
  btCollisionObject& road = y.add(new btBoxShape({200, 0.5f, 200}), at({0, -0.5f, 0}));
  btCollisionObject& ramp =
      y.add(new btBoxShape({2, 0.5f, 2}), at({6, 0, 0}, btQuaternion(btVector3(0, 0, 1), 0.3f)));
  btCollisionObject& ball = y.add(new btSphereShape(1), at({-6, 0, 0}));
  y.add(new btBoxShape({2, 2, 2}), at({0, 0, 6}), btCollisionObject::CF_NO_CONTACT_RESPONSE);  // a trigger
  btCollisionObject& self = y.add(new btBoxShape({1, 1, 1}), at({0, 1, -6}));
  btCollisionObject& post = y.add(new btBoxShape({1, 1, 1}), at({150, 0, 150}));  // far from the gathered box
  y.world.updateAabbs();
  // `self` stands for the vehicle's own body, which rays must pass through.
  VehicleRaycaster caster(&y.world, &self);

  struct Case {
    const char* name;
    btVector3 from, to;
    const btCollisionObject* expected;  // null: no hit
    btScalar fraction;                  // < 0: not checked exactly
  };
  // Fractions run from `from` to `to`. Over the trigger the ray falls from y 3 to -1 and meets the
  // road at y 0, giving 3 / 4 = 0.75; stopping at the trigger's top at y 2 would give 0.25.
  const Case cases[] = {
      {"flat road", {0, 2, 0}, {0, -2, 0}, &road, 0.5f},
      {"tilted box", {6, 3, 0}, {6, -1, 0}, &ramp, -1},
      {"sphere, through Bullet", {-6, 3, 0}, {-6, -1, 0}, &ball, 0.5f},
      {"through the trigger to the road", {0, 3, 6}, {0, -1, 6}, &road, 0.75f},
      {"from inside the vehicle itself", {0, 1, -6}, {0, -1, -6}, &road, 0.5f},
      {"short of the road", {0, 3, 0}, {0, 1, 0}, nullptr, 0},
      {"far outside the gathered box", {150, 3, 150}, {150, -1, 150}, &post, 0.5f},
  };
  for (bool gathered : {false, true}) {
    // The post at x 150 lies outside this box, yet its ray must still find it.
    if (gathered) caster.gather({-10, -2, -10}, {10, 4, 10});
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (gathered ? ", gathered" : ", walked"));
      btVehicleRaycaster::btVehicleRaycasterResult r;
      const void* hit = caster.castRay(c.from, c.to, r);
      EXPECT_EQ(hit, c.expected);
      // A miss has no fraction or normal to check.
      if (!c.expected) continue;
      if (c.fraction >= 0) {
        EXPECT_NEAR(r.m_distFraction, c.fraction, 1e-5f);
        EXPECT_NEAR(r.m_hitNormalInWorld.y(), 1, 1e-5f);
      } else {
        // Turning the up vector by 0.3 rad about z gives (-sin 0.3, cos 0.3, 0).
        EXPECT_NEAR(r.m_hitNormalInWorld.x(), -std::sin(0.3f), 1e-4f);  // the ramp's top face
      }
    }
  }
  caster.release();

  // Gathered answers are only for the step they were gathered in: once
  // released, an object added since is found.
  btCollisionObject& kerb = y.add(new btBoxShape({1, 1, 1}), at({0, 0, 0}));
  y.world.updateAabbs();
  btVehicleRaycaster::btVehicleRaycasterResult r;
  // The kerb's top at y 1 is met a quarter of the way down, before the road at half, so a leftover
  // gathered list would answer with the road.
  EXPECT_EQ(caster.castRay({0, 2, 0}, {0, -2, 0}, r), &kerb);
}

}  // namespace
}  // namespace vehicle
