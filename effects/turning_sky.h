// Registered as "SCS", the name scenes and scenarios use.
// A sky object that stays over the player and turns slowly about its own
// vertical axis. Only the player's position is followed, never its rotation.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace engine {
class SceneObject;
}

namespace effects {

class SCS : public engine::Behaviour {
  BY_BEHAVIOUR(SCS)
 public:
  engine::SceneObject* Player = nullptr;  // what to follow; with none the object neither moves nor turns
  float CloudsSpeed = 0;                  // turn rate, degrees per second of game time

  void update() override;
};

}  // namespace effects
