#include "engine/window/ui_painter.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/base/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/widget_order.h"
#include "engine/window/gl_texture_cache.h"
#include "engine/window/imgui_layer.h"

namespace engine {
namespace {

// Sizes baked into the atlas; texts pick the smallest at or above their size.
constexpr float kBakedSizes[] = {18, 36, 72};

// Channels are clamped first, so a colour pushed above 1 saturates instead of spilling into its
// neighbour's bits. Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
ImU32 packed(const Color& c) {
  const auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

ImVec2 im(Vec2 v) { return {v.x, v.y}; }

// The point where a ray from the rect's centre, `turn` radians clockwise from
// straight up, leaves the rect.
Vec2 edgePoint(Rect rect, float turn) {
  const Vec2 c = rect.center();
  const float dx = std::sin(turn), dy = -std::cos(turn);
  const float hx = rect.width * 0.5f, hy = rect.height * 0.5f;
  // The ray reaches a vertical side after hx / |dx| and a horizontal one after hy / |dy|; the
  // nearer is the exit. In a 200 by 100 rect at a quarter turn, dx is 1 and dy almost 0, so t is
  // 100 and the point is the middle of the right side. The 1e-6 tests avoid dividing by a
  // vanishing component; sine and cosine never vanish together, so t ends finite.
  float t = INFINITY;
  if (std::abs(dx) > 1e-6f) t = std::min(t, hx / std::abs(dx));
  if (std::abs(dy) > 1e-6f) t = std::min(t, hy / std::abs(dy));
  return {c.x + dx * t, c.y + dy * t};
}

constexpr float kTurn = 2 * kPi;

void fillRect(ImDrawList& list, Rect r, const Color& color, float rounding) {
  if (r.width <= 0 || r.height <= 0 || color.a <= 0) return;
  list.AddRectFilled({r.x, r.y}, {r.xMax(), r.yMax()}, packed(color), rounding);
}

// Where point `p` falls on a texture stretched over `r`; the texture's row 0 is its bottom.
ImVec2 uvIn(Rect r, Vec2 p) { return {(p.x - r.x) / r.width, 1 - (p.y - r.y) / r.height}; }

// A fan of triangles round outline[0], textured over `uvRect` or plain. No
// soft fringe, so shared edges leave no seams.
void fillFan(ImDrawList& list, const std::vector<Vec2>& outline, Rect uvRect, ImTextureID texture,
             ImU32 color) {
  // The empty outline of a fill that shows nothing stops here.
  if (outline.size() < 3) return;
  // The texture has to change before PrimReserve, which counts the new indices into the current
  // draw command.
  if (texture) list.PushTextureID(texture);
  const int vertices = static_cast<int>(outline.size());
  // A fan of n points has n - 2 triangles. The writes below must match the reserved counts
  // exactly.
  list.PrimReserve((vertices - 2) * 3, vertices);
  // Read after PrimReserve, which may restart the numbering when 16-bit indices run out, and
  // before PrimWriteVtx, which advances it.
  const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
  for (const Vec2& p : outline)
    list.PrimWriteVtx(im(p), texture ? uvIn(uvRect, p) : list._Data->TexUvWhitePixel, color);
  // Four points give (0,1,2) and (0,2,3). Nothing joins the last point to the first rim point, so
  // a full turn must repeat that point in its outline.
  for (int i = 1; i + 1 < vertices; ++i) {
    list.PrimWriteIdx(base);
    list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
  }
  if (texture) list.PopTextureID();
}

// Quads between the facing points of a ring's two edges.
void fillBand(ImDrawList& list, const RingOutline& band, Rect uvRect, ImTextureID texture, ImU32 color) {
  const int n = static_cast<int>(band.outer.size());
  // Both edges need equally many points, since they are paired by index.
  if (n < 2 || band.inner.size() != band.outer.size()) return;
  if (texture) list.PushTextureID(texture);
  // n pairs make n - 1 quads of two triangles: 65 pairs need 384 indices and 130 vertices.
  list.PrimReserve((n - 1) * 6, n * 2);
  const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
  for (int i = 0; i < n; ++i) {
    // Outer before inner puts pair i at base + 2i and base + 2i + 1, the layout the index loop
    // below counts on.
    for (const Vec2& p : {band.outer[static_cast<size_t>(i)], band.inner[static_cast<size_t>(i)]})
      list.PrimWriteVtx(im(p), texture ? uvIn(uvRect, p) : list._Data->TexUvWhitePixel, color);
  }
  for (int i = 0; i + 1 < n; ++i) {
    const auto o0 = static_cast<ImDrawIdx>(base + 2 * i), i0 = static_cast<ImDrawIdx>(o0 + 1);
    const auto o1 = static_cast<ImDrawIdx>(o0 + 2), i1 = static_cast<ImDrawIdx>(o0 + 3);
    for (const ImDrawIdx idx : {o0, o1, i1, o0, i1, i0}) list.PrimWriteIdx(idx);
  }
  if (texture) list.PopTextureID();
}

// A one-pixel anti-aliased line along a curved edge, so a plain circle's rim
// is not stair-stepped.
void softenEdge(ImDrawList& list, const std::vector<Vec2>& points, ImU32 color, bool closed) {
  if (points.size() < 2) return;
  std::vector<ImVec2> line;
  line.reserve(points.size());
  for (const Vec2& p : points) line.push_back(im(p));
  list.AddPolyline(line.data(), static_cast<int>(line.size()), color, closed ? ImDrawFlags_Closed : 0, 1.0f);
}

// Points of an arc round `c` of radius `radius`, from twelve o'clock clockwise to `end` radians.
std::vector<Vec2> arc(Vec2 c, float radius, float end, int segments) {
  const float step = kTurn / static_cast<float>(std::max(segments, 3));
  // The small subtraction keeps rounding error from adding a sliver of a step. With 64 segments
  // half a turn takes 32 steps, while 0.3 of a turn is 19.2 steps and takes 20, the last one
  // short.
  const int steps = std::max(1, static_cast<int>(std::ceil(end / step - 1e-3f)));
  std::vector<Vec2> out;
  out.reserve(static_cast<size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    // The last point uses `end` itself, so the fill stops exactly where asked rather than on a
    // whole step.
    const float t = i == steps ? end : step * static_cast<float>(i);
    out.push_back({c.x + std::sin(t) * radius, c.y - std::cos(t) * radius});
  }
  return out;
}

// `color` arrives already tinted by the caller, so image.color is not read here. `rounding`
// affects only rects without a radial fill.
void paintImage(ImDrawList& list, Rect r, const Image& image, const Color& color, float rounding,
                GlTexture texture) {
  if (r.width <= 0 || r.height <= 0 || color.a <= 0) return;
  // A texture id of 0 becomes a null ImTextureID, which fillFan and fillBand take to mean plain
  // colour.
  const auto id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture.id));
  const ImU32 col = packed(color);
  const bool radial = image.fillMethod == Image::FillMethod::Radial360;
  // Without the radial method the fill amount is ignored and the shape is drawn whole.
  const float fill = radial ? image.fillAmount() : 1.0f;
  const bool whole = fill >= 1;
  switch (image.shape) {
    case Image::Shape::Rect:
      if (radial) {
        fillFan(list, radialFillOutline(r, fill), r, id, col);
      } else if (texture.id) {
        // The corners carry the same vertical flip as uvIn: the top left takes v = 1.
        list.AddImageRounded(id, {r.x, r.y}, {r.xMax(), r.yMax()}, {0, 1}, {1, 0}, col, rounding);
      } else {
        fillRect(list, r, color, rounding);
      }
      return;
    case Image::Shape::Circle: {
      std::vector<Vec2> outline = circleFillOutline(r, fill);
      fillFan(list, outline, r, id, col);
      // Only plain shapes get the soft line; on a textured one it would draw a rim of flat tint
      // over the picture.
      if (!texture.id && !outline.empty()) {
        outline.erase(outline.begin());  // the rim only
        if (whole) outline.pop_back();   // the last point repeats the first
        softenEdge(list, outline, col, whole);
      }
      return;
    }
    case Image::Shape::Ring: {
      RingOutline band = ringFillOutline(r, fill, image.ringThickness);
      fillBand(list, band, r, id, col);
      if (!texture.id && !band.outer.empty()) {
        // A whole ring repeats its first point on both edges. The closed polyline joins the ends
        // itself, so the repeats go.
        if (whole) band.outer.pop_back(), band.inner.pop_back();
        softenEdge(list, band.outer, col, whole);
        softenEdge(list, band.inner, col, whole);
      }
      return;
    }
  }
}

Color shade(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color towardWhite(const Color& c, float t) {
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

// Draws icon shapes in a square of side `size` round `centre`, turned
// `turn` radians clockwise on the screen; shapes are given in units of the
// side, from -0.5 to 0.5, y down.
struct IconPen {
  ImDrawList& list;
  Vec2 centre;
  float size;
  float turn;

  ImVec2 at(float x, float y) const {
    const float c = std::cos(turn), s = std::sin(turn);
    return {centre.x + (x * c - y * s) * size, centre.y + (x * s + y * c) * size};
  }
  float length(float units) const { return units * size; }
  void circle(float x, float y, float radius, const Color& color) const {
    list.AddCircleFilled(at(x, y), length(radius), packed(color), 48);
  }
  void ring(float x, float y, float radius, float width, const Color& color) const {
    list.AddCircle(at(x, y), length(radius), packed(color), 64, length(width));
  }
  void line(float x0, float y0, float x1, float y1, float width, const Color& color) const {
    list.AddLine(at(x0, y0), at(x1, y1), packed(color), length(width));
  }
  // A box from (x0, y0) to (x1, y1), turned with the pen.
  void box(float x0, float y0, float x1, float y1, const Color& color) const {
    list.AddQuadFilled(at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1), packed(color));
  }
  // A disc lit from the top left: brighter there, darker at the bottom right.
  void shadedDisc(float radius, const Color& light, const Color& dark) const {
    constexpr int kSegments = 48;
    list.PrimReserve(kSegments * 3, kSegments + 1);
    const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    const ImVec2 white = list._Data->TexUvWhitePixel;
    list.PrimWriteVtx(at(0, 0), white, packed(light));
    for (int i = 0; i < kSegments; ++i) {
      const float a = kTurn * static_cast<float>(i) / kSegments;
      const float x = std::cos(a), y = std::sin(a);
      // 1 facing the top left, 0 facing the bottom right.
      const float lit = 0.5f - 0.35f * (x + y);
      const Color c{dark.r + (light.r - dark.r) * lit, dark.g + (light.g - dark.g) * lit,
                    dark.b + (light.b - dark.b) * lit, light.a};
      list.PrimWriteVtx(at(x * radius, y * radius), white, packed(c));
    }
    for (int i = 0; i < kSegments; ++i) {
      list.PrimWriteIdx(base);
      list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
      list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + (i + 1) % kSegments));
    }
  }
};

