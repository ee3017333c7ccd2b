// A burst of glowing sparks, thrown up and out from the object when it is
// switched on; they fall back under gravity, slow in the air and fade before
// they go out. The parking goal's celebration and the spikes' blast are two
// of them. Owns the particles of the ParticleSystem on the same object.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/render/particle_system.h"

namespace effects {

class SparkBurst : public engine::Behaviour {
  BY_BEHAVIOUR(SparkBurst)
 public:
  int sparks = 140;
  float height = 9;       // metres the fastest spark climbs, about
  float outward = 6;      // fastest speed away from the middle, m/s
  float size = 0.55f;     // the largest spark, m (the smallest is about half)
  float lifetime = 3.4f;  // the longest a spark lasts, s of game time
  std::vector<engine::Color32> colours{{255, 196, 40, 255},  // the game's amber, green, white, red, sky blue
                                       {70, 210, 110, 255},
                                       {255, 255, 255, 255},
                                       {235, 80, 70, 255},
                                       {80, 170, 255, 255}};

  void onEnable() override;
  void update() override;
};

}  // namespace effects
