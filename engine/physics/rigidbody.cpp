/*
 * Turns gameplay calls into work for the physics world: settings are stored here and the world is
 * told to apply them, while velocities go straight to the Bullet body. Pushes are not handed to
 * Bullet at once but summed by kind in the BodyState, which the world owns and reads at the coming
 * step. Without that state, pushes and velocities are dropped, while settings are kept for when
 * the body is built.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"

namespace engine {

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  // detached() clears world_, so a body that was detached first is not removed twice.
  if (world_ && state_) world_->removeBody(*this);
}

void Rigidbody::attached() {
  // A repeated call must not add the body to the world a second time.
  if (state_) return;
  world_ = &PhysicsWorld::of(object().scene().engine());
  world_->addBody(*this);
}

void Rigidbody::detached() {
  if (world_) world_->removeBody(*this);
  world_ = nullptr;
}

void Rigidbody::activeChanged(bool) {
  if (world_) world_->bodyChanged(*this);
}

void Rigidbody::setMass(float kg) {
  // A negative mass is stored as 0, which makes the body act as kinematic.
  mass_ = std::max(kg, 0.0f);
  if (world_) world_->bodyChanged(*this);
}

void Rigidbody::setKinematic(bool on) {
  kinematic_ = on;
  if (world_) world_->bodyChanged(*this);
}

void Rigidbody::setUseGravity(bool on) {
  useGravity_ = on;
  if (world_) world_->bodyChanged(*this);
}

void Rigidbody::setCenterOfMass(Vec3 local) {
  centerOfMass_ = local;
  if (world_) world_->bodyChanged(*this);
}

Vec3 Rigidbody::velocity() const { return state_ ? fromBt(state_->rigid->getLinearVelocity()) : Vec3{}; }

void Rigidbody::setVelocity(Vec3 v) {
  if (!state_) return;
  state_->rigid->setLinearVelocity(toBt(v));
  // Bullet does not wake a sleeping body when its velocity is set, so it is woken here; a zero
  // velocity lets it sleep on.
  if (v != Vec3{}) state_->rigid->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  return state_ ? fromBt(state_->rigid->getAngularVelocity()) : Vec3{};
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  if (!state_) return;
  state_->rigid->setAngularVelocity(toBt(w));
  if (w != Vec3{}) state_->rigid->activate(true);
}

Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
  if (!state_) return {};
  const btRigidBody& r = *state_->rigid;
  // Bullet wants the offset from the center of mass in world axes and adds the spin's share: with
  // no linear velocity and a spin of (0, 2, 0), a point 1 m along +x moves at (0, 0, -2).
  return fromBt(r.getVelocityInLocalPoint(toBt(worldPoint) - r.getCenterOfMassPosition()));
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (state_) return fromBt(state_->rigid->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * centerOfMass_;
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
  if (!state_) return;
  BodyState& s = *state_;
  s.pending = true;
  switch (mode) {
    case ForceMode::Force:
      s.force += force;
      break;
    case ForceMode::Acceleration:
      s.acceleration += force;
      break;
    case ForceMode::Impulse:
      s.impulse += force;
      break;
    case ForceMode::VelocityChange:
      s.deltaV += force;
      break;
  }
}

void Rigidbody::addRelativeForce(Vec3 localForce, ForceMode mode) {
  addForce(transform().rotation() * localForce, mode);
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
  if (!state_) return;
  addForce(force, mode);
  // The turning part: the modes that ignore the mass act as if pushed by a mass-scaled force.
  const Vec3 arm = cross(worldPoint - worldCenterOfMass(), force);
  BodyState& s = *state_;
  s.pending = true;
  switch (mode) {
    case ForceMode::Force:
      s.torque += arm;
      break;
    case ForceMode::Acceleration:
      // A push of (0, 0, 10) applied 1 m along +x from the center gives an arm of (0, -10, 0);
      // with mass 2 the torque is (0, -20, 0).
      s.torque += arm * mass_;
      break;
    case ForceMode::Impulse:
      s.angularImpulse += arm;
      break;
    case ForceMode::VelocityChange:
      s.angularImpulse += arm * mass_;
      break;
  }
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
  if (!state_) return;
  BodyState& s = *state_;
  s.pending = true;
  switch (mode) {
    case ForceMode::Force:
      s.torque += torque;
      break;
    case ForceMode::Acceleration:
      s.angularAccel += torque;
      break;
    case ForceMode::Impulse:
      s.angularImpulse += torque;
      break;
    case ForceMode::VelocityChange:
      s.deltaW += torque;
      break;
  }
}

void Rigidbody::setPose(Vec3 position, Quat rotation) {
  transform().setPositionAndRotation(position, rotation);
  // The world is handed only the component, so the transform must already hold the new pose.
  if (world_) world_->bodyMoved(*this);
}

void Rigidbody::stop() {
  if (!state_) return;
  btRigidBody& r = *state_->rigid;
  r.setLinearVelocity(btVector3(0, 0, 0));
  r.setAngularVelocity(btVector3(0, 0, 0));
  r.clearForces();
  BodyState& s = *state_;
  // Pushes queued earlier must go too, or the next step would set the stopped body moving again.
  s.force = s.torque = s.acceleration = s.angularAccel = Vec3{};
  s.impulse = s.angularImpulse = s.deltaV = s.deltaW = Vec3{};
  s.pending = false;
}

void Rigidbody::wakeUp() {
  if (state_) state_->rigid->activate(true);
}

btRigidBody* Rigidbody::native() const { return state_ ? state_->rigid.get() : nullptr; }

}  // namespace engine