void paintIcon(ImDrawList& list, Rect r, Image::Icon icon, const Color& color, float turn) {
  if (r.width <= 0 || r.height <= 0 || color.a <= 0) return;
  const IconPen pen{list, r.center(), std::min(r.width, r.height), turn};
  switch (icon) {
    case Image::Icon::None:
      return;
    case Image::Icon::Pause:
      pen.box(-0.26f, -0.3f, -0.07f, 0.3f, color);
      pen.box(0.07f, -0.3f, 0.26f, 0.3f, color);
      return;
    case Image::Icon::Camera: {
      pen.box(-0.16f, -0.3f, 0.06f, -0.2f, color);  // the viewfinder hump
      list.AddRectFilled(pen.at(-0.42f, -0.22f), pen.at(0.42f, 0.3f), packed(color), pen.length(0.08f));
      pen.circle(0, 0.04f, 0.2f, shade(color, 0.25f));  // the lens
      pen.ring(0, 0.04f, 0.2f, 0.04f, shade(color, 0.8f));
      pen.circle(0, 0.04f, 0.1f, shade(color, 0.45f));
      pen.circle(-0.05f, -0.01f, 0.035f, towardWhite(color, 0.6f));  // a glint on the glass
      pen.circle(0.3f, -0.13f, 0.035f, shade(color, 0.4f));          // the flash
      return;
    }
    case Image::Icon::Coin: {
      pen.shadedDisc(0.5f, towardWhite(color, 0.25f), shade(color, 0.55f));  // the rim
      pen.shadedDisc(0.39f, shade(color, 0.8f),
                     towardWhite(color, 0.35f));                   // the face, sunk: lit the other way
      pen.ring(0, 0, 0.3f, 0.035f, shade(color, 0.68f));           // the inner bead
      pen.box(-0.05f, -0.18f, 0.05f, 0.18f, shade(color, 0.62f));  // a stamped bar
      list.AddCircle(pen.at(0, 0), pen.length(0.46f),
                     packed(towardWhite(color, 0.7f).withAlpha(color.a * 0.6f)), 48, pen.length(0.02f));
      pen.circle(-0.18f, -0.2f, 0.06f, towardWhite(color, 0.8f).withAlpha(color.a * 0.8f));  // the shine
      return;
    }
    case Image::Icon::SteeringWheel: {
      const Color dark = shade(color, 0.55f);
      pen.ring(0, 0, 0.42f, 0.13f, dark);  // the rim's shadow side
      pen.ring(0, 0, 0.42f, 0.1f, color);
      // Spokes to the left, right and bottom, under the hub.
      pen.line(-0.1f, 0.02f, -0.4f, 0.06f, 0.1f, color);
      pen.line(0.1f, 0.02f, 0.4f, 0.06f, 0.1f, color);
      pen.line(0, 0.1f, 0, 0.4f, 0.1f, color);
      pen.circle(0, 0.02f, 0.14f, color);
      pen.circle(0, 0.02f, 0.09f, dark);
      pen.box(-0.035f, -0.48f, 0.035f, -0.36f, Color{0.9f, 0.25f, 0.2f, color.a});  // top-centre mark
      return;
    }
    case Image::Icon::Gamepad: {
      list.AddRectFilled(pen.at(-0.42f, -0.2f), pen.at(0.42f, 0.16f), packed(color), pen.length(0.16f));
      pen.circle(-0.28f, 0.14f, 0.14f, color);  // the grips
      pen.circle(0.28f, 0.14f, 0.14f, color);
      const Color mark = shade(color, 0.3f);
      pen.box(-0.33f, -0.04f, -0.13f, 0.02f, mark);  // the cross
      pen.box(-0.26f, -0.11f, -0.2f, 0.09f, mark);
      pen.circle(0.2f, -0.06f, 0.045f, Color{0.9f, 0.3f, 0.25f, color.a});
      pen.circle(0.3f, 0.03f, 0.045f, Color{0.3f, 0.75f, 0.4f, color.a});
      return;
    }
    case Image::Icon::Star:
    case Image::Icon::StarOutline: {
      // Ten corners, points and notches in turn, from the top point clockwise.
      ImVec2 corners[10];
      for (int i = 0; i < 10; ++i) {
        const float a = kTurn * static_cast<float>(i) / 10.0f;
        const float radius = i % 2 ? 0.2f : 0.46f;
        corners[i] = pen.at(radius * std::sin(a), -radius * std::cos(a) + 0.02f);
      }
      if (icon == Image::Icon::StarOutline) {  // hollow: the card shows through
        list.AddPolyline(corners, 10, packed(color), ImDrawFlags_Closed, std::max(2.0f, pen.length(0.07f)));
        return;
      }
      // Filled as five point triangles round a pentagon: ImGui fills convex shapes only.
      const ImU32 fill = packed(color);
      for (int i = 0; i < 10; i += 2)
        list.AddTriangleFilled(corners[(i + 9) % 10], corners[i], corners[i + 1], fill);
      ImVec2 notches[5];
      for (int i = 0; i < 5; ++i) notches[i] = corners[2 * i + 1];
      list.AddConvexPolyFilled(notches, 5, fill);
      list.AddPolyline(corners, 10, packed(Color{0.08f, 0.07f, 0.05f, color.a}), ImDrawFlags_Closed,
                       std::max(2.0f, pen.length(0.09f)));
      return;
    }
    case Image::Icon::Arrow: {
      // Seven corners from the tip clockwise: a wide head, so it reads as one
      // direction at any slant, on a shaft a third of its width.
      const ImVec2 corners[7] = {pen.at(0, -0.46f),     pen.at(0.34f, -0.04f), pen.at(0.12f, -0.04f),
                                 pen.at(0.12f, 0.44f),  pen.at(-0.12f, 0.44f), pen.at(-0.12f, -0.04f),
                                 pen.at(-0.34f, -0.04f)};
      // Filled as head and shaft: ImGui fills convex shapes only.
      const ImU32 fill = packed(color);
      list.AddTriangleFilled(corners[0], corners[1], corners[6], fill);
      list.AddQuadFilled(corners[2], corners[3], corners[4], corners[5], fill);
      list.AddPolyline(corners, 7, packed(Color{0.08f, 0.07f, 0.05f, color.a}), ImDrawFlags_Closed,
                       std::max(2.0f, pen.length(0.06f)));
      return;
    }
  }
}

