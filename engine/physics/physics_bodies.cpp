// Rigid bodies: their Bullet bodies' settings, placement, pending forces and
// the poses they write back to their objects.
#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

bool movesDynamically(const Rigidbody& b) { return !b.isKinematic() && b.mass() > 0; }

btTransform offset(Vec3 v) { return btTransform(btQuaternion::getIdentity(), toBt(v)); }

// Linear and angular damping from per-second drag: the velocity decays as
// exp(-drag t), which Bullet's (1 - d)^t gives for d = 1 - exp(-drag).
btScalar dampingOf(float drag) { return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f); }

int depthOf(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

// Spreads the mass over the solids by volume and sums their inertia about
// the center of mass (diagonal terms, as Bullet keeps a diagonal tensor).
btVector3 inertiaOf(const BodyState& b, float mass) {
  float total = 0;
  for (const ColliderState* c : b.solids)
    if (!c->isMesh) total += c->volume;
  if (total <= 0) return btVector3(1, 1, 1) * (mass / 6);  // a unit cube
  btVector3 sum(0, 0, 0);
  for (const ColliderState* c : b.solids) {
    if (c->isMesh) continue;
    const float m = mass * c->volume / total;
    btVector3 local;
    c->shape->calculateLocalInertia(m, local);
    const btMatrix3x3& r = c->childPose.getBasis();
    const btVector3& d = c->childPose.getOrigin();
    for (int k = 0; k < 3; ++k) {
      btScalar ik = 0;
      for (int j = 0; j < 3; ++j) ik += r[k][j] * r[k][j] * local[j];
      sum[k] += ik + m * (d.length2() - d[k] * d[k]);
    }
  }
  return sum;
}

void clearPending(BodyState& b) {
  b.force = b.torque = b.acceleration = b.angularAccel = Vec3{};
  b.impulse = b.angularImpulse = b.deltaV = b.deltaW = Vec3{};
  b.pending = false;
}

void freeze(BodyState& b) {
  btRigidBody& r = *b.rigid;
  r.setLinearVelocity(btVector3(0, 0, 0));
  r.setAngularVelocity(btVector3(0, 0, 0));
  r.clearForces();
  r.setInterpolationWorldTransform(r.getWorldTransform());
  r.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  r.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  clearPending(b);
}

}  // namespace

bool isLive(const Rigidbody& b) { return b.object().activeInHierarchy() && !b.object().destroyed(); }

