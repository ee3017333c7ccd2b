/*
 * Works out brake torque per wheel and when to hold at rest, reading settings that must outlive
 * the Brakes object.
 */
#include "vehicle/brakes.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

float Brakes::wheelTorque(float pedal, bool handbrake, bool handbrakeWheel) const {
  float torque = std::clamp(pedal, 0.0f, 1.0f) * settings_->maxTorque;
  // Added to the pedal's torque: 12000 + 20000 at the defaults.
  if (handbrake && handbrakeWheel) torque += settings_->handbrakeTorque;
  return torque;
}

bool Brakes::shouldHold(float speed, float drive, bool grounded) const {
  return grounded && drive <= 0 && std::fabs(speed) < settings_->holdSpeed;
}

}  // namespace vehicle
