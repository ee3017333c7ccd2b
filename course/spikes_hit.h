// Registered as "Pplayer", the name scenes and scenarios use.
// Spikes, heard on the player vehicle (the object with its rigid body). A
// trigger contact with a collider tagged "Sspikes" ends the attempt: a blast
// goes off and throws the vehicle back, the spikes stop and are switched off,
// the driving controls go, the failure text comes up and audio is muted; five
// seconds of game time later `levelFail` brings up the fail panel, calls the
// end-of-game ad placements and slows the world almost to a stop. The driving
// camera keeps following. Every contact runs its own `levelFail`.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace course {

class Pplayer : public engine::Behaviour {
  BY_BEHAVIOUR(Pplayer)
 public:
  // Scene references. A missing one skips only the steps that touch it.
  engine::SceneObject* FailPanel = nullptr;  // fail panel, on at the end of levelFail
  engine::SceneObject* FailText = nullptr;   // failure text, on at the touch
  engine::Text* FailHint = nullptr;          // the fail panel's hint: what went wrong, by the first touch
  engine::SceneObject* rcpanel = nullptr;    // on-screen driving controls, off at the touch
  engine::SceneObject* blastobj = nullptr;   // blast effect, on at the touch
  engine::SceneObject* outerr = nullptr;     // "Outer", set by levelFail when the button delay is on

  void onTriggerEnter(engine::Collider& other) override;  // the touch, for "Sspikes" only

  // 5 s of game time, then the fail panel, the ads and a time scale of 0.001.
  engine::Routine levelFail();
};

}  // namespace course
