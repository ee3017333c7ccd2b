// Steering: a wheel angle limit that tightens with speed so a heavy vehicle
// cannot be turned hard enough at speed to tip, and a finite steering rate.
#pragma once

namespace vehicle {

struct SteeringSettings {
  float maxAngle = 35;  // limit at walking pace (deg)
  float minAngle = 1;   // the limit never falls below this, at any speed (deg)
  float lateralAccelerationLimit =
      3.5f;         // the limit keeps speed^2 * tan(angle) / wheelbase under this (m/s^2)
  float rate = 70;  // how fast the wheels turn (deg/s)
};

class Steering {
 public:
  explicit Steering(const SteeringSettings& settings) : settings_(&settings) {}

  // Largest wheel angle allowed at this speed for this wheelbase (rad).
  float limit(float speed, float wheelbase) const;
  // Moves the wheel angle towards input × limit at the steering rate.
  void update(float input, float speed, float wheelbase, float dt);

  float angle() const { return angle_; }  // current wheel angle, positive to the right (rad)
  void setAngle(float radians) { angle_ = radians; }

 private:
  const SteeringSettings* settings_;
  float angle_ = 0;  // (rad)
  // The last grip limit's atan argument and result: a physics step asks for the
  // same speed from the controller and the autopilot.
  mutable float atanOf_ = 0, atan_ = 0;
};

}  // namespace vehicle
