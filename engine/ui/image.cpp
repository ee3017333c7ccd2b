/*
 * Keeps the fill amount within 0..1 and pairs a star's icon with its colour.
 */
#include "engine/ui/image.h"

#include <cmath>

#include "engine/core/math.h"

namespace engine {

void Image::setFillAmount(float amount) {
  // Comparisons with not-a-number are false, so the clamp can't be counted on; the old amount
  // stays.
  if (std::isnan(amount)) return;
  fillAmount_ = clamp01(amount);
}

Color Image::starColour(bool earned, StarGround ground) {
  if (ground == StarGround::Amber) return earned ? Color{0.14f, 0.10f, 0.05f} : Color{0.42f, 0.28f, 0.06f};
  return earned ? Color{1.0f, 0.80f, 0.15f} : Color{0.66f, 0.69f, 0.76f};
}

void Image::showStar(bool earned, StarGround ground) {
  icon = earned ? Icon::Star : Icon::StarOutline;
  color = starColour(earned, ground);
}

}  // namespace engine
