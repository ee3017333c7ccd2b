#include "engine/ui/legacy_animation.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// std::fmod(t, p) for p > 0 without the call while t is under two periods, as
// it is when the clip moves on a frame at a time: below p it is t itself, and
// from p up to 2p it is t - p, which is exact there.
double wrapped(double t, double p) {
  if (t >= 0 && t < p) return t;
  if (t >= p && t < p + p) return t - p;
  return std::fmod(t, p);
}

}  // namespace

void LegacyAnimation::play() {
  if (!hasRest_) {
    restPosition_ = transform().localPosition();
    restRotation_ = transform().localRotation();
    restTurnedByNothing_ = restRotation_ * Quat{};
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
  if (period > 0) elapsed_ = wrapped(elapsed_, static_cast<double>(period));
  pose(elapsed_);
}

void LegacyAnimation::pose(double t) {
  constexpr double kTwoPi = 6.283185307179586;
  const float swing = period > 0 ? sinAsFloat(kTwoPi * t / period) : 0.0f;
  const Vec3 angles = rotateAmplitude * swing;
  // Quat::euler of no angles is the identity, and the rest rotation times it is kept.
  const bool turns = angles.x != 0 || angles.y != 0 || angles.z != 0;
  const Vec3 position = restPosition_ + moveAmplitude * swing;
  Transform& tr = transform();
  if (turns) {
    tr.setLocalPositionAndRotation(position, restRotation_ * Quat::euler(angles.x, angles.y, angles.z));
    stillPoseVersion_ = 0;
    return;
  }
  if (tr.localVersion() == stillPoseVersion_)
    tr.setLocalPosition(position);
  else
    tr.setLocalPositionAndRotation(position, restTurnedByNothing_);
  stillPoseVersion_ = tr.localVersion();
}

}  // namespace engine
