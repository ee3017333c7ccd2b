/*
 * Draws the course map from small image widgets placed through one shared projection. start() fits
 * that projection to the road marks, start point and goal, then creates the widgets once. Each
 * update() moves only the vehicle, its heading pip and the bay, and does nothing until start() has
 * made the projection, which also means the marks exist. Hazards do not count towards the fit, so
 * one far from the road can land outside the square.
 */
#include "driving/minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "vehicle/vehicle_camera.h"

namespace driving {
namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

constexpr float kDegToRad = 0.0174532925f;

// Yaw 0 is +z and yaw 90 is +x.
Vec3 headingOf(float yaw) { return {std::sin(yaw * kDegToRad), 0, std::cos(yaw * kDegToRad)}; }

constexpr Color kRoadColour{0.80f, 0.84f, 0.92f, 0.85f};
constexpr Color kHazardColour{0.92f, 0.25f, 0.20f, 1};
constexpr Color kBayColour{0.98f, 0.82f, 0.12f, 1};
constexpr Color kVehicleColour{0.30f, 0.90f, 0.45f, 1};

}  // namespace

MapProjection::MapProjection(const std::vector<Vec3>& points, float upYaw, float size, float margin)
    : upYaw_(upYaw) {
  // With no points the centre stays at the world origin and the scale at 1.
  if (points.empty()) return;
  Vec2 low = turned(points.front()), high = low;
  for (const Vec3& p : points) {
    const Vec2 t = turned(p);
    low = {std::min(low.x, t.x), std::min(low.y, t.y)};
    high = {std::max(high.x, t.x), std::max(high.y, t.y)};
  }
  centre_ = (low + high) * 0.5f;
  // The longer side sets one scale for both axes, so shapes keep their proportions; the 1 m floor
  // avoids dividing by zero when all points coincide.
  const float span = std::max({high.x - low.x, high.y - low.y, 1.0f});
  // Size 220 with margin 14 leaves 192 pixels, so a 384 m span gives 0.5 pixels per metre.
  scale_ = std::max(size - 2 * margin, 1.0f) / span;
}

Vec2 MapProjection::turned(Vec3 world) const {
  const Vec3 up = headingOf(upYaw_);
  // A quarter turn clockwise from up: for yaw 90, up is +x and right is -z.
  const Vec3 right{up.z, 0, -up.x};
  return {engine::dot(world, right), engine::dot(world, up)};
}

Vec2 MapProjection::toMap(Vec3 world) const { return (turned(world) - centre_) * scale_; }

std::vector<Vec3> stripMarks(const std::vector<MapStrip>& strips, float spacing) {
  std::vector<Vec3> marks;
  for (const MapStrip& s : strips) {
    // Rounding up keeps gaps within the spacing: 10 m at 4 m gives 3 steps, so 4 marks about 3.33
    // m apart.
    const int steps = std::max(1, static_cast<int>(std::ceil(s.length / std::max(spacing, 0.1f))));
    const Vec3 along = headingOf(s.yaw) * s.length;
    for (int i = 0; i <= steps; ++i)
      marks.push_back(s.centre + along * (static_cast<float>(i) / static_cast<float>(steps) - 0.5f));
  }
  return marks;
}

engine::SceneObject& Minimap::mark(const char* name, Vec2 at, float diameter, Color colour, bool round) {
  auto& o = object().scene().create(name, &object());
  o.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, at, {diameter, diameter});
  auto& image = o.addComponent<engine::Image>();
  image.color = colour;
  image.raycastTarget = false;
  if (round) image.shape = engine::Image::Shape::Circle;
  return o;
}

void Minimap::start() {
  const std::vector<Vec3> marks = stripMarks(road, kMarkSpacing);
  std::vector<Vec3> extent = marks;
  extent.push_back(startPoint);
  // Without a goal the bay mark sits on the start point.
  const Vec3 goalAt = goal ? goal->transform.position() : startPoint;
  extent.push_back(goalAt);
  projection_ = std::make_shared<MapProjection>(extent, upYaw, size, margin);
  const MapProjection& map = *projection_;

  float roadWidth = 0;
  for (const MapStrip& s : road) roadWidth = std::max(roadWidth, s.width);
  // The widest strip sizes every road dot: 8 m at 0.5 pixels per metre gives 4 pixels.
  const float roadDot = std::clamp(roadWidth * map.scale(), 3.0f, 10.0f);
  for (const Vec3& p : marks) mark("Road", map.toMap(p), roadDot, kRoadColour, true);
  roadMarks_ = static_cast<int>(marks.size());
  for (const Vec3& h : hazards) mark("Hazard", map.toMap(h), 7, kHazardColour, true);
  bay_ = &mark("Bay", map.toMap(goalAt), 12, kBayColour, false);
  vehicle_ = &mark("Vehicle", map.toMap(startPoint), 12, kVehicleColour, true);
  heading_ = &mark("Heading", map.toMap(startPoint), 5, Color::white(), true);
}

void Minimap::update() {
  if (!projection_ || !viewer) return;
  const auto* follow = viewer->getComponent<vehicle::VehicleCamera>();
  const engine::Transform* driven = follow ? follow->target : nullptr;
  if (!driven) return;
  const Vec3 here = driven->position();
  const Vec2 at = projection_->toMap(here);
  if (auto* r = vehicle_->getComponent<engine::RectTransform>()) r->anchoredPosition = at;
  const Vec3 forward = driven->forward();
  // Inverse of headingOf: forward +x gives 90, which points straight up the map when upYaw is 90.
  const float yaw = std::atan2(forward.x, forward.z) / kDegToRad;
  const float onMap = projection_->mapHeading(yaw) * kDegToRad;
  if (auto* r = heading_->getComponent<engine::RectTransform>())
    r->anchoredPosition = at + Vec2{std::sin(onMap), std::cos(onMap)} * 9;
  // Follows a goal moved after start(), though the scale is not refitted.
  if (goal)
    if (auto* r = bay_->getComponent<engine::RectTransform>())
      r->anchoredPosition = projection_->toMap(goal->transform.position());
}

}  // namespace driving