// The screen-clockwise turn of a widget, from its rotation about the screen's axis.
float screenTurn(const SceneObject& widget) {
  const float z = widget.transform.eulerAngles().z;
  return -z * kTurn / 360.0f;
}

// The centre of the held, usable button at or above `widget`, if any.
std::optional<Vec2> heldButtonCentre(const SceneObject& widget, Vec2 screen) {
  for (const Transform* t = &widget.transform; t; t = t->parent()) {
    const SceneObject& o = t->object();
    if (const auto* button = o.getComponent<Button>(); button && button->pressed && button->usable())
      return screenRect(o, screen).center();
  }
  return std::nullopt;
}

}  // namespace

Rect pressedRect(Rect r, Vec2 c) {
  const float k = kPressedScale;
  return {c.x + (r.x - c.x) * k, c.y + (r.y - c.y) * k, r.width * k, r.height * k};
}

std::vector<Vec2> radialFillOutline(Rect rect, float fillAmount) {
  // Written as a negated comparison so that NaN also counts as nothing to show.
  if (!(fillAmount > 0) || rect.width <= 0 || rect.height <= 0) return {};
  const float end = std::min(fillAmount, 1.0f) * kTurn;
  // Turns at which the ray meets the top-right, bottom-right, bottom-left and top-left corners.
  const float a = std::atan2(rect.width, rect.height);
  // The angle `a` lies between 0 and a quarter turn, so these are in clockwise order. A square
  // gives 45, 135, 225 and 315 degrees; a 200 by 100 rect about 63, 117, 243 and 297.
  const float corners[] = {a, kTurn / 2 - a, kTurn / 2 + a, kTurn - a};
  const Vec2 cornerPoints[] = {
      {rect.xMax(), rect.y}, {rect.xMax(), rect.yMax()}, {rect.x, rect.yMax()}, {rect.x, rect.y}};
  std::vector<Vec2> out{rect.center(), edgePoint(rect, 0)};
  // Without the corners the fan would cut straight across them. The comparison is strict because a
  // corner exactly at `end` is added by edgePoint below. A quarter of a square yields the centre,
  // top middle, top right corner and right middle.
  for (int i = 0; i < 4; ++i)
    if (corners[i] < end) out.push_back(cornerPoints[i]);
  out.push_back(edgePoint(rect, end));
  return out;
}

