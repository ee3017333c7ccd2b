// Plain values the renderer draws with: colours and the scene's light and fog.
#pragma once

#include "engine/core/math.h"

namespace engine {

// Linear RGBA, each channel 0..1. Alpha below 1 is drawn blended, after the opaque meshes.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;

  static constexpr Color white() { return {1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0}; }
  static constexpr Color green() { return {0, 1, 0}; }
  static constexpr Color blue() { return {0, 0, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f}; }
};

// One sun, an even ambient term and linear distance fog towards the sky colour.
struct RenderSettings {
  Color sky{0.53f, 0.72f, 0.90f};            // clear colour and fog colour
  Vec3 sunDirection{-0.35f, -0.80f, 0.48f};  // the way the light travels (world, need not be unit)
  Color sunColor{1.0f, 0.96f, 0.88f};
  float sunIntensity = 0.75f;
  Color ambient{0.42f, 0.45f, 0.50f};
  float fogStart = 120;  // m from the camera where fog begins
  float fogEnd = 600;    // m where only the sky colour is left; fog is off when not above fogStart
};

}  // namespace engine
