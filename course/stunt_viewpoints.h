// The viewpoints of one stunt, handed to the vehicle's stunt camera.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class SceneObject;
}

namespace course {

// On a "start_stunt" volume: hands its three viewpoints to the vehicle's
// stunt camera (player_Car) when a vehicle drives in, so a course can have
// several stunts, each flown round its own points.
class StuntViewpoints : public engine::Behaviour {
  BY_BEHAVIOUR(StuntViewpoints)
 public:
  engine::SceneObject* one = nullptr;
  engine::SceneObject* two = nullptr;
  engine::SceneObject* three = nullptr;

  void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace course