std::vector<Vec2> circleFillOutline(Rect rect, float fillAmount, int segments) {
  if (!(fillAmount > 0) || rect.width <= 0 || rect.height <= 0) return {};
  const Vec2 c = rect.center();
  std::vector<Vec2> out{c};
  // A quarter turn at 64 segments gives 17 rim points, 18 with the centre. A full turn gives 65,
  // the last lying on the first to close the fan.
  const std::vector<Vec2> rim =
      arc(c, std::min(rect.width, rect.height) * 0.5f, std::min(fillAmount, 1.0f) * kTurn, segments);
  out.insert(out.end(), rim.begin(), rim.end());
  return out;
}

RingOutline ringFillOutline(Rect rect, float fillAmount, float thickness, int segments) {
  if (!(fillAmount > 0) || rect.width <= 0 || rect.height <= 0) return {};
  const float radius = std::min(rect.width, rect.height) * 0.5f;
  // std::clamp would let NaN through, so it is caught first and means a full-width band. In a 100
  // by 60 rect the radius is 30, and a thickness of 0.25 puts the inner edge at 22.5.
  const float band = std::isnan(thickness) ? 1.0f : std::clamp(thickness, 0.0f, 1.0f);
  const float end = std::min(fillAmount, 1.0f) * kTurn;
  // The same end and segment count for both arcs give them equally many points, as fillBand
  // requires.
  return {arc(rect.center(), radius, end, segments), arc(rect.center(), radius * (1 - band), end, segments)};
}

