#include "driving/guidance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "vehicle/vehicle_camera.h"

namespace driving {
namespace {

using engine::Vec3;

constexpr float kRadToDeg = 57.2957795f;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Squared distance from `p` to the stretch a..b.
float squaredDistanceToStretch(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float length2 = ab.lengthSquared();
  float t = length2 > 0 ? engine::dot(p - a, ab) / length2 : 0;
  t = std::fmax(0.0f, std::fmin(1.0f, t));
  return (p - (a + ab * t)).lengthSquared();
}

// The arrow's colours: white toward a waypoint, amber toward the goal.
constexpr engine::Color kWayColour{1, 1, 1, 0.95f};
constexpr engine::Color kGoalColour{0.98f, 0.74f, 0.16f, 1};

}  // namespace

int nextPathPoint(const std::vector<Vec3>& path, Vec3 position, int from) {
  const int last = static_cast<int>(path.size()) - 1;
  if (last <= 0) return 0;
  int best = std::max(1, std::min(from, last));
  float bestDistance = std::numeric_limits<float>::max();
  // The path is driven in order, a few stretches a second at most: looking a
  // few stretches ahead finds the next point without walking the whole course
  // every frame.
  constexpr int kLookahead = 8;
  const int first = std::max(1, from);
  for (int end = first; end <= last && end < first + kLookahead; ++end) {
    const float d = squaredDistanceToStretch(position, path[static_cast<size_t>(end - 1)],
                                             path[static_cast<size_t>(end)]);
    if (d < bestDistance) {
      bestDistance = d;
      best = end;
    }
  }
  return best;
}

Vec3 pointAlongPath(const std::vector<Vec3>& path, Vec3 position, int stretchEnd, float ahead) {
  if (path.empty()) return position;
  const int last = static_cast<int>(path.size()) - 1;
  int end = std::max(1, std::min(stretchEnd, last));
  if (last == 0) return path.front();
  // Where the vehicle stands along its stretch, then on by `ahead`, stretch by stretch.
  Vec3 a = path[static_cast<size_t>(end - 1)], b = path[static_cast<size_t>(end)];
  const Vec3 ab = flat(b - a);
  const float length2 = ab.lengthSquared();
  const float t =
      length2 > 0 ? std::fmax(0.0f, std::fmin(1.0f, engine::dot(flat(position - a), ab) / length2)) : 1;
  Vec3 from = a + (b - a) * t;
  float left = ahead;
  for (;;) {
    const float rest = flat(b - from).length();
    if (left <= rest && rest > 0) return from + (b - from) * (left / rest);
    left -= rest;
    if (end >= last) return path.back();
    from = b;
    b = path[static_cast<size_t>(++end)];
  }
}

float screenBearing(Vec3 viewForward, Vec3 from, Vec3 to) {
  const Vec3 ahead = flat(viewForward);
  const Vec3 toward = flat(to - from);
  if (ahead.lengthSquared() < 1e-12f || toward.lengthSquared() < 1e-12f) return 0;
  const Vec3 right{ahead.z, 0, -ahead.x};
  return std::atan2(engine::dot(toward, right), engine::dot(toward, ahead)) * kRadToDeg;
}

Vec3 viewHeading(engine::Quat viewRotation) {
  const Vec3 forward = flat(viewRotation * Vec3::forward());
  if (forward.lengthSquared() > 0.01f) return forward;
  return flat(viewRotation * Vec3::up());
}

engine::Transform* GuidanceHud::vehicle() const {
  if (!viewer) return nullptr;
  const auto* follow = viewer->getComponent<vehicle::VehicleCamera>();
  return follow ? follow->target : nullptr;
}

void GuidanceHud::update() {
  engine::Transform* driven = vehicle();
  if (!driven || !goal || !viewer) return;
  const Vec3 here = driven->position();
  const Vec3 goalAt = goal->transform.position();
  goalDistance_ = (goalAt - here).length();

  next_ = nextPathPoint(path, here, next_);
  const bool lastStretch = path.empty() || next_ >= static_cast<int>(path.size()) - 1;
  atGoal_ = lastStretch || goalDistance_ < goalRadius;
  // Along the route rather than at the next waypoint, which may lie behind a bend.
  target_ =
      goalDistance_ < goalRadius || path.empty() ? goalAt : pointAlongPath(path, here, next_, lookAhead);
  bearing_ = screenBearing(viewHeading(viewer->transform.rotation()), here, target_);

  if (arrow) {
    // A widget's rotation about the screen's axis turns it anticlockwise; the bearing is clockwise.
    arrow->transform.setLocalEulerAngles({0, 0, -bearing_});
    if (auto* image = arrow->getComponent<engine::Image>()) image->color = atGoal_ ? kGoalColour : kWayColour;
  }
  const long metres = std::lround(goalDistance_);
  if (distanceText && metres != shownMetres_) {
    distanceText->text = "GOAL " + std::to_string(metres) + " m";
    shownMetres_ = metres;
  }
}

}  // namespace driving
