#include "vehicle/steering.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace vehicle {

float Steering::limit(float speed, float wheelbase) const {
  const SteeringSettings& s = *settings_;
  const float maxAngle = s.maxAngle * engine::kDegToRad;
  const float minAngle = std::min(s.minAngle, s.maxAngle) * engine::kDegToRad;
  const float v2 = speed * speed;
  if (v2 < 1e-4f || wheelbase <= 0) return maxAngle;
  // Steady cornering: lateral acceleration = v^2 / R with R = wheelbase / tan(angle).
  const float x = s.lateralAccelerationLimit * wheelbase / v2;
  if (x != atanOf_) {
    atanOf_ = x;
    atan_ = std::atan(x);
  }
  const float byGrip = atan_;
  return std::clamp(byGrip, minAngle, maxAngle);
}

void Steering::update(float input, float speed, float wheelbase, float dt) {
  const float wanted = std::clamp(input, -1.0f, 1.0f) * limit(speed, wheelbase);
  const float step = settings_->rate * engine::kDegToRad * dt;
  angle_ = std::clamp(wanted, angle_ - step, angle_ + step);
}

float SteeringEase::update(float target, float speed, float sensitivity, float dt) {
  const SteeringSettings& s = *settings_;
  target = std::clamp(target, -1.0f, 1.0f);
  const float slowing = 1 + std::fabs(speed) / s.easeHalfSpeed;
  // Away from centre on the same side eases in; anything else returns first.
  const bool outwards = target * value_ >= 0 && std::fabs(target) > std::fabs(value_);
  const float rate = (outwards ? s.easeInRate : s.easeOutRate) * sensitivity / slowing;
  const float step = rate * std::max(dt, 0.0f);
  float next = std::clamp(target, value_ - step, value_ + step);
  // Coming back across the centre stops there; the next step eases in from it.
  if (!outwards && next * value_ < 0) next = 0;
  value_ = next;
  return value_;
}

}  // namespace vehicle
