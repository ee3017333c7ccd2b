// The engine: torque over engine speed, idle and rev limit, engine braking.
#pragma once

#include <vector>

namespace vehicle {

struct TorquePoint {
  float rpm = 0;       // engine speed (rpm)
  float fraction = 1;  // share of the peak torque at that speed (0..1)
};

struct EngineSettings {
  float maxTorque = 1800;  // peak torque at the flywheel (N m)
  float idleRpm = 700;     // slowest running speed; the clutch slips below it (rpm)
  float maxRpm = 2500;     // rev limit: no drive torque at or above it (rpm)
  // Full-throttle torque over engine speed, sorted by rpm; flat beyond its ends.
  std::vector<TorquePoint> torqueCurve = {{700, 0.7f}, {1200, 1.0f}, {1800, 1.0f}, {2500, 0.75f}};
  float engineBraking = 0.15f;  // drag torque off throttle at the rev limit, share of peak torque (0..1)
  float freeRevRate = 3000;     // how fast the engine speed follows the pedal with the clutch open (rpm/s)
};

class VehicleEngine {
 public:
  explicit VehicleEngine(const EngineSettings& settings) : settings_(&settings), rpm_(settings.idleRpm) {}

  // Full-throttle torque at an engine speed, from the curve (N m); 0 at the rev limit.
  float fullTorqueAt(float rpm) const;

  // Advances the engine speed: locked to the driveline when the clutch is in
  // (never below idle, never above the limit), else free-revving towards the pedal.
  void update(float drivelineRpm, float throttle, bool clutchEngaged, float dt);

  // Drive torque at the current speed for a pedal of 0..1 (N m).
  float driveTorque(float throttle) const { return throttle * fullTorqueAt(rpm_); }
  // Drag torque with the pedal up, growing from 0 at idle to its setting at the limit (N m).
  float brakingTorque() const;

  float rpm() const { return rpm_; }
  void setRpm(float rpm) { rpm_ = rpm; }

 private:
  const EngineSettings* settings_;
  float rpm_;  // engine speed (rpm)
};

}  // namespace vehicle
