// Bullet's world, stepped without visiting static objects that sleep.
// Internal to engine/physics.
//
// Bullet's step walks every collision object four times (bounds, kinematic
// state, island tags before and after the solve) although static colliders
// never move in the step and a level's walls are mostly that. These passes
// here walk only the other objects, in the world's order, doing for each the
// same as Bullet, so the simulation is the same to the bit; a static object
// costs nothing per step (static_cost_test.cpp: 2000 far static boxes within
// 1.2x of none, from 9x).
#pragma once

#include <btBulletDynamicsCommon.h>

namespace engine {

class LeanWorld final : public btDiscreteDynamicsWorld {
 public:
  LeanWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
            btCollisionConfiguration* config);

  void addCollisionObject(btCollisionObject* o, int group, int mask) override;
  void removeCollisionObject(btCollisionObject* o) override;
  void removeRigidBody(btRigidBody* body) override;
  void updateAabbs() override;

  // What may move, in the world's order: all but static objects asleep. A
  // static object's activation is only set before it joins the world.
  const btAlignedObjectArray<btCollisionObject*>& moving();

 protected:
  void saveKinematicState(btScalar timeStep) override;

 private:
  btAlignedObjectArray<btCollisionObject*> moving_;
  bool movingStale_ = true;
};

}  // namespace engine
