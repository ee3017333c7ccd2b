#include "engine/ui/scale_pulse.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace engine {

void ScalePulse::onEnable() {
  rest_ = transform().localScale();
  elapsed_ = 0;
}

void ScalePulse::update() {
  elapsed_ += unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  // 0 at rest, 1 at the peak: half a cosine wave shifted up.
  const float wave = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPiDouble * frequency * elapsed_));
  transform().setLocalScale(rest_ * (1 + amplitude * wave));
}

void ScalePulse::onDisable() { transform().setLocalScale(rest_); }

}  // namespace engine
