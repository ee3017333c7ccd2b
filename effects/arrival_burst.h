// The parking goal's celebration: when its object is switched on, a burst of
// bright sparks is thrown up from the bay; they fall back under gravity, slow
// in the air and fade before they go out. Owns the particles of the
// ParticleSystem on the same object.
#pragma once

#include "engine/core/behaviour.h"

namespace effects {

class ArrivalBurst : public engine::Behaviour {
  BY_BEHAVIOUR(ArrivalBurst)
 public:
  int sparks = 140;
  float height = 9;  // metres the fastest spark climbs, about

  void onEnable() override;
  void update() override;
};

}  // namespace effects
