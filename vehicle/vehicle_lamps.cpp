/*
 * Sets the glow of both lamp meshes every frame from the input, speed and gear of the
 * VehicleController on the same object, and does nothing until one is found.
 */
#include "vehicle/vehicle_lamps.h"

#include "engine/core/object.h"
#include "engine/render/mesh.h"
#include "vehicle/vehicle_controller.h"

namespace vehicle {

namespace {
constexpr float kPedalThreshold = 0.05f;  // a resting foot on the pedal does not light them
constexpr float kRollingForward = 0.5f;   // m/s
}  // namespace

// The speed test tells braking from reversing: throttle -1 at 3 m/s lights the lamps, at 0.3 m/s
// it does not.
bool VehicleLamps::braking(float brake, bool handbrake, float throttle, float forwardSpeed) {
  return brake > kPedalThreshold || handbrake ||
         (throttle < -kPedalThreshold && forwardSpeed > kRollingForward);
}

void VehicleLamps::update() {
  if (!controller_) controller_ = object().getComponent<VehicleController>();
  if (!controller_) return;
  const VehicleInput& in = controller_->input();
  const bool brakeOn = braking(in.brake, in.handbrake, in.throttle, controller_->speed());
  const bool reverseOn = reversing(controller_->gear());
  if (brakeLamps) brakeLamps->material.emissive = brakeOn ? brakeGlow : engine::Color::clear();
  if (reverseLamps) reverseLamps->material.emissive = reverseOn ? reverseGlow : engine::Color::clear();
}

}  // namespace vehicle
