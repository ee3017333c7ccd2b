/*
 * Watches the player's vehicle each physics step and ends the attempt once it cannot go on, or
 * puts it back on the course when asked. The fixed step first advances the last waypoint passed,
 * then feeds up vector, speed, wheel contact and ground level to the detector; a cause sets a flag
 * that is not cleared here, announces the failure and starts the delayed panel. Recovery shares
 * that waypoint index, the start pose and the clearance measured at start, so start must run
 * before either. Both paths stand down while a failure is showing, the body is kinematic or the
 * score has finished.
 */
#include "course/stranded_vehicle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "course/level_score.h"
#include "engine/base/log.h"
#include "engine/base/replay_file.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "progress/player_settings.h"
#include "vehicle/trailer.h"
#include "vehicle/vehicle_controller.h"

namespace course {
namespace {

// A waypoint counts as passed within this, or once the vehicle is beyond it
// along the leg towards it and no further than kLegWidth from that leg.
constexpr float kPassRadius = 4;  // (m)
constexpr float kLegWidth = 12;   // (m)
// The ground under a recovery point is looked for from this high above it, this far down.
constexpr float kProbeAbove = 20, kProbeDepth = 60;  // (m)

engine::Vec3 flat(engine::Vec3 v) { return {v.x, 0, v.z}; }

// Climbs the parent chain, so a collider on a nested child counts as the vehicle just as one on
// its root does.
bool partOf(const engine::SceneObject& object, const engine::SceneObject& vehicle) {
  for (const engine::Transform* t = &object.transform; t; t = t->parent())
    if (t == &vehicle.transform) return true;
  return false;
}

}  // namespace

// The deck level is settled first, because the fall test measures from it. With the deck at 0, a
// level of -3.1 is too far to be adopted even with a wheel down, so it returns Fall at once,
// without any hold time.
std::optional<FailCause> StrandedDetector::step(float dt, engine::Vec3 up, float speed, bool anyWheelGrounded,
                                                float level) {
  // Driving never moves it kFallDepth in one step: a jump that far is a drop, or the vehicle put elsewhere.
  if (!deckLevel || (anyWheelGrounded && std::abs(level - *deckLevel) <= kFallDepth)) deckLevel = level;
  if (level < *deckLevel - kFallDepth) return FailCause::Fall;
  // One step outside the condition puts its timer back to zero, so separate short spells do not
  // add up.
  tippedFor = up.y < kTippedUpY ? tippedFor + dt : 0;
  stuckFor = speed < kStuckSpeed && !anyWheelGrounded ? stuckFor + dt : 0;
  // Steps of 0.02 s add up to a hair under the whole number.
  constexpr float kSlack = 1e-4f;
  if (tippedFor >= kTippedSeconds - kSlack) return FailCause::TippedOver;
  if (stuckFor >= kStuckSeconds - kSlack) return FailCause::Stuck;
  return std::nullopt;
}

void StrandedVehicle::start() {
  body_ = object().getComponent<engine::Rigidbody>();
  controller_ = object().getComponent<vehicle::VehicleController>();
  startPosition_ = transform().position();
  startRotation_ = transform().rotation();
  // With no ground found the clearance stays 0, and the vehicle's own origin height serves as the
  // deck level.
  if (std::optional<float> ground = groundBelow(startPosition_)) clearance_ = startPosition_.y - *ground;
  detector_.deckLevel = startPosition_.y - clearance_;  // the road at the start, whatever moves it first
}

// The ray reaches 40 m below the point, having started 20 m above it. At most eight casts are
// made; running out of casts or depth gives nothing, like a miss.
std::optional<float> StrandedVehicle::groundBelow(engine::Vec3 point) const {
  engine::PhysicsWorld& world = engine::PhysicsWorld::get();
  engine::Vec3 from = point + engine::Vec3{0, kProbeAbove, 0};
  float left = kProbeDepth;
  // Step through this vehicle's own colliders to what lies under them.
  for (int hops = 0; hops < 8 && left > 0; ++hops) {
    std::optional<engine::RaycastHit> hit = world.raycast(from, {0, -1, 0}, left);
    if (!hit) return std::nullopt;
    if (!hit->collider || !partOf(hit->collider->object(), object())) return hit->point.y;
    // The extra 5 cm starts the next ray beyond the surface just hit, so it does not stop there
    // again.
    const float advance = hit->distance + 0.05f;
    from = from + engine::Vec3{0, -advance, 0};
    left -= advance;
  }
  return std::nullopt;
}

// Works in the ground plane and may pass several waypoints in one call, stopping at the first not
// reached. On a leg from (0, 0) to (0, 10), a vehicle at (5, 12) is 5.4 m from the end, outside
// the pass radius, but t is 1.2 and the offset is within 12 m, so it passes.
void StrandedVehicle::advanceWaypoints(engine::Vec3 position) {
  const engine::Vec3 here = flat(position);
  while (passed_ + 1 < static_cast<int>(waypoints.size())) {
    const engine::Vec3 a = passed_ < 0 ? flat(startPosition_) : flat(waypoints[static_cast<size_t>(passed_)]);
    const engine::Vec3 b = flat(waypoints[static_cast<size_t>(passed_ + 1)]);
    const engine::Vec3 ab = b - a;
    const float len2 = ab.lengthSquared();
    const float t = len2 > 1e-6f ? engine::dot(here - a, ab) / len2 : 1.0f;
    const float offLeg = engine::distance(here, a + ab * std::clamp(t, 0.0f, 1.0f));
    const bool passed = engine::distance(here, b) <= kPassRadius || (t >= 1 && offLeg <= kLegWidth);
    if (!passed) return;
    ++passed_;
  }
}

void StrandedVehicle::fixedUpdate() {
  if (failed_ || !body_ || body_->isKinematic()) return;
  if (score && score->finished()) return;
  advanceWaypoints(transform().position());
  if (failureShown({FailText, FailHint, rcpanel})) {  // something else already ended the attempt
    detector_.reset();
    return;
  }
  bool grounded = true;  // without a vehicle model nothing says it left the ground
  if (controller_ && controller_->built()) {
    const std::array<bool, 4> wheels = controller_->wheelsGrounded();
    grounded = std::any_of(wheels.begin(), wheels.end(), [](bool g) { return g; });
  }
  // Without a built controller the stuck timer cannot run, but tipping and falling are still
  // detected.
  std::optional<FailCause> cause =
      detector_.step(engine::Time::deltaTime(), transform().up(), body_->velocity().length(), grounded,
                     transform().position().y - clearance_);
  if (const auto* trailer = object().getComponent<vehicle::Trailer>();
      !cause && trailer && trailer->hitched() && trailer->status() == vehicle::HitchStatus::Jackknifed)
    cause = FailCause::Jackknifed;
  if (!cause) return;
  failed_ = true;
  announceFailure({FailText, FailHint, rcpanel}, *cause);
  startRoutine(levelFail());
}

void StrandedVehicle::update() {
  if (engine::Input::keyDown(engine::Key::R) && rcpanel && rcpanel->activeInHierarchy()) recover();
}

void StrandedVehicle::recover() {
  if (progress::PlayerSettings::parkingMode() != progress::ParkingMode::Arcade) return;
  if (failed_ || !body_ || body_->isKinematic() || failureShown({FailText, FailHint, rcpanel})) return;
  if (score && score->finished()) return;
  const double now = engine::Time::time();
  if (lastRecover_ && now - *lastRecover_ < kRecoverCooldown) return;

  engine::Vec3 at = startPosition_;
  engine::Quat facing = startRotation_;
  if (passed_ >= 0) {
    at = waypoints[static_cast<size_t>(passed_)];
    const size_t next = static_cast<size_t>(passed_ + 1);
    // Past the last waypoint there is no next one, so the heading comes from the leg before it. A
    // single waypoint gives a zero vector, and the start rotation stands.
    const engine::Vec3 ahead = next < waypoints.size()
                                   ? waypoints[next] - at
                                   : at - waypoints[static_cast<size_t>(std::max(passed_ - 1, 0))];
    if (flat(ahead).lengthSquared() > 1e-6f) facing = engine::Quat::lookRotation(flat(ahead));
    const std::optional<float> ground = groundBelow(at);
    at.y = ground ? *ground + clearance_ : at.y + std::max(clearance_, 1.5f);
  }
  transform().setPositionAndRotation(at, facing);
  body_->setPose(at, facing);
  body_->stop();
  // Clearing the deck level lets the next step adopt the new height. Otherwise going from a deck
  // at 10 m to a waypoint at 2 m would count as a fall.
  detector_.reset();
  lastRecover_ = now;
  ++recoveries_;
  if (score) score->recovered();
  engine::noteReplayAction(engine::ReplayAction::Recover);
  engine::Log::write("Recovered at waypoint " + std::to_string(passed_));
}

engine::Routine StrandedVehicle::levelFail() {
  co_await engine::seconds(kFailPanelDelay);
  if (engine::SceneObject* outer = showFailPanel(FailPanel, FailBanner::HideAndShowBig)) outerr = outer;
}

}  // namespace course