std::vector<Vec2> textLineOrigins(Rect rect, TextAlignment alignment, const std::vector<float>& lineWidths,
                                  float lineHeight) {
  // Relies on the enumerators running row by row, three to a row: value 5 is column 2, row 1, the
  // right of the middle row.
  const int index = static_cast<int>(alignment);
  const int column = index % 3, row = index / 3;  // 0 left / upper, 1 centre / middle, 2 right / lower
  const float block = lineHeight * static_cast<float>(lineWidths.size());
  // The row takes none, half or all of the free height. Two lines of 20 in a height of 100 leave
  // 60, so the middle row starts 30 down. A block taller than the rect makes this negative and
  // sticks out evenly when centred.
  const float top = rect.y + (rect.height - block) * 0.5f * static_cast<float>(row);
  std::vector<Vec2> out;
  out.reserve(lineWidths.size());
  for (size_t i = 0; i < lineWidths.size(); ++i) {
    const float x = rect.x + (rect.width - lineWidths[i]) * 0.5f * static_cast<float>(column);
    out.push_back({x, top + lineHeight * static_cast<float>(i)});
  }
  return out;
}

namespace {
// Latin text, the arrows and the stars (the HUD's star display); zero ends the list.
constexpr ImWchar kUiGlyphs[] = {0x0020, 0x00FF, 0x2190, 0x2193, 0x2605, 0x2606, 0};
}  // namespace

