// A player vehicle that can no longer go on: on its side or roof, or stopped
// with no wheel on anything it can drive on. `StrandedDetector` decides from
// the vehicle's up vector, speed and wheel contact, one physics step at a
// time; `StrandedVehicle`, on the vehicle, fails the attempt through the one
// failure path (attempt_failure.h) with "TIPPED OVER!" / "Tipped over" or
// "STUCK!" / "Stuck", as a fall ("FELL OFF!") once it is well below the road
// it left, or "JACKKNIFED!" / "Jackknifed" when a hitched trailer
// (vehicle/trailer.h) has swung to its jackknife angle, and in Arcade parking offers `recover` (key R, the
// "Recoverbtn" button): the vehicle is put back upright and at rest on the
// road at the last waypoint passed, facing the next, at most once every
// `kRecoverCooldown` seconds of game time, each recovery costing the
// completion a star (never below one).
#pragma once

#include <optional>
#include <vector>

#include "course/attempt_failure.h"
#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace engine {
class Rigidbody;
class SceneObject;
class Text;
}  // namespace engine

namespace vehicle {
class VehicleController;
}

namespace course {

class LevelScore;

struct StrandedDetector {
  // On its side or roof: the up vector more than 65 degrees from world up, 2 s running.
  static constexpr float kTippedUpY = 0.4226f;  // cos 65 degrees
  static constexpr float kTippedSeconds = 2;
  // Stuck: slower than 0.5 m/s with no wheel on the ground, 3 s running.
  static constexpr float kStuckSpeed = 0.5f;  // (m/s)
  static constexpr float kStuckSeconds = 3;

  // Fallen: the vehicle's ground level this far below the road's where it last had a wheel down.
  // Less than a drop from the stunt hump's crest (2.2 m) would not do.
  static constexpr float kFallDepth = 3;  // (m)

  float tippedFor = 0, stuckFor = 0;  // (s of game time)
  // The ground level the last time a wheel was down within kFallDepth of the one before: it follows
  // the road up and down, not a drop off it nor a vehicle lifted away.
  std::optional<float> deckLevel;

  // One step of `dt` seconds, `level` the height of the ground the vehicle would stand on (its
  // origin less its standing clearance); the cause once a condition has held long enough. A fall
  // comes first: a vehicle lying on the ground below the deck fell, it did not tip over.
  std::optional<FailCause> step(float dt, engine::Vec3 up, float speed, bool anyWheelGrounded, float level);
  void reset() {
    tippedFor = stuckFor = 0;
    deckLevel.reset();
  }
};

class StrandedVehicle : public engine::Behaviour {
  BY_BEHAVIOUR(StrandedVehicle)
 public:
  static constexpr double kRecoverCooldown = 5;  // (s of game time)

  // Scene references. A missing one skips only the steps that touch it.
  engine::SceneObject* FailPanel = nullptr;  // fail panel, on at the end of levelFail
  engine::SceneObject* FailText = nullptr;   // the fail banner, on at the failure
  engine::Text* FailHint = nullptr;          // the fail panel's hint
  engine::SceneObject* rcpanel = nullptr;    // on-screen driving controls, off at the failure
  engine::SceneObject* outerr = nullptr;     // "Outer", set by levelFail when the button delay is on
  LevelScore* score = nullptr;               // charged a star per recovery; no failure once it finished
  std::vector<engine::Vec3> waypoints;       // the course's autopilot waypoints, in order

  // Puts the vehicle back on the road (Arcade parking only, see above); otherwise nothing.
  void recover();
  int lastPassed() const { return passed_; }  // -1 before the first waypoint
  int recoveries() const { return recoveries_; }

  void start() override;
  void fixedUpdate() override;
  void update() override;  // key R

  // 5 s of game time, then the fail panel, the ads and a time scale of 0.001.
  engine::Routine levelFail();

 private:
  void advanceWaypoints(engine::Vec3 position);
  std::optional<float> groundBelow(engine::Vec3 point) const;  // y of the first solid below, not this vehicle

  engine::Rigidbody* body_ = nullptr;
  vehicle::VehicleController* controller_ = nullptr;
  StrandedDetector detector_;
  bool failed_ = false;
  int passed_ = -1;
  engine::Vec3 startPosition_{};
  engine::Quat startRotation_{};
  float clearance_ = 0;  // the vehicle's origin above the ground it started on (m)
  std::optional<double> lastRecover_;
  int recoveries_ = 0;
};

}  // namespace course
