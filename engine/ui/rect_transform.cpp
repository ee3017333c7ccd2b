#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <vector>

#include "engine/core/object.h"

namespace engine {

float Canvas::scaleFactor(Vec2 screenSize) const {
  if (referenceSize.x <= 0 || referenceSize.y <= 0) return 1;
  const float w = std::max(screenSize.x, 1.0f) / referenceSize.x;
  const float h = std::max(screenSize.y, 1.0f) / referenceSize.y;
  return std::min(w, h);
}

namespace {

// Maps a widget's local layout space (reference pixels, y up) to the window
// (pixels, y up from the bottom): window = origin + scale * local. `min` and
// `size` are the widget's rect in that local space.
struct Frame {
  Vec2 origin{};
  Vec2 scale{1, 1};
  Vec2 min{};
  Vec2 size{};
};

Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

Frame canvasFrame(const Canvas& canvas, Vec2 screenSize) {
  const float f = canvas.scaleFactor(screenSize);
  return {{}, {f, f}, {}, {screenSize.x / f, screenSize.y / f}};
}

Frame placeIn(const Frame& parent, const SceneObject& object) {
  const auto* rt = object.getComponent<RectTransform>();
  if (!rt) return parent;
  const Vec2 aMin = parent.min + mul(parent.size, rt->anchorMin);
  const Vec2 aMax = parent.min + mul(parent.size, rt->anchorMax);
  const Vec2 size = (aMax - aMin) + rt->sizeDelta;
  const Vec2 pivot = aMin + mul(aMax - aMin, rt->pivot) + rt->anchoredPosition;
  const Vec3 ls = object.transform.localScale();
  const Vec2 s{ls.x, ls.y};
  // Scaling about the pivot: window = origin + scale * (pivot + (p - pivot) * s).
  Frame f;
  f.origin = parent.origin + mul(parent.scale, mul(pivot, Vec2{1 - s.x, 1 - s.y}));
  f.scale = mul(parent.scale, s);
  f.min = pivot - mul(size, rt->pivot);
  f.size = size;
  return f;
}

Frame frameOf(const SceneObject& widget, Vec2 screenSize) {
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = &widget; o; o = o->parentObject()) chain.push_back(o);
  // The topmost canvas covers the window; objects above it play no part.
  size_t root = chain.size();
  for (size_t i = chain.size(); i-- > 0;) {
    if (chain[i]->getComponent<Canvas>()) {
      root = i;
      break;
    }
  }
  Frame f;
  size_t next;
  if (root < chain.size()) {
    f = canvasFrame(*chain[root]->getComponent<Canvas>(), screenSize);
    next = root;
  } else {
    f = canvasFrame(Canvas{}, screenSize);
    next = chain.size();
  }
  while (next-- > 0) f = placeIn(f, *chain[next]);
  return f;
}

}  // namespace

Rect screenRect(const SceneObject& widget, Vec2 screenSize) {
  const Frame f = frameOf(widget, screenSize);
  const Vec2 a = f.origin + mul(f.scale, f.min);
  const Vec2 b = f.origin + mul(f.scale, f.min + f.size);
  const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  const float bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
  // A negative size lays out as an empty rect rather than a flipped one.
  const bool empty = f.size.x < 0 || f.size.y < 0;
  return {left, screenSize.y - top, empty ? 0 : right - left, empty ? 0 : top - bottom};
}

Vec2 screenScale(const SceneObject& widget, Vec2 screenSize) { return frameOf(widget, screenSize).scale; }

}  // namespace engine
