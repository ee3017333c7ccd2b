// A single looping clip that swings its object back and forth about a rest pose.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace engine {

// The offset from the rest pose follows a sine of `period`: it starts at the
// rest pose, reaches +amplitude a quarter period in and -amplitude three
// quarters in. The rest pose is the object's local pose when the clip first
// plays. Runs on game time. Stopping it, or disabling the component, leaves
// the object where the clip had it.
class LegacyAnimation : public Behaviour {
  BY_BEHAVIOUR(LegacyAnimation)
 public:
  Vec3 moveAmplitude{};           // local offset at the extremes (m)
  Vec3 rotateAmplitude{};         // local Euler angles at the extremes (degrees)
  float period = 1;               // s per full swing
  bool playAutomatically = true;  // plays each time the component is enabled

  // Starts the clip from its beginning, at the rest pose.
  void play();
  void stop();
  // Playing and the component active and enabled.
  bool isPlaying() const { return playing_ && isActiveAndEnabled(); }

  void onEnable() override;
  void update() override;

 private:
  void pose(double t);

  Vec3 restPosition_{};
  Quat restRotation_{};
  bool hasRest_ = false;
  bool playing_ = false;
  double elapsed_ = 0;  // s into the clip
};

}  // namespace engine
