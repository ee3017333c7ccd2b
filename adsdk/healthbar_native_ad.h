// Healthbar_NativeAd and Healthbar_NativeAd_AG: fill a radial progress image
// from empty to full over `time` seconds of scaled time, once; the fill stays
// full. Two classes, one behaviour. A time of 0 or less fills at once.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class Image;
}

namespace adsdk {

class RadialFillBar : public engine::Behaviour {
 public:
  engine::Image* circularSilder = nullptr;  // the progress image; its fill amount is animated
  float time = 0;                           // seconds from empty to full (s)

  void start() override;   // fill amount 0
  void update() override;  // fill amount + frame time / time, clamped to 0..1
};

class Healthbar_NativeAd final : public RadialFillBar {
  BY_BEHAVIOUR(Healthbar_NativeAd)
};

class Healthbar_NativeAd_AG final : public RadialFillBar {
  BY_BEHAVIOUR(Healthbar_NativeAd_AG)
};

}  // namespace adsdk
