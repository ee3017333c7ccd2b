// Registered as "nos", the name scenes and scenarios use.
// A nitro pickup: a sprite with a trigger volume. The player vehicle driving
// through it is pushed along the pickup's forward direction, the sprite is
// hidden, and the shared flag `NOS` starts widening the main camera's view
// until it reaches `Max`, when it snaps back to 60 degrees.
#pragma once

#include "engine/core/behaviour.h"

namespace course {

class nos : public engine::Behaviour {
  BY_BEHAVIOUR(nos)
 public:
  int Max = 0;      // field of view at which the widening ends (deg)
  float t = 0.01f;  // widening factor; grows 0.1 per second of game time while widening, never reset

  // A widening is running. One flag for every pickup, kept across scene loads.
  static bool NOS;

  void onTriggerEnter(engine::Collider& other) override;  // the push, once as the vehicle enters
  void onTriggerExit(engine::Collider& other) override;
  void update() override;  // one widening step while NOS is set

  // Hides the pickup's sprite (the SpriteRenderer on its own object); the volume stays.
  void NOSDESTROY();

  int taken() const { return taken_; }  // pushes given so far

 private:
  int inside_ = 0;  // the vehicle's colliders inside the volume
  int taken_ = 0;
};

}  // namespace course
