#include "world/road.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/math.h"
#include "world/mesh_builder.h"

namespace world {
namespace {

using engine::Vec3;

// Heading of a leg in the ground plane; a leg that only climbs keeps the fallback.
Vec3 planDirection(Vec3 from, Vec3 to, Vec3 fallback) {
  const Vec3 d{to.x - from.x, 0, to.z - from.z};
  return d.length() > 1e-4f ? d.normalized() : fallback;
}

Vec3 rightOf(Vec3 planForward) { return {planForward.z, 0, -planForward.x}; }

const Color kAsphalt{0.95f, 0.95f, 0.95f};  // the asphalt texture carries the colour
const Color kPaint{0.92f, 0.92f, 0.88f};
const Color kConcrete{0.95f, 0.95f, 0.95f};  // the concrete texture carries the colour
const Color kRampRed{1.0f, 0.12f, 0.09f};    // over concrete
const Color kRampWhite{1.15f, 1.15f, 1.12f};
constexpr float kRampBand = 2;         // length of each red or white band on the ramp (m)
constexpr float kCapDepth = 1.2f;      // pillar cap under the deck (m)
constexpr float kCapOverhang = 0.6f;   // beyond each deck edge (m)
constexpr float kFooting = 1;          // columns reach this far into the ground (m)
constexpr float kDeckPiece = 6;        // longest piece of deck in one quad (m)
constexpr float kSeamOverlap = 0.01f;  // deck boxes reach past their joints (m)
constexpr float kDeckBoxLength = 30;   // longest deck box (m)

float legLength(const RoadPath& path, size_t i) {
  return engine::distance(path.points[i], path.points[i + 1]);
}

// The two triangles of leg i's surface, as the collision and the drawing share them.
struct SurfaceQuad {
  Vec3 l0, l1, r1, r0;
};
SurfaceQuad surfaceQuad(const std::vector<CrossSection>& sections, size_t i) {
  return {sections[i].left, sections[i + 1].left, sections[i + 1].right, sections[i].right};
}

// A point on leg i at `along` (0..1 of the leg) and `across` (-1 left edge .. 1 right edge).
Vec3 onLeg(const std::vector<CrossSection>& s, size_t i, float along, float across) {
  const auto at = [&](const CrossSection& c) { return c.centre + (c.right - c.centre) * across; };
  return engine::lerp(at(s[i]), at(s[i + 1]), along);
}

// Paints the strip between `across0` and `across1` over [along0, along1] of leg i.
void strip(MeshBuilder& m, const std::vector<CrossSection>& s, size_t i, float along0, float along1,
           float across0, float across1, Color colour, float lift) {
  const Vec3 up{0, lift, 0};
  m.quad(onLeg(s, i, along0, across0) + up, onLeg(s, i, along1, across0) + up,
         onLeg(s, i, along1, across1) + up, onLeg(s, i, along0, across1) + up, colour);
}

// The deck below leg i: sides and underside, and the ends of the road.
// Each leg is cut into pieces of at most kDeckPiece along its length: the surface
// stays the same plane, and each triangle stays small, so what the physics
// tests against a vehicle is only the deck near it.
template <typename Quad>
void deck(const RoadPath& path, const std::vector<CrossSection>& s, bool withSurface, Quad&& quad) {
  const size_t legs = path.legs.size();
  for (size_t i = 0; i < legs; ++i) {
    const Vec3 down{0, -path.legs[i].thickness, 0};
    const SurfaceQuad whole = surfaceQuad(s, i);
    const int pieces = std::max(1, static_cast<int>(std::ceil(legLength(path, i) / kDeckPiece)));
    for (int k = 0; k < pieces; ++k) {
      const float f0 = static_cast<float>(k) / pieces, f1 = static_cast<float>(k + 1) / pieces;
      const SurfaceQuad top{engine::lerp(whole.l0, whole.l1, f0), engine::lerp(whole.l0, whole.l1, f1),
                            engine::lerp(whole.r0, whole.r1, f1), engine::lerp(whole.r0, whole.r1, f0)};
      if (withSurface) quad(top.l0, top.l1, top.r1, top.r0);
      quad(top.r1 + down, top.r0 + down, top.r0, top.r1);
      quad(top.l0 + down, top.l1 + down, top.l1, top.l0);
      quad(top.l0 + down, top.r0 + down, top.r1 + down, top.l1 + down);
    }
  }
  const Vec3 firstDown{0, -path.legs.front().thickness, 0}, lastDown{0, -path.legs.back().thickness, 0};
  const CrossSection& a = s.front();
  const CrossSection& b = s.back();
  quad(a.right + firstDown, a.left + firstDown, a.left, a.right);
  quad(b.left + lastDown, b.right + lastDown, b.right, b.left);
}

}  // namespace

void validate(const RoadPath& path) {
  if (path.points.size() < 2) throw std::invalid_argument("a road needs at least two points");
  if (path.legs.size() + 1 != path.points.size())
    throw std::invalid_argument("a road has one leg fewer than points");
  if (!(path.width > 0)) throw std::invalid_argument("a road's width must be above zero");
  for (const RoadLeg& leg : path.legs)
    if (!(leg.thickness > 0)) throw std::invalid_argument("a road leg's thickness must be above zero");
}

std::vector<CrossSection> crossSections(const RoadPath& path) {
  validate(path);
  const auto& p = path.points;
  const size_t n = p.size();
  std::vector<Vec3> forward(n - 1);
  Vec3 last{0, 0, 1};
  for (size_t i = 0; i + 1 < n; ++i) last = forward[i] = planDirection(p[i], p[i + 1], last);
  // A leg that only climbs takes the heading of the leg before it; the first ones the next heading.
  for (size_t i = n - 1; i-- > 0;)
    if (planDirection(p[i], p[i + 1], {}).length() == 0 && i + 1 < n - 1) forward[i] = forward[i + 1];

  std::vector<CrossSection> sections(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec3 in = forward[i > 0 ? i - 1 : 0];
    const Vec3 out = forward[i < n - 1 ? i : n - 2];
    const Vec3 bisector = (in + out).length() > 1e-4f ? (in + out).normalized() : out;
    const Vec3 across = rightOf(bisector);
    // Mitre: lengthen the half-width so each edge stays parallel to its legs.
    const float cosHalfTurn = std::max(0.5f, engine::dot(across, rightOf(in)));
    const Vec3 half = across * (path.width / 2 / cosHalfTurn);
    sections[i] = {p[i], p[i] - half, p[i] + half};
  }
  return sections;
}

// How far past a joint the outer edges of its two legs run to meet in the mitre:
// half the width times the tangent of half the turn.
float mitreReach(const RoadPath& path, size_t joint) {
  if (joint == 0 || joint + 1 >= path.points.size()) return 0;
  const Vec3 in = planDirection(path.points[joint - 1], path.points[joint], {0, 0, 1});
  const Vec3 out = planDirection(path.points[joint], path.points[joint + 1], in);
  const float cosTurn = std::clamp(engine::dot(in, out), -1.0f, 1.0f);
  const float halfTurn = std::acos(cosTurn) / 2;
  return path.width / 2 * std::tan(std::min(halfTurn, 1.0f));
}

DeckColliders deckColliders(const RoadPath& path) {
  validate(path);
  DeckColliders out;
  for (size_t i = 0; i < path.legs.size(); ++i) {
    // Square ends reaching past each bend just to the mitred corner of the outer
    // edge: the two boxes then cover the whole joint, and neither sticks out of it.
    const Vec3 a0 = path.points[i], b0 = path.points[i + 1];
    const Vec3 dir = (b0 - a0).normalized();
    const Vec3 a = a0 - dir * (mitreReach(path, i) + kSeamOverlap);
    const Vec3 b = b0 + dir * (mitreReach(path, i + 1) + kSeamOverlap);
    const Vec3 along = b0 - a0;
    const float heading = std::atan2(along.x, along.z) * 180 / engine::kPi;
    const float pitch = -std::atan2(along.y, std::hypot(along.x, along.z)) * 180 / engine::kPi;
    const Vec3 euler{pitch, heading, 0};
    const Vec3 up = Quat::euler(euler.x, euler.y, euler.z) * Vec3::up();
    const float t = path.legs[i].thickness;
    // In pieces of at most kDeckBoxLength: a ray's test against a long thin box strays
    // by decimetres near its edges. Neighbours overlap a centimetre so no ray slips through a seam.
    const float length = (b - a).length();
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / kDeckBoxLength)));
    for (int k = 0; k < pieces; ++k) {
      const Vec3 from = engine::lerp(a, b, static_cast<float>(k) / pieces);
      const Vec3 to = engine::lerp(a, b, static_cast<float>(k + 1) / pieces);
      const float overlap = k + 1 < pieces ? 2 * kSeamOverlap : 0.0f;
      out.boxes.push_back(
          {(from + to) * 0.5f - up * (t / 2), {path.width, t, (to - from).length() + overlap}, euler});
    }
  }
  return out;
}

