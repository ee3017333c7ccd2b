#include "world/bay.h"

#include <algorithm>
#include <vector>

#include "world/mesh_builder.h"

namespace world {
namespace {

constexpr float kLift = 0.03f;  // paint above the road (m)
const Color kWhite{0.95f, 0.95f, 0.93f};
const Color kGlow{1.0f, 0.45f, 0.05f};  // warm amber, lit further by the emissive

// A rectangle on the ground from (x0, z0) to (x1, z1), facing up.
void patch(MeshBuilder& m, float x0, float z0, float x1, float z1, float y, Color c) {
  m.quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, c);
}

// The part of a convex polygon (in the ground plane, x and z) on the side of the
// line x = `at` that `keep` points to (+1: x >= at, -1: x <= at).
std::vector<engine::Vec2> clipBetween(const std::vector<engine::Vec2>& polygon, float at, float keep) {
  std::vector<engine::Vec2> out;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const engine::Vec2 p = polygon[i], q = polygon[(i + 1) % polygon.size()];
    const bool pIn = keep * (p.x - at) >= 0, qIn = keep * (q.x - at) >= 0;
    if (pIn) out.push_back(p);
    if (pIn != qIn) {
      const float t = (at - p.x) / (q.x - p.x);
      out.push_back({at, p.y + t * (q.y - p.y)});
    }
  }
  return out;
}

}  // namespace

BayMeshes buildBay(const BayLayout& layout) {
  MeshBuilder paint, glow;
  const float hx = layout.width / 2, hz = layout.length / 2, y = layout.surfaceY + kLift, w = kBayLineWidth;

  // Side lines and the stop line; the way in stays open but for short corner marks.
  patch(paint, -hx, -hz, -hx + w, hz, y, kWhite);
  patch(paint, hx - w, -hz, hx, hz, y, kWhite);
  patch(paint, -hx + w, hz - w, hx - w, hz, y, kWhite);
  patch(paint, -hx + w, -hz, -hx + 1.2f, -hz + w, y, kWhite);
  patch(paint, hx - 1.2f, -hz, hx - w, -hz + w, y, kWhite);

  // The hatched stop area: its back line and diagonal stripes between it and the stop line.
  const float back = hz - w - kStopAreaDepth, front = hz - w;
  patch(paint, -hx + w, back - w, hx - w, back, y, kWhite);
  constexpr float kStripe = 0.35f, kPitch = 1.1f;
  const float slant = kStopAreaDepth;  // 45 degrees
  for (float x = -hx - slant; x < hx; x += kPitch) {
    // Each stripe a parallelogram, clipped to the space between the side lines.
    const std::vector<engine::Vec2> stripe{
        {x, back}, {x + slant, front}, {x + slant + kStripe, front}, {x + kStripe, back}};
    const auto clipped = clipBetween(clipBetween(stripe, -hx + w, 1), hx - w, -1);
    for (size_t k = 1; k + 1 < clipped.size(); ++k) {
      const engine::Vec2 a = clipped[0], b = clipped[k], c = clipped[k + 1];
      paint.triangle({a.x, y, a.y}, {b.x, y, b.y}, {c.x, y, c.y}, kWhite);
    }
  }

  // A "P" in the middle, reading from the way in: a stem and a closed bowl.
  const float ph = 3.6f, stem = 0.5f, pw = 2.2f, pz = -0.9f;  // letter height, stroke, width, foot
  const float px = -pw / 2;
  patch(paint, px, pz, px + stem, pz + ph, y, kWhite);                                   // stem
  patch(paint, px + stem, pz + ph - stem, px + pw, pz + ph, y, kWhite);                  // top of the bowl
  patch(paint, px + stem, pz + ph * 0.45f, px + pw, pz + ph * 0.45f + stem, y, kWhite);  // its foot
  patch(paint, px + pw - stem, pz + ph * 0.45f + stem, px + pw, pz + ph - stem, y, kWhite);  // its side

  // The glowing band just outside the lines, and a post at each corner.
  const float g = kGlowWidth, gy = y + 0.005f;
  patch(glow, -hx - g, -hz - g, -hx, hz + g, gy, kGlow);
  patch(glow, hx, -hz - g, hx + g, hz + g, gy, kGlow);
  patch(glow, -hx, hz, hx, hz + g, gy, kGlow);
  for (const float sx : {-1.0f, 1.0f}) {
    for (const float sz : {-1.0f, 1.0f}) {
      glow.box({sx * (hx + g / 2), layout.surfaceY + kGlowPostHeight / 2, sz * (hz + g / 2)},
               {0.5f, kGlowPostHeight, 0.5f}, kGlow);
    }
  }
  return {paint.take(), glow.take()};
}

}  // namespace world
