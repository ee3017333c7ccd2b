/*
 * Guards the fill fraction: 1.5 becomes 1, NaN leaves the old value.
 */
#include "engine/ui/image.h"

#include <cmath>

#include "engine/core/math.h"

namespace engine {

void Image::setFillAmount(float amount) {
  if (std::isnan(amount)) return;
  fillAmount_ = clamp01(amount);
}

}  // namespace engine
