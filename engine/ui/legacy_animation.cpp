/*
 * Moves and turns an object along a sine around a stored rest pose, computed afresh from the clock
 * each frame, so errors don't build up.
 */
#include "engine/ui/legacy_animation.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace engine {
void LegacyAnimation::play() {
  // Taken once only: replaying after a stop in mid-swing would otherwise make the displaced pose
  // the new rest.
  if (!hasRest_) {
    restPosition_ = transform().localPosition();
    restRotation_ = transform().localRotation();
    hasRest_ = true;
  }
  playing_ = true;
  elapsed_ = 0;
  pose(0);
}

void LegacyAnimation::stop() { playing_ = false; }

void LegacyAnimation::onEnable() {
  if (playAutomatically) play();
}

void LegacyAnimation::update() {
  if (!playing_) return;
  elapsed_ += Time::deltaTime();
  if (period > 0) elapsed_ = std::fmod(elapsed_, static_cast<double>(period));
  pose(elapsed_);
}

void LegacyAnimation::pose(double t) {
  // With period 2, t = 0.5 gives sin(pi / 2) = 1, the full amplitude.
  const float swing = period > 0 ? static_cast<float>(std::sin(2 * kPiDouble * t / period)) : 0.0f;
  const Vec3 angles = rotateAmplitude * swing;
  transform().setLocalPositionAndRotation(restPosition_ + moveAmplitude * swing,
                                          restRotation_ * Quat::euler(angles.x, angles.y, angles.z));
}

}  // namespace engine
