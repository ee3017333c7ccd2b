/*
 * Builds a cone from stacked box colliders and reports the first time it is disturbed. start()
 * saves the resting position; each fixed step then checks the distance from it and the tilt from
 * upright until touched_ latches, so later knocks add nothing to the score.
 */
#include "course/traffic_cone.h"

#include <algorithm>
#include <cmath>

#include "course/level_score.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace course {

void TrafficCone::addBody(engine::SceneObject& cone) {
  constexpr float kPlate = 0.03f;  // (m)
  const float bottom = -kHeight / 2;
  auto& plate = cone.addComponent<engine::BoxCollider>();
  plate.size = {kBase, kPlate, kBase};
  plate.center = {0, bottom + kPlate / 2, 0};
  // Two tiers narrowing to the top, standing on the plate.
  constexpr float kTier = (kHeight - kPlate) / 2;
  const float widths[] = {0.24f, 0.16f};
  for (int i = 0; i < 2; ++i) {
    auto& tier = cone.addComponent<engine::BoxCollider>();
    tier.size = {widths[i], kTier, widths[i]};
    // Each tier is (0.75 - 0.03) / 2 = 0.36 m high, so the centres lie at -0.165 and 0.195 and the
    // stack ends at 0.375, half of kHeight.
    tier.center = {0, bottom + kPlate + kTier * (static_cast<float>(i) + 0.5f), 0};
  }
  auto& body = cone.addComponent<engine::Rigidbody>();
  body.setMass(kMass);
  body.setCenterOfMass({0, bottom + 0.3f, 0});
}

void TrafficCone::start() { stand_ = transform().position(); }

float TrafficCone::tilt() const {
  // Rounding can leave up.y just past 1, where acos would give NaN.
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
