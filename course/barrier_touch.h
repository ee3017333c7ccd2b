// A thin trigger sleeve round a wall of the course: each time the player's
// vehicle touches the wall it counts one barrier hit towards the level's score.
#pragma once

#include "engine/core/behaviour.h"

namespace course {

class LevelScore;

class BarrierTouch : public engine::Behaviour {
  BY_BEHAVIOUR(BarrierTouch)
 public:
  LevelScore* score = nullptr;  // null: touches count nowhere

  void onTriggerEnter(engine::Collider& other) override;  // "Player" only
};

}  // namespace course