// Mass, inertia, kinematic flag and gravity from the component's settings.
void PhysicsWorld::Impl::applyMass(BodyState& b) {
  const Rigidbody& rb = *b.body;
  btRigidBody& r = *b.rigid;
  const bool wasDynamic = b.dynamic;
  b.dynamic = movesDynamically(rb);
  if (b.dynamic) {
    r.setMassProps(rb.mass(), inertiaOf(b, rb.mass()));
    r.setCollisionFlags(r.getCollisionFlags() &
                        ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
    // Only a body that was kinematic loses the never-sleep state kinematic bodies
    // need; one the vehicle package keeps awake stays so.
    if (!wasDynamic) r.forceActivationState(ACTIVE_TAG);
  } else {
    r.setMassProps(0, btVector3(0, 0, 0));
    r.setCollisionFlags((r.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                        btCollisionObject::CF_KINEMATIC_OBJECT);
    r.forceActivationState(DISABLE_DEACTIVATION);
  }
  r.updateInertiaTensor();
  if (b.dynamic && rb.useGravity()) {
    r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    r.setGravity(world.getGravity());
  } else {
    r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r.setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsWorld::Impl::applyDamping(BodyState& b) {
  const Rigidbody& rb = *b.body;
  if (rb.drag == b.appliedDrag && rb.angularDrag == b.appliedAngularDrag) return;
  b.appliedDrag = rb.drag;
  b.appliedAngularDrag = rb.angularDrag;
  b.rigid->setDamping(dampingOf(rb.drag), dampingOf(rb.angularDrag));
}

void PhysicsWorld::Impl::addToWorld(BodyState& b) {
  world.addRigidBody(b.rigid.get(), kSolidGroup, kSolidMask);
  b.inWorld = true;
}

void PhysicsWorld::Impl::removeFromWorld(BodyState& b) {
  world.removeRigidBody(b.rigid.get());
  b.inWorld = false;
}

void PhysicsWorld::Impl::placeTriggers(BodyState& b) {
  const btTransform& pose = b.rigid->getWorldTransform();
  for (ColliderState* c : b.triggers) {
    c->object->setWorldTransform(pose * c->childPose);
    updateAabb(c->object.get());
  }
}

// Moves the body to its object's pose. A teleport also resets the pose Bullet
// derives a kinematic body's velocity from, so the jump carries no speed.
void PhysicsWorld::Impl::place(BodyState& b, bool teleport) {
  const Transform& t = *b.transform;
  const btTransform pose = btTransform(toBt(t.rotation()), toBt(t.position())) * offset(b.com);
  b.rigid->setWorldTransform(pose);
  if (teleport) b.rigid->setInterpolationWorldTransform(pose);
  if (b.dynamic && teleport) b.rigid->activate(true);
  b.seenVersion = t.version();
  updateAabb(b.rigid.get());
  placeTriggers(b);
}

// Puts the solids into a fresh compound and hands it to the same btRigidBody,
// so anything holding the body (a vehicle) keeps it.
void PhysicsWorld::Impl::rebuildCompound(BodyState& b) {
  auto next = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
  for (size_t i = 0; i < b.solids.size(); ++i) {
    ColliderState* c = b.solids[i];
    c->childIndex = static_cast<int>(i);
    next->addChildShape(c->childPose, c->shape.get());
  }
  btRigidBody& r = *b.rigid;
  r.setCollisionShape(next.get());
  if (b.inWorld && r.getBroadphaseHandle()) {
    // Cached pair algorithms know the old compound's children.
    world.getPairCache()->cleanProxyFromPairs(r.getBroadphaseHandle(), &dispatcher);
    updateAabb(&r);
  }
  b.compound = std::move(next);
  if (!b.solids.empty()) {
    r.setFriction(b.solids.front()->collider->friction);
    r.setRestitution(b.solids.front()->collider->restitution);
  }
  applyMass(b);
  b.compoundDirty = false;
}

void PhysicsWorld::Impl::addBody(Rigidbody& rb) {
  if (stateOf(rb)) return;
  auto owned = std::make_unique<BodyState>();
  BodyState& b = *owned;
  b.serial = records.nextSerial++;
  b.body = &rb;
  b.transform = &rb.transform();
  b.com = rb.centerOfMass();
  b.compound = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.compound.get(), btVector3(1, 1, 1));
  b.rigid = std::make_unique<btRigidBody>(info);
  b.rigid->setUserIndex(kNativeBody);
  b.rigid->setUserPointer(&b);
  applyMass(b);
  applyDamping(b);
  place(b, true);
  stateOf(rb) = &b;
  records.bodies.push_back(std::move(owned));
  movedColliders.bodiesChanged();
  if (isLive(rb)) addToWorld(b);
  // Colliders below may belong to this body from now on.
  markSubtreeDirty(rb.object(), false);
}

void PhysicsWorld::Impl::removeBody(Rigidbody& rb) {
  BodyState* b = stateOf(rb);
  if (!b) return;
  stateOf(rb) = nullptr;
  if (b->inWorld) removeFromWorld(*b);
  std::vector<ColliderState*> members = b->solids;
  members.insert(members.end(), b->triggers.begin(), b->triggers.end());
  for (ColliderState* c : members) {
    unlink(*c, false);  // the compound goes with the body
    c->dirty = true;    // to the next body up, or static
    structureDirty = true;
  }
  triggers.forget(b->serial);
  std::erase_if(records.bodies, [b](const auto& s) { return s.get() == b; });
  movedColliders.bodiesChanged();
}

void PhysicsWorld::Impl::bodyChanged(Rigidbody& rb) {
  BodyState* b = stateOf(rb);
  if (!b) return;
  btRigidBody& r = *b->rigid;
  if (movesDynamically(rb) != b->dynamic) {
    // The pair filter reads the dynamic flag: pairs are found again from scratch.
    const bool wasIn = b->inWorld;
    if (wasIn) removeFromWorld(*b);
    applyMass(*b);
    freeze(*b);  // a body turned kinematic stays where it is
    if (wasIn) addToWorld(*b);
    markSubtreeDirty(rb.object(), true);  // meshes only ride on kinematic bodies
  } else {
    applyMass(*b);
  }
  if (rb.centerOfMass() != b->com) {
    const btTransform objectPose = r.getWorldTransform() * offset(-b->com);
    b->com = rb.centerOfMass();
    for (ColliderState* c : b->solids) c->childPose.setOrigin(toBt(c->relPosition - b->com));
    for (ColliderState* c : b->triggers) c->childPose.setOrigin(toBt(c->relPosition - b->com));
    const btTransform pose = objectPose * offset(b->com);
    r.setWorldTransform(pose);
    r.setInterpolationWorldTransform(pose);
    rebuildCompound(*b);
    placeTriggers(*b);
  }
  const bool want = isLive(rb);
  if (want && !b->inWorld) {
    place(*b, true);
    freeze(*b);  // a body switched back on starts at rest
    addToWorld(*b);
  } else if (!want && b->inWorld) {
    removeFromWorld(*b);
  }
}

// Hands Bullet what was added for the coming step: velocity changes at once,
// forces and torques through its accumulators. A step with nothing added, or
// only zeros, leaves the body as it is.
void PhysicsWorld::Impl::applyPending(BodyState& b, float dt) {
  if (!b.pending) return;
  if (!b.dynamic || !b.inWorld) {
    clearPending(b);
    return;
  }
  const Vec3 zero{};
  if (b.force == zero && b.torque == zero && b.acceleration == zero && b.angularAccel == zero &&
      b.impulse == zero && b.angularImpulse == zero && b.deltaV == zero && b.deltaW == zero) {
    b.pending = false;
    return;
  }
  btRigidBody& r = *b.rigid;
  r.activate(true);
  r.setLinearVelocity(r.getLinearVelocity() + toBt(b.deltaV + b.acceleration * dt) +
                      toBt(b.impulse) * r.getInvMass());
  r.setAngularVelocity(r.getAngularVelocity() + toBt(b.deltaW + b.angularAccel * dt) +
                       r.getInvInertiaTensorWorld() * toBt(b.angularImpulse));
  r.applyCentralForce(toBt(b.force));
  r.applyTorque(toBt(b.torque));
  clearPending(b);
}

// Dynamic bodies write their pose to their objects, parents before children,
// in serial order within one depth.
void PhysicsWorld::Impl::writeBack() {
  auto& moving = writeBackOrder;
  moving.clear();
  for (auto& b : records.bodies)
    if (b->inWorld && b->dynamic) moving.emplace_back(depthOf(*b->transform), b.get());
  std::stable_sort(moving.begin(), moving.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  for (auto& [depth, b] : moving) {
    // The object's origin lies at -com in the body's frame; its rotation is the body's.
    const btTransform& body = b->rigid->getWorldTransform();
    b->transform->setPositionAndRotation(fromBt(body(toBt(-b->com))), fromBt(body.getRotation()));
  }
  for (auto& [depth, b] : moving) b->seenVersion = b->transform->version();
}

}  // namespace engine
