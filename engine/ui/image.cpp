#include "engine/ui/image.h"

#include <cmath>

#include "engine/core/math.h"

namespace engine {

void Image::setFillAmount(float amount) {
  if (std::isnan(amount)) return;
  fillAmount_ = clamp01(amount);
}

Color Image::starColour(bool earned) {
  return earned ? Color{1.0f, 0.80f, 0.15f} : Color{0.52f, 0.54f, 0.60f};
}

}  // namespace engine
