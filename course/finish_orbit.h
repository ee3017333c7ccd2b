// Registered as "camorbit", the name scenes and scenarios use.
// Circles the object it sits on (a camera) around a target at a steady rate:
// on the first frame it fixes the target's position as the centre and faces
// it, then turns about the world's vertical axis through that centre every
// frame, keeping its distance and height. Switching the object off stops it.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace engine {
class SceneObject;
}

namespace course {

class camorbit : public engine::Behaviour {
  BY_BEHAVIOUR(camorbit)
 public:
  engine::SceneObject* target = nullptr;  // what to circle; read once, on the first frame
  float speedMod = 0.9f;                  // turn rate factor: 20 × speedMod degrees per second of game time
  engine::Vec3 point{};                   // centre of the circle (m, world); kept when there is no target

  void start() override;
  void update() override;

 private:
  // This frame's turn about the vertical, kept while the angle stays the same
  // (a steady frame rate turns by the same angle every frame).
  float turnDegrees_ = 0;
  engine::Quat turn_{};
};

}  // namespace course
