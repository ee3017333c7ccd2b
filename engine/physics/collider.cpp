/*
 * Passes a collider's life cycle and setting changes to its engine's PhysicsWorld, which unlinks a
 * switched-off collider at once but leaves rebuilding to the next step or ray.
 */
#include "engine/physics/collider.h"

#include "engine/core/object.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Collider::~Collider() {
  // Both are null after the world's shutdown, and detached() clears them too, so removal never
  // runs twice.
  if (world_ && state_) world_->removeCollider(*this);
}

void Collider::attached() {
  if (state_) return;
  world_ = &PhysicsWorld::of(object().scene().engine());
  world_->addCollider(*this);
}

void Collider::detached() {
  if (world_) world_->removeCollider(*this);
  world_ = nullptr;
}

void Collider::activeChanged(bool) {
  if (world_) world_->colliderChanged(*this);
}

void Collider::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (world_) world_->colliderChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // While linked this is the body last linked to, so a re-parent shows only after the next sync.
  if (state_ && state_->linked) return state_->body ? state_->body->body : nullptr;
  return object().getComponentInParent<Rigidbody>();
}

void Collider::rebuild() {
  if (world_) world_->colliderChanged(*this);
}

}  // namespace engine