std::optional<float> surfaceHeight(const RoadPath& path, float x, float z) {
  const std::vector<CrossSection> s = crossSections(path);
  std::optional<float> best;
  const auto tryTriangle = [&](Vec3 a, Vec3 b, Vec3 c) {
    const float det = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
    if (std::abs(det) < 1e-9f) return;
    const float u = ((x - a.x) * (c.z - a.z) - (c.x - a.x) * (z - a.z)) / det;
    const float v = ((b.x - a.x) * (z - a.z) - (x - a.x) * (b.z - a.z)) / det;
    constexpr float kEdge = -1e-5f;
    if (u < kEdge || v < kEdge || u + v > 1 - kEdge) return;
    const float y = a.y + u * (b.y - a.y) + v * (c.y - a.y);
    if (!best || y > *best) best = y;
  };
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    const SurfaceQuad q = surfaceQuad(s, i);
    tryTriangle(q.l0, q.l1, q.r1);
    tryTriangle(q.l0, q.r1, q.r0);
  }
  return best;
}

float distanceToCentreLine(const RoadPath& path, float x, float z) {
  float best = INFINITY;
  for (size_t i = 0; i + 1 < path.points.size(); ++i) {
    const Vec3 a = path.points[i], b = path.points[i + 1];
    const float dx = b.x - a.x, dz = b.z - a.z, l2 = dx * dx + dz * dz;
    const float t = l2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / l2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, std::hypot(x - a.x - t * dx, z - a.z - t * dz));
  }
  return best;
}

