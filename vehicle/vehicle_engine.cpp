/*
 * Turns the engine speed into full-throttle and drag torque, while update moves that speed between
 * idle and the rev limit. Settings are read through a pointer, so they must outlive the engine,
 * and edits show at the next call.
 */
#include "vehicle/vehicle_engine.h"

#include <algorithm>

namespace vehicle {

float VehicleEngine::fullTorqueAt(float rpm) const {
  const EngineSettings& s = *settings_;
  if (rpm >= s.maxRpm) return 0;
  const auto& curve = s.torqueCurve;
  if (curve.empty()) return s.maxTorque;
  if (rpm <= curve.front().rpm) return curve.front().fraction * s.maxTorque;
  for (size_t i = 1; i < curve.size(); ++i) {
    const TorquePoint& a = curve[i - 1];
    const TorquePoint& b = curve[i];
    if (rpm <= b.rpm) {
      const float span = b.rpm - a.rpm;
      // With the default curve, 950 rpm gives t = 250 / 500 = 0.5 and so 0.85 of the peak torque.
      const float t = span > 0 ? (rpm - a.rpm) / span : 1.0f;
      return (a.fraction + (b.fraction - a.fraction) * t) * s.maxTorque;
    }
  }
  return curve.back().fraction * s.maxTorque;
}

void VehicleEngine::update(float drivelineRpm, float throttle, bool clutchEngaged, float dt) {
  const EngineSettings& s = *settings_;
  if (clutchEngaged) {
    rpm_ = std::clamp(drivelineRpm, s.idleRpm, s.maxRpm);
    return;
  }
  const float wanted = s.idleRpm + std::clamp(throttle, 0.0f, 1.0f) * (s.maxRpm - s.idleRpm);
  const float step = s.freeRevRate * dt;
  // At 3000 rpm/s and a dt of 0.02 s the speed moves by at most 60 rpm.
  rpm_ = std::clamp(wanted, rpm_ - step, rpm_ + step);
}

float VehicleEngine::brakingTorque() const {
  const EngineSettings& s = *settings_;
  const float span = s.maxRpm - s.idleRpm;
  const float t = span > 0 ? std::clamp((rpm_ - s.idleRpm) / span, 0.0f, 1.0f) : 0.0f;
  return t * s.engineBraking * s.maxTorque;
}

}  // namespace vehicle
