// Widget layout: where a widget sits inside its parent and how a canvas maps
// reference pixels onto the window.
//
// Layout values are in reference pixels of the canvas (1280 x 720 by default)
// with the origin at the bottom-left and y growing upwards, the way scene
// editors lay widgets out. Anchors and pivots are fractions of a rectangle:
// (0, 0) is its bottom-left corner, (1, 1) its top-right. Results for drawing
// and hit testing are in window pixels with the origin at the top-left and y
// growing downwards, as mouse positions arrive.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/ui_types.h"

namespace engine {

class SceneObject;

// A widget's rectangle relative to its parent's. The anchors pick two points of
// the parent's rect; `sizeDelta` is added to the distance between them and
// `anchoredPosition` moves the pivot away from its anchored place. With both
// anchors at one point the widget has a fixed size of `sizeDelta`; with them at
// opposite corners it stretches with its parent, `sizeDelta` then being the
// growth beyond the parent (negative to inset).
//
// The object's local scale scales the widget and its children about its pivot
// (a pulse animation relies on this); local position and rotation are not used.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};   // reference pixels, pivot offset from its anchored place
  Vec2 sizeDelta{100, 100};  // reference pixels

  // Fixed-size widget anchored at one point of its parent.
  void place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
  }
  // Widget covering its parent's whole rect.
  void stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
  }
};

// The root of a widget tree. It covers the whole window and scales its
// reference size to fit inside it: the factor is the smaller of the width ratio
// and the height ratio, so the whole reference layout shows on any aspect and
// the extra room goes to the sides (or top and bottom) where edge-anchored
// widgets follow the window's edges.
// Canvases draw in ascending `sortOrder`; equal orders draw in scene order.
// A canvas below another canvas is laid out inside its parent like any widget
// but draws as its own layer.
class Canvas : public Component {
 public:
  Vec2 referenceSize{1280, 720};  // reference pixels
  int sortOrder = 0;

  // Window pixels per reference pixel for a window of `screenSize` pixels.
  float scaleFactor(Vec2 screenSize) const;
};

// The widget's rectangle in window pixels for a window of `screenSize`
// pixels. The nearest canvas above the widget (or on it) decides the scale; an
// object with no canvas above is laid out against a default canvas. Objects
// in the chain without a RectTransform take their parent's whole rect.
Rect screenRect(const SceneObject& widget, Vec2 screenSize);

// Window pixels per reference pixel at the widget, with the canvas factor and
// the local scales of the widget and its ancestors: what text sizes scale by.
Vec2 screenScale(const SceneObject& widget, Vec2 screenSize);

}  // namespace engine
