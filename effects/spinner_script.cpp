/*
 * Each update adds deltaTime / time to the image's fill and empties it at 1: with time 2, a 1/60 s
 * frame adds 1/120.
 */
#include "effects/spinner_script.h"

#include "engine/core/time.h"
#include "engine/ui/image.h"

namespace effects {

void SpinnerScript::start() {
  engine::Time::setTimeScale(1);
  if (circularSilder) circularSilder->setFillAmount(0);
}

void SpinnerScript::update() {
  if (!circularSilder || time <= 0) return;
  circularSilder->setFillAmount(circularSilder->fillAmount() + engine::Time::deltaTime() / time);
  if (circularSilder->fillAmount() >= 1) circularSilder->setFillAmount(0);
}

}  // namespace effects
