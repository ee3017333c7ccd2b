/*
 * Checks every frame whether its own object's image holds a sprite, and switches the close button
 * to match.
 */
#include "adsdk/mini_ad_hide.h"

#include "engine/core/object.h"
#include "engine/ui/image.h"

namespace adsdk {

void MiniAd_Hide::update() {
  if (!closebtn) return;
  const auto* image = object().getComponent<engine::Image>();
  closebtn->setActive(image && image->hasSprite());
}

void MiniAd_Hide::HideMiniAd() { object().setActive(false); }

}  // namespace adsdk
