// Draws attention to a widget by pulsing its scale while enabled.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace engine {

// The object's local scale swings smoothly between its scale at enable time
// and (1 + amplitude) times that, starting at the rest scale. Disabling the
// component (or switching the object off) puts the rest scale back.
class ScalePulse : public Behaviour {
  BY_BEHAVIOUR(ScalePulse)
 public:
  float amplitude = 0.1f;  // extra scale at the peak, fraction of the rest scale
  float frequency = 1;     // pulses per second (Hz)
  // Real time by default, so the pulse goes on in a paused menu (time scale 0).
  bool unscaledTime = true;

  void onEnable() override;
  void update() override;
  void onDisable() override;

 private:
  Vec3 rest_{1, 1, 1};
  double elapsed_ = 0;  // s since enabled
};

}  // namespace engine
