#include "vehicle/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "vehicle/trailer.h"
#include "vehicle/vehicle_controller.h"

namespace vehicle {

namespace {
constexpr float kMinSpeed = 1.5f;  // crawl speed the planner never goes below while moving on (m/s)

engine::Vec3 flat(engine::Vec3 v) { return {v.x, 0, v.z}; }

// Throttle and brake that bring `speed` to `target`.
VehicleInput speedControl(float target, float speed) {
  VehicleInput in;
  const float error = target - speed;
  if (error > -0.3f) in.throttle = std::clamp(0.35f * error + 0.15f, 0.0f, 1.0f);
  if (error < -1.0f) in.brake = std::clamp(-0.25f * (error + 1.0f), 0.0f, 1.0f);
  return in;
}
}  // namespace

void Autopilot::start() {
  controller_ = object().getComponent<VehicleController>();
  if (!controller_) {
    engine::Log::warning("Autopilot on \"" + object().name + "\": no VehicleController on the object");
    return;
  }
  if (engaged_) engage();
}

void Autopilot::engage() {
  engaged_ = true;
  finished_ = false;
  next_ = 0;
  segmentStart_ = flat(transform().position());
  stuckFor_ = reversingFor_ = 0;
  if (controller_) controller_->playerInput = false;
}

void Autopilot::release() {
  engaged_ = false;
  if (!controller_) return;
  controller_->setInput({});
  controller_->playerInput = true;
}

void Autopilot::advanceWaypoints(engine::Vec3 position) {
  const int last = static_cast<int>(waypoints.size()) - 1;
  while (next_ <= last) {
    const engine::Vec3 a = segmentStart_;
    const engine::Vec3 b = flat(waypoints[static_cast<size_t>(next_)]);
    const engine::Vec3 ab = b - a;
    const float len2 = ab.lengthSquared();
    const float t = len2 > 1e-6f ? dot(position - a, ab) / len2 : 1.0f;
    const float d = distance(position, b);
    // Intermediate waypoints also count once passed, so a wide turn never circles back for them.
    // The last one is where the vehicle stops, so it is reached close up (or once passed near by).
    const float radius = next_ < last ? arriveRadius : goalRadius;
    const bool reached = d <= radius || (next_ < last && t >= 1.0f) || (t >= 1.0f && d <= 2 * arriveRadius);
    if (!reached) return;
    segmentStart_ = b;
    ++next_;
  }
  finished_ = true;
}

float Autopilot::steerTowards(engine::Vec3 worldPoint, float speed) const {
  const engine::Transform& t = transform();
  const engine::Vec3 local = t.inverseTransformPoint(worldPoint);
  if (local.z <= 0.5f) return local.x < 0 ? -1.0f : 1.0f;  // behind: full lock towards it
  const float ld2 = local.x * local.x + local.z * local.z;
  const float curvature = 2 * local.x / ld2;  // of the arc through the point, tangent to the heading
  const float angle = std::atan(curvature * controller_->wheelbase());
  const float limit = controller_->steeringLimit(speed);
  return limit > 0 ? std::clamp(angle / limit, -1.0f, 1.0f) : 0.0f;
}

void Autopilot::planPath() {
  Plan& p = plan_;
  // The plan depends only on the waypoints from the next one on.
  if (p.next == next_ && p.start == segmentStart_ && p.lookAhead == lookAhead &&
      p.cornerAcceleration == cornerAcceleration &&
      std::equal(p.waypoints.begin(), p.waypoints.end(), waypoints.begin() + next_, waypoints.end()))
    return;
  p.waypoints.assign(waypoints.begin() + next_, waypoints.end());
  p.next = next_;
  p.start = segmentStart_;
  p.lookAhead = lookAhead;
  p.cornerAcceleration = cornerAcceleration;
  p.path.assign(1, segmentStart_);
  for (size_t i = static_cast<size_t>(next_); i < waypoints.size(); ++i) p.path.push_back(flat(waypoints[i]));
  const size_t n = p.path.size();
  p.length.assign(n, 0.0f);
  p.cornerSpeed.assign(n, 0.0f);
  for (size_t i = 1; i < n; ++i) p.length[i] = distance(p.path[i - 1], p.path[i]);
  for (size_t i = 1; i + 1 < n; ++i) {
    const engine::Vec3 in = (p.path[i] - p.path[i - 1]).normalized();
    const engine::Vec3 out = (p.path[i + 1] - p.path[i]).normalized();
    const float turn = std::acos(std::clamp(dot(in, out), -1.0f, 1.0f));
    if (turn > 0.05f) {
      // Pursuit rounds the corner with an arc meeting both legs about a look-ahead from it.
      const float radius = lookAhead / std::tan(std::min(turn, 3.0f) * 0.5f);
      p.cornerSpeed[i] = std::max(kMinSpeed, std::sqrt(cornerAcceleration * radius));
    }
  }
}

Autopilot::PathPoint Autopilot::pointDownPath(engine::Vec3 position, float reach) {
  planPath();
  const std::vector<engine::Vec3>& path = plan_.path;
  const std::vector<float>& length = plan_.length;

  // Where the vehicle is along the current leg.
  PathPoint p;
  const engine::Vec3 ab = path[1] - path[0];
  p.legLength = ab.length();
  p.along =
      p.legLength > 1e-3f ? std::clamp(dot(position - path[0], ab) / p.legLength, 0.0f, p.legLength) : 0.0f;

  // The pursued point, a look-ahead distance down the path from there.
  p.point = path.back();
  float left = reach + p.along;
  for (size_t i = 1; i < path.size(); ++i) {
    const float seg = length[i];
    if (left <= seg) {
      p.point = lerp(path[i - 1], path[i], seg > 0 ? left / seg : 1.0f);
      break;
    }
    left -= seg;
  }
  return p;
}

Autopilot::Command Autopilot::pursue(engine::Vec3 position, float height, float speed) {
  const PathPoint down = pointDownPath(position, lookAhead + lookAheadTime * std::fabs(speed));
  const std::vector<engine::Vec3>& path = plan_.path;
  const std::vector<float>& length = plan_.length;
  const engine::Vec3 goal = down.point;
  const float legLength = down.legLength;
  const float along = down.along;

  Command c;
  // The path lies in the ground plane; aim at the pursued point at the
  // vehicle's own height, or on a slope far above or below y = 0 the point
  // would seem to lie behind a pitched (or beside a rolled) vehicle.
  c.steer = steerTowards({goal.x, height, goal.z}, speed);

  // Speed: cruise, but slow enough to brake down for each coming turn and for the goal.
  float target = cruiseSpeed;
  float toPoint = legLength - along;  // path distance to path[i]
  // Every limit from path[i] on is at least sqrt(2 * deceleration * (toPoint - lookAhead)), as
  // toPoint only grows: once that reaches the target, the rest of the path cannot lower it.
  const float nearest = std::max(lookAhead, 0.0f);
  for (size_t i = 1; i < path.size(); ++i) {
    if (std::sqrt(2 * deceleration * std::max(0.0f, toPoint - nearest)) >= target) break;
    if (i + 1 < path.size()) {
      if (const float cornerSpeed = plan_.cornerSpeed[i]; cornerSpeed > 0)
        target = std::min(target, std::sqrt(cornerSpeed * cornerSpeed +
                                            2 * deceleration * std::max(0.0f, toPoint - lookAhead)));
      toPoint += length[i + 1];
    } else {
      target = std::min(target, std::max(kMinSpeed, std::sqrt(2 * deceleration * toPoint)));
    }
  }
  // And no faster than the arc being steered right now allows.
  const float steerAngle = std::fabs(controller_->steerAngle());
  if (steerAngle > 1e-3f && controller_->wheelbase() > 0) {
    const float radius = controller_->wheelbase() / std::tan(steerAngle);
    target = std::min(target, std::max(kMinSpeed, std::sqrt(cornerAcceleration * radius)));
  }
  c.speed = target;
  return c;
}

void Autopilot::fixedUpdate() {
  if (!controller_ || !engaged_) return;
  const float dt = engine::Time::deltaTime();
  const engine::Vec3 where = transform().position();
  const engine::Vec3 position = flat(where);
  const float speed = controller_->speed();

  if (!waypoints.empty() && !finished_ && !reversing) advanceWaypoints(position);
  if (finished_ && !reversing && !thenReverse.empty()) {
    // The forward leg is done: back along the second path from here.
    waypoints = std::move(thenReverse);
    thenReverse.clear();
    reversing = true;
    finished_ = false;
    next_ = 0;
    segmentStart_ = position;
  }
  if (finished_) {
    controller_->setInput({0, 0, 1, true});
    return;
  }

  if (reversing) {
    backUp(speed);
    return;
  }

  if (reversingFor_ > 0) {
    reversingFor_ -= dt;
    controller_->setInput({-0.6f, retrySteer_, 0, false});
    return;
  }

  Command c;
  if (waypoints.empty()) {
    c.speed = demoSpeed;
  } else {
    c = pursue(position, where.y, speed);
  }
  VehicleInput in = speedControl(c.speed, speed);
  in.steer = c.steer;

  // Stuck: asking to go but not going (a wall, a kerb). Back up with the wheels
  // turned the other way, then try again.
  stuckFor_ = (in.throttle > 0.3f && std::fabs(speed) < 0.3f) ? stuckFor_ + dt : 0.0f;
  if (stuckFor_ > stuckTime) {
    stuckFor_ = 0;
    reversingFor_ = reverseTime;
    retrySteer_ = -c.steer;
  }
  controller_->setInput(in);
}

// Backing up. The guided point is the trailer's axle, or with no trailer the
// vehicle's own rear axle; `speed` is negative while going backwards.
//
// Kinematics, headings positive to the right, hitch angle phi = tower heading
// minus trailer heading, v the tower's speed, L1 its wheelbase, L2 hitch to
// trailer axle, a the hitch behind the tower's rear axle:
//   trailer yaw rate  = v/L2 sin(phi) - a/L2 cos(phi) * tower yaw rate
//   tower yaw rate    = v/L1 tan(steer)
// Asking phi' = -|v| K (phi - aim) gives, for v < 0,
//   tan(steer) = L1/(L2 + a cos(phi)) * (sin(phi) + L2 K (phi - aim))
// and forwards the feedback term changes sign. The aim comes from pursuit on
// the trailer's axle: it moves rear first, so a path curving by kappa (to the
// right of its motion) needs a trailer yaw rate of |v| kappa, that is
// sin(aim) = -L2 kappa.
void Autopilot::backUp(float speed) {
  const Trailer* trailer = object().getComponent<Trailer>();
  const bool towing = trailer && trailer->hitched() && trailer->body && trailer->trailerLength() > 0.1f;
  const engine::Transform& guide = towing ? trailer->body->transform : transform();
  const float wheelbase = controller_->wheelbase();
  const engine::Vec3 back = flat(-guide.forward()).normalized();
  const engine::Vec3 axle =
      towing ? flat(guide.transformPoint(trailer->settings.hitchPoint)) + back * trailer->trailerLength()
             : flat(guide.position()) + back * (0.5f * wheelbase);

  if (!waypoints.empty() && !finished_) advanceWaypoints(axle);
  if (finished_) {
    controller_->setInput({0, 0, 1, true});
    return;
  }

  // Curvature of the arc, rear first, from the axle to the pursued point.
  float kappa = 0;
  float toGoal = 1e9f;
  if (!waypoints.empty()) {
    const PathPoint down = pointDownPath(axle, lookAhead + lookAheadTime * std::fabs(speed));
    const engine::Vec3 d = down.point - axle;
    const engine::Vec3 motionRight{back.z, 0, -back.x};  // the right of a heading `back`
    const float ld2 = std::max(d.lengthSquared(), 1.0f);
    kappa = 2 * dot(d, motionRight) / ld2;
    toGoal = distance(axle, flat(waypoints.back()));
  }

  float tanSteer = 0;
  if (towing) {
    constexpr float kDeg = engine::kDegToRad;
    const float l2 = trailer->trailerLength();
    const float phi = trailer->state().hitchAngle;
    const float most = std::sin(maxHitchAim * kDeg);
    const float aim = std::asin(std::clamp(-l2 * kappa, -most, most));
    const float sign = speed > 0.05f ? -1.0f : 1.0f;  // the feedback changes sign going forwards
    tanSteer = wheelbase / std::max(l2 + trailer->towOffset() * std::cos(phi), 0.5f) *
               (std::sin(phi) + sign * l2 * hitchGain * (phi - aim));
  } else {
    tanSteer = -wheelbase * kappa;  // the rear axle turning as the arc asks, going backwards
  }
  const float limit = controller_->steeringLimit(speed);
  VehicleInput in;
  const float target = std::min(reverseSpeed, std::max(0.3f, std::sqrt(2 * deceleration * toGoal)));
  in = speedControl(target, -speed);
  in.throttle = -in.throttle;
  in.steer = limit > 0 ? std::clamp(std::atan(tanSteer) / limit, -1.0f, 1.0f) : 0.0f;
  controller_->setInput(in);
}

}  // namespace vehicle
