// The demo course's finish line.
#pragma once

#include "engine/core/behaviour.h"

namespace driving {

// Logs once when the player's vehicle enters the finish volume.
class DemoFinish : public engine::Behaviour {
  BY_BEHAVIOUR(DemoFinish)
 public:
  bool reached = false;
  void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace driving
