#include "adsdk/healthbar_native_ad.h"

#include "engine/core/time.h"
#include "engine/ui/image.h"

namespace adsdk {

void RadialFillBar::start() {
  if (circularSilder) circularSilder->setFillAmount(0);
}

void RadialFillBar::update() {
  if (!circularSilder) return;
  // No duration: the fill is complete at once rather than divided by zero.
  if (!(time > 0)) {
    circularSilder->setFillAmount(1);
    return;
  }
  circularSilder->setFillAmount(circularSilder->fillAmount() + engine::Time::deltaTime() / time);
}

}  // namespace adsdk
