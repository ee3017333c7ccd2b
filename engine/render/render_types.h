// Plain values the renderer draws with: colours and the scene's light and fog.
#pragma once

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {

// One sun, an even ambient term and linear distance fog towards the sky colour.
struct RenderSettings {
  Color sky{0.53f, 0.72f, 0.90f};            // clear colour and fog colour
  Vec3 sunDirection{-0.35f, -0.80f, 0.48f};  // the way the light travels (world, need not be unit)
  Color sunColor{1.0f, 0.96f, 0.88f};
  float sunIntensity = 1.0f;
  Color ambient{0.40f, 0.43f, 0.48f};
  float fogStart = 120;  // m from the camera where fog begins
  float fogEnd = 600;    // m where only the sky colour is left; fog is off when not above fogStart
};

}  // namespace engine