UiPainter::UiPainter(Engine& engine, ImGuiLayer& layer, const std::string& fontPath) : engine_(&engine) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(layer.context());
  ImGuiIO& io = ImGui::GetIO();
  if (io.Fonts->Locked) {
    Log::warning(
        "UI font not loaded: the immediate-mode frame is open; ImGui's default font draws the widget texts");
  } else if (std::error_code ec; std::filesystem::is_regular_file(fontPath, ec)) {
    for (const float size : kBakedSizes) {
      ImFontConfig config;
      config.OversampleH = size < 30 ? 2 : 1;
      config.OversampleV = 1;
      if (ImFont* font = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), size, &config, kUiGlyphs))
        fonts_.push_back(font);
    }
    fontFromFile_ = !fonts_.empty();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // A renderer back end that already uploaded the atlas needs the new one.
    if (io.BackendRendererUserData) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
  }
  if (fontFromFile_) {
    Log::write("UI font: " + fontPath);
  } else {
    Log::warning("UI font " + fontPath + " not found; ImGui's default font draws the widget texts");
    fonts_ = {io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0]};
  }

  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_RenderPre;
  hook.UserData = this;
  hook.Callback = [](ImGuiContext*, ImGuiContextHook* h) { static_cast<UiPainter*>(h->UserData)->paint(); };
  ImGui::AddContextHook(layer.context(), &hook);
  ImGui::SetCurrentContext(previous ? previous : layer.context());
}

