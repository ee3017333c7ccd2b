// Steering: a wheel angle limit that tightens with speed so a heavy vehicle
// cannot be turned hard enough at speed to tip, a finite steering rate, and
// the ease of the player's on/off steering (keys, on-screen buttons).
#pragma once

namespace vehicle {

struct SteeringSettings {
  float maxAngle = 35;  // limit at walking pace (deg)
  float minAngle = 1;   // the limit never falls below this, at any speed (deg)
  float lateralAccelerationLimit =
      3.5f;         // the limit keeps speed^2 * tan(angle) / wheelbase under this (m/s^2)
  float rate = 70;  // how fast the wheels turn (deg/s)
  // On/off steering eases in and back to centre; both rates, shares of full
  // lock per second, fall with speed as rate / (1 + speed / easeHalfSpeed),
  // so a tap at speed is a small correction.
  float easeInRate = 3;     // towards full lock at rest (1/s)
  float easeOutRate = 6;    // back to centre, or across it, at rest (1/s)
  float easeHalfSpeed = 5;  // speed at which both rates are halved (m/s)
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

// The player's on/off steering demand eased over time: it moves towards the
// keys' -1, 0 or 1 at the ease-in rate and back to centre at the ease-out rate.
class SteeringEase {
 public:
  explicit SteeringEase(const SteeringSettings& settings) : settings_(&settings) {}

  // Moves towards `target` (-1..1) over `dt` at `speed` (m/s); `sensitivity`
  // multiplies both rates. Returns the eased demand.
  float update(float target, float speed, float sensitivity, float dt);
  float value() const { return value_; }  // eased demand (-1..1), positive right
  void reset() { value_ = 0; }

 private:
  const SteeringSettings* settings_;
  float value_ = 0;  // (-1..1)
};

}  // namespace vehicle
