// Transforms mirrored into the world before each step and ray: static
// colliders and kinematic bodies follow theirs, a dynamic body whose
// transform was set is teleported, colliders that moved on their body update
// its compound, and colliders that were scaled or changed body are linked again.
#include <algorithm>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_pose.h"
#include "engine/physics/moving_trigger_box.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

Vec3 scaled(Vec3 v, Vec3 s) { return {v.x * s.x, v.y * s.y, v.z * s.z}; }

}  // namespace

ChainVersions chainVersions(const Transform& t, const Transform* bodyTransform) {
  ChainVersions v;
  bool below = true;
  for (const Transform* p = &t; p; p = p->parent()) {
    if (p == bodyTransform) below = false;
    v.all = std::max(v.all, p->localVersion());
    if (below) v.belowBody = std::max(v.belowBody, p->localVersion());
    v.scaleOrParent = std::max(v.scaleOrParent, p->scaleOrParentVersion());
  }
  return v;
}

// Walks local values, so a child that did not move gives the same numbers every step.
void relativePose(const Collider& c, const SceneObject& bodyObject, Vec3& position, Quat& rotation) {
  Vec3 p = c.center;
  Quat q{};
  for (const Transform* t = &c.transform(); t && t != &bodyObject.transform; t = t->parent()) {
    p = t->localRotation() * scaled(p, t->localScale()) + t->localPosition();
    q = t->localRotation() * q;
  }
  position = scaled(p, bodyObject.transform.lossyScale());
  rotation = q;
}

btTransform staticPose(const Collider& c) {
  const Transform& t = c.transform();
  return btTransform(toBt(t.rotation()), toBt(t.transformPoint(c.center)));
}

void rememberPoseSource(ColliderState& cs, const ChainVersions& v) {
  cs.seenBelowBody = v.belowBody;
  cs.seenScaleOrParent = v.scaleOrParent;
  cs.seenCenter = cs.collider->center;
}

void PhysicsWorld::Impl::syncPoses() {
  // In serial order. Relinking a collider takes it out of the world and puts
  // it back unless it is left out.
  for (ColliderState* cs : movedColliders.take(records))
    if (cs->linked) mirror(*cs);
  for (auto& b : records.bodies) {
    if (b->compoundDirty) rebuildCompound(*b);
    if (!b->inWorld) continue;
    if (b->transform->version() != b->seenVersion)
      place(*b, b->dynamic);
    else
      placeTriggers(*b);
  }
}

// Mirrors one linked collider's transform if its version changed.
void PhysicsWorld::Impl::mirror(ColliderState& cs) {
  const Transform& t = *cs.transform;
  const ChainVersions v = chainVersions(t, cs.body ? cs.body->transform : nullptr);
  if (v.all == cs.seenVersion) return;
  cs.seenVersion = v.all;
  // Scale and owner change only with a scale or parent change in the chain
  // (bodies added or removed relink by themselves).
  const bool sameScaleAndOwner = v.scaleOrParent == cs.seenScaleOrParent;
  // Only the body or what is above it moved (its own write-back, mostly): the
  // pose on the body is what it was.
  if (cs.body && sameScaleAndOwner && v.belowBody == cs.seenBelowBody && cs.collider->center == cs.seenCenter)
    return;
  if (!sameScaleAndOwner) {
    // A collider moved under another body (or out from under one) changes hands here.
    if (t.lossyScale() != cs.scale || ownerOf(*cs.collider) != cs.body) {
      unlink(cs);
      link(cs);
      return;
    }
    cs.seenScaleOrParent = v.scaleOrParent;
  }
  if (BodyState* b = cs.body) {
    Vec3 p;
    Quat q;
    relativePose(*cs.collider, b->body->object(), p, q);
    rememberPoseSource(cs, v);
    if (p == cs.relPosition && q == cs.relRotation) return;
    cs.relPosition = p;
    cs.relRotation = q;
    cs.childPose = btTransform(toBt(q), toBt(p - b->com));
    if (!cs.trigger && !b->compoundDirty && cs.childIndex >= 0) {
      b->compound->updateChildTransform(cs.childIndex, cs.childPose);
      updateAabb(b->rigid.get());  // a body asleep is not refreshed by the step
    }
    return;
  }
  cs.object->setWorldTransform(staticPose(*cs.collider));
  // A trigger is always active, and the step refreshes an active object's
  // bounds before it looks for overlaps; rays pass triggers by. Only a
  // sleeping static piece needs its bounds moved here.
  if (cs.trigger)
    coverSweep(cs, broadphase, dispatcher);
  else if (!cs.object->isActive())
    updateAabb(cs.object.get());
}

}  // namespace engine
