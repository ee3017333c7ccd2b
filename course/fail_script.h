// A fail volume on the course. A collider tagged "Player" entering it ends the
// attempt: the driving controls go, the failure text comes up, the driving
// camera stops following the vehicle and audio is muted (attempt_failure.h); five seconds of game
// time later `levelFail` brings up the fail panel, calls the end-of-game ad
// placements and slows the world almost to a stop. Nothing records that the
// attempt has failed: every touch runs its own `levelFail`.
#pragma once

#include "course/attempt_failure.h"
#include "engine/core/behaviour.h"

namespace course {

class FailScript : public engine::Behaviour {
  BY_BEHAVIOUR(FailScript)
 public:
  // Scene references. A missing one skips only the steps that touch it.
  engine::SceneObject* FailPanel = nullptr;  // fail panel, on at the end of levelFail
  engine::SceneObject* FailText = nullptr;   // failure text, on at the touch
  engine::Text* FailHint = nullptr;          // the fail panel's hint: what went wrong, by the first touch
  engine::SceneObject* rcpanel = nullptr;    // on-screen driving controls, off at the touch
  engine::SceneObject* rccam = nullptr;      // driving camera; its VehicleCamera goes off at the touch
  engine::SceneObject* outerr = nullptr;     // "Outer", set by levelFail when the button delay is on
  // What the banner and hint name: every fail volume of these courses lies
  // under the road (a gap, the boundary below the course), hence a fall.
  FailCause cause = FailCause::Fall;

  void onTriggerEnter(engine::Collider& other) override;  // the touch, for "Player" only

  // 5 s of game time, then the fail panel, the ads and a time scale of 0.001.
  engine::Routine levelFail();
};

}  // namespace course
