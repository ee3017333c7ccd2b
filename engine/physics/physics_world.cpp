#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

struct Role {
  bool known = false;
  bool trigger = false;
  bool dynamic = false;
  const BodyState* body = nullptr;
};

Role roleOf(const btBroadphaseProxy* proxy) {
  const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (const BodyState* b = bodyOf(o)) return {true, false, b->dynamic, b};
  if (const ColliderState* c = colliderOf(o)) return {true, c->trigger, false, c->body};
  return {};
}

// The nearest solid along a ray, with the part of the shape that was hit.
struct NearestSolidRay final : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  int part = -1;
  int index = -1;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ColliderState* c = colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (c && c->trigger) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const Role a = roleOf(p0);
  const Role b = roleOf(p1);
  if (!a.known || !b.known) {
    // Objects someone else put in the world keep Bullet's group test.
    return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
           (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
  }
  if (a.body && a.body == b.body) return false;
  if (a.trigger || b.trigger) return a.body || b.body;
  return a.dynamic || b.dynamic;
}

PhysicsWorld::Impl::Impl() {
  world.setGravity(btVector3(0, -9.81f, 0));
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.getDispatchInfo().m_enableSatConvex = true;  // boxes against triangles clip faces (see buildShape)
  // Bullet refreshes only active objects' bounds each step. Everything else
  // moves through here (syncPoses, place, rebuildCompound), which refreshes
  // the bounds of what it moves, so static pieces cost nothing per step.
  world.setForceUpdateAllAabbs(false);
}

void PhysicsWorld::Impl::updateAabb(btCollisionObject* o) {
  if (o->getBroadphaseHandle()) world.updateSingleAabb(o);
}

void PhysicsWorld::Impl::removeScene(const Scene& scene) {
  std::vector<Rigidbody*> goneBodies;
  for (auto& b : records.bodies)
    if (&b->body->object().scene() == &scene) goneBodies.push_back(b->body);
  for (Rigidbody* rb : goneBodies) removeBody(*rb);
  std::vector<Collider*> goneColliders;
  for (auto& c : records.colliders)
    if (&c->collider->object().scene() == &scene) goneColliders.push_back(c->collider);
  for (Collider* c : goneColliders) removeCollider(*c);
}

// The world goes before its components: they are told to forget it.
void PhysicsWorld::Impl::shutdown() {
  for (auto& c : records.colliders) {
    if (c->object && c->object->getBroadphaseHandle()) world.removeCollisionObject(c->object.get());
    c->object.reset();
    c->collider->transform().setColliderLink(nullptr);
    stateOf(*c->collider) = nullptr;
    forgetWorld(*c->collider);
  }
  for (auto& b : records.bodies) {
    if (b->inWorld) removeFromWorld(*b);
    stateOf(*b->body) = nullptr;
    forgetWorld(*b->body);
  }
  records.colliders.clear();
  records.bodies.clear();
}

BodyState*& PhysicsWorld::stateOf(Rigidbody& body) { return body.state_; }
ColliderState*& PhysicsWorld::stateOf(Collider& collider) { return collider.state_; }
void PhysicsWorld::forgetWorld(Rigidbody& body) { body.world_ = nullptr; }
void PhysicsWorld::forgetWorld(Collider& collider) { collider.world_ = nullptr; }

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() { impl_->shutdown(); }

PhysicsWorld& PhysicsWorld::get() { return of(Engine::current()); }

PhysicsWorld& PhysicsWorld::of(Engine& engine) { return engine.require<PhysicsWorld>("physics"); }

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(Vec3 g) {
  // Bullet's own pass skips sleeping bodies; every body that takes gravity gets it and wakes.
  impl_->world.setGravity(toBt(g));
  for (auto& b : impl_->records.bodies) {
    if (!b->dynamic || !b->body->useGravity()) continue;
    b->rigid->setGravity(toBt(g));
    b->rigid->activate(true);
  }
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
  const Vec3 dir = direction.normalized();
  if (dir.lengthSquared() == 0 || !(maxDistance > 0)) return std::nullopt;
  impl_->syncStructure();
  impl_->syncPoses();
  const float reach = std::min(maxDistance, 1e6f);  // "infinite" rays stay finite for Bullet
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + dir * reach);
  NearestSolidRay ray(from, to);
  ray.m_collisionFilterGroup = kSolidGroup;
  ray.m_collisionFilterMask = kSolidMask;
  impl_->world.rayTest(from, to, ray);
  if (!ray.hasHit()) return std::nullopt;
  RaycastHit hit;
  hit.point = fromBt(ray.m_hitPointWorld);
  hit.normal = fromBt(ray.m_hitNormalWorld).normalized();
  hit.distance = ray.m_closestHitFraction * reach;
  if (const ColliderState* c = memberOf(ray.m_collisionObject, ray.part, ray.index))
    hit.collider = c->collider;
  return hit;
}

btDiscreteDynamicsWorld* PhysicsWorld::native() const { return &impl_->world; }

void PhysicsWorld::fixedStep(float dt) {
  Impl& w = *impl_;
  w.syncStructure();
  w.syncPoses();
  for (auto& b : w.records.bodies) {
    // Bullet damps only the bodies it moves, dynamic ones in the world; one
    // that becomes so gets its drag here before its first step.
    if (b->dynamic && b->inWorld) w.applyDamping(*b);
    w.applyPending(*b, dt);
  }
  w.world.stepSimulation(dt, 0);  // exactly one step of dt
  w.writeBack();
  w.triggers.afterStep(w.dispatcher);
}

void PhysicsWorld::sceneUnloading(Scene& scene) { impl_->removeScene(scene); }

void PhysicsWorld::addBody(Rigidbody& body) { impl_->addBody(body); }
void PhysicsWorld::removeBody(Rigidbody& body) { impl_->removeBody(body); }
void PhysicsWorld::bodyChanged(Rigidbody& body) { impl_->bodyChanged(body); }

void PhysicsWorld::bodyMoved(Rigidbody& body) {
  if (BodyState* b = stateOf(body)) impl_->place(*b, true);
}

void PhysicsWorld::addCollider(Collider& collider) { impl_->addCollider(collider); }
void PhysicsWorld::removeCollider(Collider& collider) { impl_->removeCollider(collider); }
void PhysicsWorld::colliderChanged(Collider& collider) { impl_->colliderChanged(collider); }

}  // namespace engine