std::vector<Pillar> pillars(const RoadPath& path, float groundY) {
  validate(path);
  std::vector<Pillar> tops;
  float travelled = 0, next = kPillarSpacing / 2;
  for (size_t i = 0; i < path.legs.size(); ++i) {
    const float length = legLength(path, i);
    while (next <= travelled + length) {
      const float t = length > 0 ? (next - travelled) / length : 0;
      const Vec3 centre = engine::lerp(path.points[i], path.points[i + 1], t);
      const float bottom = centre.y - path.legs[i].thickness - kCapDepth;
      if (bottom - groundY >= kPillarMinHeight)
        tops.push_back(
            {{centre.x, bottom, centre.z}, planDirection(path.points[i], path.points[i + 1], {0, 0, 1})});
      next += kPillarSpacing;
    }
    travelled += length;
  }
  return tops;
}

RoadMeshes buildRoadMeshes(const RoadPath& path, float groundY) {
  const std::vector<CrossSection> s = crossSections(path);
  MeshBuilder asphalt, ramps, markings, concrete;

  float totalLength = 0;
  for (size_t i = 0; i < path.legs.size(); ++i) totalLength += legLength(path, i);
  float travelled = 0;
  for (size_t i = 0; i < path.legs.size(); ++i) {
    const float length = legLength(path, i);
    const SurfaceQuad top = surfaceQuad(s, i);
    if (path.legs[i].kind == RoadKind::Ramp) {
      // Bands across the ramp, so it reads as a stunt ramp and not as more road.
      const int bands = std::max(1, static_cast<int>(std::round(length / kRampBand)));
      for (int b = 0; b < bands; ++b) {
        const float f0 = static_cast<float>(b) / bands, f1 = static_cast<float>(b + 1) / bands;
        strip(ramps, s, i, f0, f1, -1, 1, b % 2 ? kRampWhite : kRampRed, 0);
      }
    } else {
      asphalt.quad(top.l0, top.l1, top.r1, top.r0, kAsphalt);
      // Edge lines on both sides, continuous through the mitred joints.
      const float half = path.width / 2;
      const float outer = (half - kEdgeLineInset) / half, inner = (half - kEdgeLineInset - kLineWidth) / half;
      strip(markings, s, i, 0, 1, inner, outer, kPaint, kMarkingLift);
      strip(markings, s, i, 0, 1, -outer, -inner, kPaint, kMarkingLift);
      // Centre dashes, counted along the whole road so they run on across joints.
      const float dashHalf = kLineWidth / 2 / half;
      const float period = kDashLength + kDashGap;
      const float dashesEnd = std::min(travelled + length, totalLength - path.unmarkedEnd);
      for (float start = std::floor(travelled / period) * period; start < dashesEnd; start += period) {
        const float a = std::max(start, travelled), b = std::min(start + kDashLength, dashesEnd);
        if (b - a < 0.05f || length <= 0) continue;
        strip(markings, s, i, (a - travelled) / length, (b - travelled) / length, -dashHalf, dashHalf, kPaint,
              kMarkingLift);
      }
    }
    travelled += length;
  }

  deck(path, s, /*withSurface=*/false,
       [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) { concrete.quad(a, b, c, d, kConcrete); });

  for (const Pillar& pillar : pillars(path, groundY)) {
    const Quat facing = Quat::lookRotation(pillar.forward);
    const float columnHeight = pillar.top.y - (groundY - kFooting);
    concrete.box(pillar.top - Vec3{0, columnHeight / 2, 0}, {kPillarWidth, columnHeight, kPillarWidth},
                 kConcrete, facing);
    concrete.box(pillar.top + Vec3{0, kCapDepth / 2, 0}, {path.width + 2 * kCapOverhang, kCapDepth, 2.6f},
                 kConcrete, facing);
  }
  return {asphalt.take(), ramps.take(), markings.take(), concrete.take()};
}

}  // namespace world
