// ScreenFader: fades the picture of its object (the sprite renderer or the UI
// image) towards transparent black or back towards opaque white. The
// cross-promotion icons use it between the frames of their cycle. Fades run in
// unscaled time, so a paused game still fades.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/ui/image.h"

namespace adsdk {

class SpriteRenderer;

class ScreenFader : public engine::Behaviour {
  BY_BEHAVIOUR(ScreenFader)
 public:
  float fadeSpeed = 0;               // share of the remaining way covered per second (1/s)
  SpriteRenderer* sr = nullptr;      // the object's sprite renderer, when it has no UI image
  engine::Image* FadeImg = nullptr;  // the object's UI image
  bool DoFade = false;               // fading towards transparent black
  bool UnDoFade = false;             // fading towards opaque white

  // Takes the object's UI image, or else its sprite renderer; starts fading in.
  void start() override;
  // One step of each fade that is on: colour = lerp(colour, target, fadeSpeed x
  // unscaled frame time, clamped to 0..1). Does nothing without a picture.
  void update() override;

  void FadeToBlack(float setfadespeed);
  void FadeToClear(float setfadespeed);
};

}  // namespace adsdk
