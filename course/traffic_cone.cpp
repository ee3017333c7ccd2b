#include "course/traffic_cone.h"

#include <algorithm>
#include <cmath>

#include "course/level_score.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace course {

void TrafficCone::start() { stand_ = transform().position(); }

float TrafficCone::tilt() const {
  const float up = std::clamp(transform().up().y, -1.0f, 1.0f);
  return std::acos(up) * 57.2957795f;
}

void TrafficCone::fixedUpdate() {
  if (touched_) return;
  const engine::Vec3 moved = transform().position() - stand_;
  if (moved.length() <= kMoveTolerance && tilt() <= kTiltTolerance) return;
  touched_ = true;
  if (score) score->coneTouched();
}

}  // namespace course
