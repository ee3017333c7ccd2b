/*
 * Runs the camera side of a slow-motion stunt. The trigger handler flips `checker`, swaps which
 * camera component is enabled and sets the time scale; while `checker` is on, `update` eases the
 * camera towards the viewpoint that `switcher` selects. The routines write `switcher` and never
 * touch the camera, so `update` picks up each change on its next frame.
 */
#include "course/player_car.h"

#include <string>

#include "course/stunt_camera_follow.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "progress/object_names.h"
#include "vehicle/vehicle_camera.h"

namespace course {
namespace {

constexpr float kStuntTimeScale = 0.3f;
// At a time scale of 0.3 each viewpoint lasts about 2.2 s of real time (0.65 / 0.3).
constexpr double kViewpointSeconds = 0.65;  // game time on each viewpoint
constexpr float kApproachRate = 3;          // share of the remaining distance per second of game time

}  // namespace

// Counts a viewpoint routine as running for as long as its frame lives, so a
// routine stopped early (the object switched off) counts out as well.
struct player_Car::SequenceStep {
  explicit SequenceStep(int& running) : running_(running) { ++running_; }
  ~SequenceStep() { --running_; }
  // A copy would count out a second time and leave the total too low.
  SequenceStep(const SequenceStep&) = delete;
  SequenceStep& operator=(const SequenceStep&) = delete;

 private:
  int& running_;
};

void player_Car::start() {
  checker = false;
  switcher = 0;
}

void player_Car::onTriggerEnter(engine::Collider& other) {
  const engine::SceneObject& volume = other.object();
  if (volume.compareTag(progress::names::kStuntStartTag)) {
    setCameraControl(false);
    checker = true;
    ++stunts;
    engine::Time::setTimeScale(kStuntTimeScale);
  }
  if (volume.compareTag(progress::names::kStuntEndTag)) {
    setCameraControl(true);
    checker = false;
    switcher = (switcher + 1) % 3;
    engine::Time::setTimeScale(1);
  }
}

// The two components get opposite states, so they don't both steer the camera; one that is absent
// is skipped.
void player_Car::setCameraControl(bool packageDrives) {
  if (!Player_Car_Camera) return;
  if (auto* driving = Player_Car_Camera->getComponent<vehicle::VehicleCamera>())
    driving->setEnabled(packageDrives);
  if (auto* follow = Player_Car_Camera->getComponent<SmoothFollow1>()) follow->setEnabled(!packageDrives);
}

engine::SceneObject* player_Car::viewpoint() const {
  switch (switcher) {
    case 0:
      return stunt_point_One;
    case 1:
      return Stunt_Point_Two;
    case 2:
      return Stunt_Point_Three;
    default:
      return nullptr;
  }
}

void player_Car::update() {
  if (!checker || !Player_Car_Camera) return;
  engine::SceneObject* point = viewpoint();
  if (!point) return;
  engine::Transform& camera = Player_Car_Camera->transform;
  // A 0.02 s frame covers 0.06 of the remaining distance; the clamp stops a frame longer than 1/3
  // s from overshooting the viewpoint.
  const float factor = engine::clamp01(engine::Time::deltaTime() * kApproachRate);
  camera.setPosition(engine::lerp(camera.position(), point->transform.position(), factor));
  // Aimed after the move, so the rotation fits the new position.
  camera.lookAt(transform().position(), engine::Vec3::up());
  // Back on viewpoint 0 the sequence starts again, one at a time.
  if (switcher == 0 && sequenceRunning_ == 0) startRoutine(Onesec());
}

engine::Routine player_Car::Onesec() {
  const SequenceStep step(sequenceRunning_);
  co_await engine::seconds(kViewpointSeconds);
  switcher = 1;
  startRoutine(Onesec1());
}

engine::Routine player_Car::Onesec1() {
  const SequenceStep step(sequenceRunning_);
  co_await engine::seconds(kViewpointSeconds);
  switcher = 2;
  startRoutine(Onesec2());
}

engine::Routine player_Car::Onesec2() {
  const SequenceStep step(sequenceRunning_);
  co_await engine::seconds(kViewpointSeconds);
  // With the count back at 0 once this routine ends, `update` can start the next round.
  switcher = 0;
}

void player_Car::changeCameraPosition() { engine::Log::write("value" + std::to_string(switcher)); }

}  // namespace course
