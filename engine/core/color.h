// Linear RGBA colour, each channel 0..1, shared by the renderer and the widget
// UI. Alpha below 1 is drawn blended, after the opaque meshes.
#pragma once

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;

  constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }

  static constexpr Color white() { return {1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0}; }
  static constexpr Color green() { return {0, 1, 0}; }
  static constexpr Color blue() { return {0, 0, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f}; }
};

}  // namespace engine
