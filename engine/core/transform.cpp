/*
 * Stores each pose relative to its parent and works out world values by walking up the parents.
 * World setters turn their input into the parent's space and pass it to the local setters. Parent
 * and child pointers mirror each other and are changed together in setParent, which also keeps the
 * chain free of cycles so that these walks end. Transforms that moved are queued as raw pointers
 * in the engine's moved_ list, with queued_ telling whether one is in it.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <atomic>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace engine {

// Takes the pointer out of the engine's list, which would otherwise dangle. The owner, its scene
// and the engine must still be alive at this point.
Transform::~Transform() {
  if (queued_) std::erase(owner_->scene().engine().moved_, this);
}

// Callers must test queued_ first, as a second call would add a second entry.
void Transform::queueMoved() {
  queued_ = true;
  owner_->scene().engine().moved_.push_back(this);
}

// Keeps watchedBelow_ equal to the sum of watches_ over the whole subtree, this transform
// included. A negative n takes watches away.
void Transform::addWatches(int n) {
  watches_ += n;
  for (Transform* t = this; t; t = t->parent_) t->watchedBelow_ += n;
}

Vec3 Transform::position() const {
  return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

// Multiplies the scales axis by axis and ignores the rotations between them, so it is only
// approximate when a turned child sits under an unevenly scaled parent.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_)
    s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  return s;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  const Vec3 scaled{local.x * localScale_.x, local.y * localScale_.y, local.z * localScale_.z};
  const Vec3 inParent = localRotation_ * scaled + localPosition_;
  return parent_ ? parent_->transformPoint(inParent) : inParent;
}

// Undoes transformPoint in reverse: the outermost parent first, then move, turn and scale at each
// level. The conjugate is the inverse only for a unit quaternion.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
  const Vec3 unrotated = localRotation_.conjugate() * (inParent - localPosition_);
  // An axis scaled to 0 has no inverse; it gives 0 here instead of infinity or NaN.
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
          safeDiv(unrotated.z, localScale_.z)};
}

void Transform::setPosition(Vec3 p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }

void Transform::setRotation(Quat q) { setLocalRotation(parent_ ? parent_->rotation().conjugate() * q : q); }

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
  // The same values as setPosition then setRotation, as one change.
  if (parent_)
    setLocalPositionAndRotation(parent_->inverseTransformPoint(p), parent_->rotation().conjugate() * q);
  else
    setLocalPositionAndRotation(p, q);
}

// Multiplied on the right, so the turn is about the transform's own axes; rotateAround multiplies
// on the left to turn about world axes.
void Transform::rotate(Vec3 eulerDegrees) {
  setLocalRotation(localRotation_ * Quat::euler(eulerDegrees.x, eulerDegrees.y, eulerDegrees.z));
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
  const Quat q = Quat::axisAngle(axis, degrees * kDegToRad);
  const Vec3 p = position();
  setPosition(point + q * (p - point));
  setRotation(q * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 up) {
  const Vec3 dir = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the old rotation stays.
  if (dir.lengthSquared() > 1e-12f) setRotation(Quat::lookRotation(dir, up));
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_ || parent == this) return;
  for (const Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before the links change, because both are computed through the old parent.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  // The watches below move with the subtree.
  for (Transform* p = parent_; p && watchedBelow_ > 0; p = p->parent_) p->watchedBelow_ -= watchedBelow_;
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // Adds to the new ancestors what the loop above took from the old ones, so it must run after
  // parent_ is switched.
  for (Transform* p = parent_; p && watchedBelow_ > 0; p = p->parent_) p->watchedBelow_ += watchedBelow_;
  // Only position and rotation are restored. The local scale is left as it is, so the world scale
  // can change with the parent.
  if (keepWorldPose) {
    setPosition(worldPos);
    setRotation(worldRot);
  }
  markChanged();
  scaleOrParentVersion_ = localVersion_;
  // A transform without a parent counts as being under an active one.
  owner_->refreshActive(parent_ ? parent_->owner_->activeInHierarchy() : true);
}

Transform* Transform::child(int index) const {
  return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

// Looks at direct children only and returns the first with that name, or null.
Transform* Transform::find(std::string_view name) const {
  for (Transform* c : children_)
    if (c->owner_->name == name) return c;
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

}  // namespace engine
