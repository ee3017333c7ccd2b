// A loose traffic cone: a light rigid body the vehicle can knock over. The
// first time it is moved or tipped from where it stood, it counts one cone
// touch towards the level's score.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace engine {
class SceneObject;
}

namespace course {

class LevelScore;

class TrafficCone : public engine::Behaviour {
  BY_BEHAVIOUR(TrafficCone)
 public:
  static constexpr float kMass = 4;               // (kg)
  static constexpr float kHeight = 0.75f;         // (m)
  static constexpr float kBase = 0.3f;            // the base plate's width (m)
  static constexpr float kMoveTolerance = 0.05f;  // moved further than this from its stand (m) is a touch
  static constexpr float kTiltTolerance = 5;      // tipped further than this (deg) is a touch

  // Gives `cone`, whose origin is half its height above the ground, a body that
  // tips when knocked: a thin base plate under a narrow, tapering stack, so a
  // push above the base turns it over about the plate's edge rather than
  // sliding it along upright.
  static void addBody(engine::SceneObject& cone);

  LevelScore* score = nullptr;  // null: touches count nowhere

  bool touched() const { return touched_; }
  float tilt() const;  // from upright (deg)

  void start() override;        // where it stands
  void fixedUpdate() override;  // the touch check

 private:
  engine::Vec3 stand_{};
  bool touched_ = false;
};

}  // namespace course
