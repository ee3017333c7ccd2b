// Plain values the renderer draws with: colours and the scene's light and fog.
#pragma once

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {

// One sun, hemisphere ambient light and distance fog towards the sky at the
// horizon. Colours are as authored (sRGB); the renderer lights in linear light.
struct RenderSettings {
  Color sky{0.53f, 0.72f, 0.90f};            // the sky at the horizon, and the fog's colour
  Color skyZenith{0.24f, 0.46f, 0.80f};      // the sky straight up
  Vec3 sunDirection{-0.35f, -0.80f, 0.48f};  // the way the light travels (world, need not be unit)
  Color sunColor{1.0f, 0.96f, 0.88f};
  float sunIntensity = 1.0f;
  Color ambient{0.52f, 0.58f, 0.66f};        // ambient light from the sky, on faces that look up
  Color groundAmbient{0.36f, 0.34f, 0.30f};  // ambient light bounced off the ground, on faces that look down
  // The courses stand a few hundred metres above their ground: fog that starts
  // near lets the ground far below fade into the sky.
  float fogStart = 300;  // m from the camera where fog begins
  float fogEnd = 2400;   // m where only the sky colour is left; fog is off when not above fogStart
};

}  // namespace engine
