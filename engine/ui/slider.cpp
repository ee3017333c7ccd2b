/*
 * Stores a slider's value fitted to its range and calls the listeners when it really changes.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::setValue(float v) {
  if (std::isnan(v)) return;
  if (wholeNumbers) v = std::round(v);
  v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (v == value_) return;
  value_ = v;
  // Loops over a copy, so a listener that adds or removes listeners cannot invalidate the
  // iteration.
  const std::vector<std::function<void(float)>> listeners = onValueChanged;
  for (const auto& listener : listeners)
    if (listener) listener(v);
}

float Slider::normalizedValue() const {
  const float span = maxValue - minValue;
  if (span == 0) return 0;
  return std::clamp((value_ - minValue) / span, 0.0f, 1.0f);
}

}  // namespace engine
