// Draws the widget UI (canvases of images, buttons, sliders and texts) into
// Dear ImGui's background draw list, so ImGui windows of onGui code stay on
// top. It paints as the immediate-mode frame is rendered, after every onGui
// pass, whatever order the systems were added in.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"

struct ImFont;

namespace engine {

class ImGuiLayer;

inline constexpr const char* kUiFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The outline of the part of `rect` a radial fill shows: the centre, then
// points on the rect's edge from twelve o'clock clockwise to `fillAmount` of
// the turn (0..1), with the corners passed on the way. Window pixels, y down.
// Empty when nothing shows.
std::vector<Vec2> radialFillOutline(Rect rect, float fillAmount);

// Segments of a whole turn in the circle and ring outlines below.
inline constexpr int kCircleSegments = 64;

// The same for the circle inscribed in `rect` (diameter the smaller side,
// centred): the centre, then points on the circle from twelve o'clock
// clockwise to `fillAmount` of the turn, `segments` to a whole turn (the last
// step shorter when the fill ends between two). Empty when nothing shows.
std::vector<Vec2> circleFillOutline(Rect rect, float fillAmount, int segments = kCircleSegments);

// The band of a ring inscribed in `rect`: its outer and inner edges, point i
// of one facing point i of the other, from twelve o'clock clockwise to
// `fillAmount` of the turn. The band is `thickness` (clamped to 0..1) of the
// radius wide; 1 reaches the centre. Both empty when nothing shows.
struct RingOutline {
  std::vector<Vec2> outer;
  std::vector<Vec2> inner;
};
RingOutline ringFillOutline(Rect rect, float fillAmount, float thickness, int segments = kCircleSegments);

// How much a widget under a held button shrinks about the button's centre:
// the press a player sees.
inline constexpr float kPressedScale = 0.92f;
// `rect` shrunk by kPressedScale about `centre`.
Rect pressedRect(Rect rect, Vec2 centre);

// The top-left corner of each line of a text block in `rect`, lines of
// `lineHeight` pixels and of the given widths, placed by `alignment`.
std::vector<Vec2> textLineOrigins(Rect rect, TextAlignment alignment, const std::vector<float>& lineWidths,
                                  float lineHeight);

class UiPainter : public System {
 public:
  // Loads the font into the layer's atlas (call between frames); without the
  // file ImGui's own font is used, with a log line either way.
  UiPainter(Engine& engine, ImGuiLayer& layer, const std::string& fontPath = kUiFontPath);
  // The layer's context keeps the hook; both live as long as the engine.
  ~UiPainter() override = default;
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  // Whether the font file was loaded (else ImGui's default font draws).
  bool fontLoaded() const { return !fonts_.empty() && fontFromFile_; }

  // Draws every active widget, back to front; called as the ImGui frame renders.
  void paint();

  // The baked font for texts of `pixels` height: the smallest at or above it,
  // else the largest. Null only when ImGui has no font at all.
  ImFont* fontFor(float pixels) const;

 private:
  Engine* engine_;
  std::vector<ImFont*> fonts_;  // ascending baked sizes
  bool fontFromFile_ = false;
};

}  // namespace engine
