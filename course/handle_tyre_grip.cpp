#include "course/handle_tyre_grip.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"

namespace course {
namespace {

constexpr float kAirborneGrace = 0.3f;  // game time in the air before the pull takes over (s)
constexpr float kGripScale = -140;      // grip force per unit of sideways speed and tireGrip, per step second
constexpr float kPullWeights = 2;       // the pull in the air, in the vehicle's weights

// rotation * Vec3::right() and rotation * Vec3::up(), the products with the
// axes' zeros left out (the same values; a zero part may differ in sign).
engine::Vec3 rotatedRight(engine::Quat q) {
  const float ty = 2 * q.z, tz = -2 * q.y;  // 2 (q × right)
  return {1 + (q.y * tz - q.z * ty), ty * q.w - q.x * tz, tz * q.w + q.x * ty};
}
engine::Vec3 rotatedUp(engine::Quat q) {
  const float tx = -2 * q.z, tz = 2 * q.x;  // 2 (q × up)
  return {tx * q.w + q.y * tz, 1 + (q.z * tx - q.x * tz), tz * q.w - q.y * tx};
}

}  // namespace

// Components stay on their object until it is destroyed, so a found one is
// kept; a missing one is looked for again each time, as it may be added later.
vehicle::VehicleController* HandleTyreGrip::findController() const {
  controller_ = object().getComponent<vehicle::VehicleController>();
  return controller_;
}

engine::Rigidbody* HandleTyreGrip::findBody() const {
  body_ = object().getComponent<engine::Rigidbody>();
  return body_;
}

std::optional<std::array<bool, 4>> HandleTyreGrip::groundedWheels() const {
  if (const vehicle::VehicleController* c = controller()) return c->wheelsGrounded();
  return std::nullopt;
}

void HandleTyreGrip::update() {
  const std::optional<std::array<bool, 4>> grounded = groundedWheels();
  if (!grounded) return;
  // Counted without a branch per wheel: wheels leave and touch the ground unpredictably.
  int onGround = 0;
  for (const bool wheel : *grounded) onGround += wheel ? 1 : 0;
  tiresOnGround = onGround;
  if (onGround > 0)
    airTime = 0;
  else
    airTime += engine::Time::deltaTime();
}

void HandleTyreGrip::fixedUpdate() {
  engine::Rigidbody* body = this->body();
  // With the controller on the object there are always grounded flags: only
  // without one is the (possibly overridden) source asked.
  if (!body || (!controller() && !groundedWheels())) return;
  const float d = engine::Time::deltaTime();  // the step length
  const engine::Quat rotation = transform().rotation();
  const engine::Vec3 local = rotation.conjugate() * body->velocity();
  xVel = local.x;
  zVel = local.z;

  if (tiresOnGround > 0 || airTime < kAirborneGrace) {
    body->addForce(rotatedRight(rotation) * (xVel * (tireGrip * kGripScale) * d), engine::ForceMode::Force);
    body->addForce(rotatedUp(rotation) * (-std::fabs(zVel) * downforce * d), engine::ForceMode::Force);
  } else if (airTime > kAirborneGrace) {
    body->addForce(engine::PhysicsWorld::get().gravity() * (body->mass() * kPullWeights),
                   engine::ForceMode::Force);
  }
  // Exactly at the threshold neither applies.
}

}  // namespace course
