// Registered as "SmoothFollow1", the name scenes and scenarios use.
// Companion of the stunt camera: switched on while a stunt flies the driving
// camera, and all it does is make sure it knows the player vehicle.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class Transform;
}

namespace course {

class SmoothFollow1 : public engine::Behaviour {
  BY_BEHAVIOUR(SmoothFollow1)
 public:
  engine::Transform* target = nullptr;  // followed object; filled from the "Player" object when empty
  float distance = 10;                  // follow distance (m); kept for the scene, unused
  float height = 5;                     // follow height (m); kept for the scene, unused
  float rotationDamping = 0;            // unused
  float heightDamping = 0;              // unused

  // After every per-frame step: find the "Player" object while `target` is empty.
  void lateUpdate() override;
};

}  // namespace course
