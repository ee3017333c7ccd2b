#include "engine/physics/lean_world.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <new>

namespace engine {
namespace {

// A collider's static object asleep; rigid bodies, whose flags change in the
// world, always count as moving.
bool staticAsleep(const btCollisionObject& o) {
  return !btRigidBody::upcast(&o) && o.isStaticObject() && o.getActivationState() == ISLAND_SLEEPING;
}

// Bullet's island passes over the objects that may move. A static object
// asleep keeps the tags Bullet would give it anyway: island -1 (it joins no
// island) and a companion below 0 (the solver's fixed body), set once as it
// joins.
class LeanIslands final : public btSimulationIslandManager {
 public:
  explicit LeanIslands(LeanWorld& world) : world_(world) {}

  void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
    int index = 0;
    const auto& moving = world_.moving();
    for (int i = 0; i < moving.size(); ++i) {
      btCollisionObject* o = moving[i];
      if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
      o->setCompanionId(-1);
      o->setHitFraction(btScalar(1.));
    }
    initUnionFind(index);
    findUnions(dispatcher, colWorld);
  }

  void storeIslandActivationState(btCollisionWorld*) override {
    int index = 0;
    const auto& moving = world_.moving();
    for (int i = 0; i < moving.size(); ++i) {
      btCollisionObject* o = moving[i];
      if (!o->isStaticOrKinematicObject()) {
        o->setIslandTag(getUnionFind().find(index));
        getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
        o->setCompanionId(-1);
        ++index;
      } else {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
      }
    }
  }

 private:
  LeanWorld& world_;
};

}  // namespace

LeanWorld::LeanWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                     btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
  // Bullet's destructor frees the manager it owns with btAlignedFree.
  m_islandManager->~btSimulationIslandManager();
  btAlignedFree(m_islandManager);
  m_islandManager = new (btAlignedAlloc(sizeof(LeanIslands), 16)) LeanIslands(*this);
}

void LeanWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
  if (staticAsleep(*o)) {
    o->setIslandTag(-1);
    o->setCompanionId(-2);
    o->setHitFraction(btScalar(1.));
  } else {
    moving_.push_back(o);  // the last in the world's order
  }
}

void LeanWorld::removeCollisionObject(btCollisionObject* o) {
  btDiscreteDynamicsWorld::removeCollisionObject(o);  // rigid bodies go through removeRigidBody
  movingStale_ = true;
}

void LeanWorld::removeRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::removeRigidBody(body);
  movingStale_ = true;
}

const btAlignedObjectArray<btCollisionObject*>& LeanWorld::moving() {
  // Bullet removes by swapping the last object into the gap; the order is
  // taken again from the world.
  if (movingStale_) {
    movingStale_ = false;
    moving_.resize(0);
    for (int i = 0; i < m_collisionObjects.size(); ++i)
      if (!staticAsleep(*m_collisionObjects[i])) moving_.push_back(m_collisionObjects[i]);
  }
  return moving_;
}

void LeanWorld::updateAabbs() {
  if (m_forceUpdateAllAabbs) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  const auto& list = moving();
  for (int i = 0; i < list.size(); ++i)
    if (list[i]->isActive()) updateSingleAabb(list[i]);
}

void LeanWorld::saveKinematicState(btScalar timeStep) {
  const auto& list = moving();
  for (int i = 0; i < list.size(); ++i) {
    btRigidBody* body = btRigidBody::upcast(list[i]);
    if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
      body->saveKinematicState(timeStep);
  }
}

}  // namespace engine
