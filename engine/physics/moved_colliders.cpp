#include "engine/physics/moved_colliders.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/transform.h"

namespace engine {

void MovedColliders::add(ColliderState& cs, Transform& transform, Engine& engine) {
  if (!engine_) engine_ = &engine;
  transform.watch();
  // The newest collider goes at the end of its transform's chain.
  ColliderState* last = transform.colliderLink();
  if (!last) {
    transform.setColliderLink(&cs);
    return;
  }
  while (last->nextOnTransform) last = last->nextOnTransform;
  last->nextOnTransform = &cs;
}

void MovedColliders::remove(ColliderState& cs, Transform& transform) {
  transform.unwatch();
  if (transform.colliderLink() == &cs) {
    transform.setColliderLink(cs.nextOnTransform);
  } else {
    for (ColliderState* p = transform.colliderLink(); p; p = p->nextOnTransform)
      if (p->nextOnTransform == &cs) {
        p->nextOnTransform = cs.nextOnTransform;
        break;
      }
  }
  cs.nextOnTransform = nullptr;
}

const std::vector<ColliderState*>& MovedColliders::take(const PhysicsRecords& records) {
  moved_.clear();
  if (!engine_) return moved_;
  engine_->takeMovedTransforms(movedTransforms_);
  if (movedTransforms_.empty()) return moved_;
  if (bodyTransformsDirty_) {
    bodyTransformsDirty_ = false;
    bodyTransforms_.clear();
    for (const auto& b : records.bodies) bodyTransforms_.push_back(b->transform);
  }
  // A body's transform that only moved (a write-back, mostly) leaves the
  // colliders below it where they were on their bodies: below it, every
  // collider belongs to it or to a body further down, and what changed in
  // between was queued itself. A scale or parent change of its own since the
  // last take reaches everything below.
  const uint64_t since = takenAt_;
  takenAt_ = Transform::latestVersion();
  for (Transform* t : movedTransforms_) {
    const bool onlyMovedBody =
        t->scaleOrParentVersion() <= since &&
        std::find(bodyTransforms_.begin(), bodyTransforms_.end(), t) != bodyTransforms_.end();
    if (onlyMovedBody)
      collectAt(*t);
    else
      walk_.push_back(t);
  }
  while (!walk_.empty()) {
    Transform* t = walk_.back();
    walk_.pop_back();
    collectAt(*t);
    for (Transform* c : t->children())
      if (c->watchedBelow()) walk_.push_back(c);
  }
  std::stable_sort(moved_.begin(), moved_.end(),
                   [](const ColliderState* x, const ColliderState* y) { return x->serial < y->serial; });
  for (ColliderState* cs : moved_) cs->moved = false;
  return moved_;
}

// Adds the colliders on `t` to this take's moved ones.
void MovedColliders::collectAt(const Transform& t) {
  for (ColliderState* cs = t.colliderLink(); cs; cs = cs->nextOnTransform)
    if (!cs->moved) {
      cs->moved = true;
      moved_.push_back(cs);
    }
}

}  // namespace engine
