/*
 * Moves a picture's colour towards its target by a share of the distance left each frame, so a
 * fade starts fast and slows down instead of ending at a set time.
 */
#include "adsdk/screen_fader.h"

#include "adsdk/icon_visuals.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace adsdk {
namespace {

engine::Color lerp(const engine::Color& from, const engine::Color& to, float t) {
  t = engine::clamp01(t);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

}  // namespace

void ScreenFader::start() {
  if (auto* image = object().getComponent<engine::Image>()) {
    FadeImg = image;
  } else if (auto* renderer = object().getComponent<SpriteRenderer>()) {
    sr = renderer;
  }
  // While fadeSpeed is still 0 this fade takes steps of zero and the colour stays as it is.
  DoFade = false;
  UnDoFade = true;
}

void ScreenFader::update() {
  engine::Color* color = sr ? &sr->color : FadeImg ? &FadeImg->color : nullptr;
  if (!color) return;
  const float step = fadeSpeed * engine::Time::unscaledDeltaTime();
  // At speed 3 and a 0.1 s frame, step is 0.3: alpha 1 becomes 0.7, then 0.49.
  if (DoFade) *color = lerp(*color, engine::Color::clear(), step);
  if (UnDoFade) *color = lerp(*color, engine::Color::white(), step);
}

void ScreenFader::FadeToBlack(float setfadespeed) {
  fadeSpeed = setfadespeed;
  DoFade = true;
  UnDoFade = false;
}

void ScreenFader::FadeToClear(float setfadespeed) {
  fadeSpeed = setfadespeed;
  DoFade = false;
  UnDoFade = true;
}

}  // namespace adsdk
