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
  int onGround = 0;
  for (const bool wheel : *grounded)
    if (wheel) ++onGround;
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
    body->addForce((rotation * engine::Vec3::right()) * (xVel * (tireGrip * kGripScale) * d),
                   engine::ForceMode::Force);
    body->addForce((rotation * engine::Vec3::up()) * (-std::fabs(zVel) * downforce * d),
                   engine::ForceMode::Force);
  } else if (airTime > kAirborneGrace) {
    body->addForce(engine::PhysicsWorld::get().gravity() * (body->mass() * kPullWeights),
                   engine::ForceMode::Force);
  }
  // Exactly at the threshold neither applies.
}

}  // namespace course
