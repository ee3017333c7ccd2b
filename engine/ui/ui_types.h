// Small value types of the widget UI: 2-D vectors, screen rectangles and colours.
#pragma once

#include "engine/core/color.h"
#include "engine/core/vec2.h"

namespace engine {

// An axis-aligned rectangle in window pixels: (x, y) is the top-left corner, y grows downwards.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Left and top edges are inside, right and bottom edges are not, so
  // neighbouring widgets never both contain a point. Empty rects contain nothing.
  constexpr bool contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
