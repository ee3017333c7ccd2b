// Service brake, handbrake, the hold at rest and rolling resistance.
#pragma once

namespace vehicle {

struct BrakeSettings {
  float maxTorque = 12000;        // service brake on each wheel at full pedal (N m)
  float handbrakeTorque = 20000;  // on each handbrake wheel (N m)
  float holdSpeed = 0.3f;  // below this, with no drive asked for, the brakes hold the vehicle still (m/s)
  float rollingResistance = 0.012f;  // rolling drag force per unit of wheel load (-)
};

class Brakes {
 public:
  explicit Brakes(const BrakeSettings& settings) : settings_(&settings) {}

  // Brake torque on one wheel (N m) for a pedal of 0..1 and the handbrake,
  // which acts only on wheels fitted with it.
  float wheelTorque(float pedal, bool handbrake, bool handbrakeWheel) const;
  // Whether the vehicle should be held still: slow, nothing driving it, a wheel on the ground.
  bool shouldHold(float speed, float drive, bool grounded) const;

 private:
  const BrakeSettings* settings_;
};

}  // namespace vehicle
