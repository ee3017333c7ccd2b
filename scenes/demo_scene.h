// The demo: a box course and one truck that the player drives, or the
// autopilot drives straight to the finish volume.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class Scene;
}

namespace scenes {

void buildDemoScene(engine::Scene& scene);

// Logs once when the player's vehicle enters the finish volume.
class DemoFinish : public engine::Behaviour {
  BY_BEHAVIOUR(DemoFinish)
 public:
  bool reached = false;
  void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace scenes