ImFont* UiPainter::fontFor(float pixels) const {
  // Taking a size at or above shrinks glyphs instead of stretching them: 20 pixels uses the 36
  // bake. Only texts above 72 are enlarged.
  for (ImFont* f : fonts_)
    if (f && f->FontSize >= pixels) return f;
  return fonts_.empty() ? nullptr : fonts_.back();
}

void UiPainter::paint() {
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  GlTextureCache* textures = engine_->system<GlTextureCache>();
  const Vec2 screen{static_cast<float>(engine_->screenWidth), static_cast<float>(engine_->screenHeight)};
  for (SceneObject* widget : widgetsInDrawOrder(*engine_)) {
    Rect r = screenRect(*widget, screen);
    if (const auto held = heldButtonCentre(*widget, screen)) r = pressedRect(r, *held);
    if (auto* image = widget->getComponent<Image>(); image && image->enabled()) {
      Color color = image->color;
      float rounding = 0;
      if (auto* button = widget->getComponent<Button>(); button && button->enabled()) {
        color = times(color, button->currentColor());
        rounding = std::min(r.width, r.height) * 0.2f;
      }
      if (image->icon != Image::Icon::None) {
        paintIcon(list, r, image->icon, color, screenTurn(*widget));
      } else {
        // A sprite that finds no texture draws as a plain shape of its colour.
        const GlTexture texture =
            textures && image->hasSprite() ? textures->texture(image->sprite) : GlTexture{};
        paintImage(list, r, *image, color, rounding, texture);
      }
    }
    if (auto* slider = widget->getComponent<Slider>(); slider && slider->enabled()) {
      const float rounding = std::min(r.width, r.height) * 0.5f;
      fillRect(list, r, slider->backgroundColor, rounding);
      fillRect(list, {r.x, r.y, r.width * slider->normalizedValue(), r.height}, slider->fillColor, rounding);
    }
    if (auto* text = widget->getComponent<Text>(); text && text->enabled() && !text->text.empty()) {
      const float pixels = text->fontSize * screenScale(*widget, screen).y;
      ImFont* font = fontFor(pixels);
      if (!font || pixels <= 0 || text->color.a <= 0) continue;
      std::vector<std::string_view> lines;
      std::vector<float> widths;
      const std::string_view all = text->text;
      for (size_t start = 0;;) {
        const size_t end = std::min(all.find('\n', start), all.size());
        lines.push_back(all.substr(start, end - start));
        const std::string_view& line = lines.back();
        widths.push_back(font->CalcTextSizeA(pixels, FLT_MAX, 0, line.data(), line.data() + line.size()).x);
        if (end == all.size()) break;
        start = end + 1;
      }
      const std::vector<Vec2> origins = textLineOrigins(r, text->alignment, widths, pixels);
      for (size_t i = 0; i < lines.size(); ++i)
        list.AddText(font, pixels, {std::round(origins[i].x), std::round(origins[i].y)}, packed(text->color),
                     lines[i].data(), lines[i].data() + lines[i].size());
    }
  }
}

}  // namespace engine
