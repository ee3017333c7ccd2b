// The vehicle's brake and reverse lamps light up from what the driver asks:
// brake lamps while braking (the pedal, the handbrake, or reverse asked for
// while still rolling forward), reverse lamps while in reverse gear.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/color.h"

namespace engine {
class MeshInstance;
}

namespace vehicle {

class VehicleController;

class VehicleLamps : public engine::Behaviour {
  BY_BEHAVIOUR(VehicleLamps)
 public:
  engine::MeshInstance* brakeLamps = nullptr;
  engine::MeshInstance* reverseLamps = nullptr;
  engine::Color brakeGlow{2.2f, 0.12f, 0.08f};
  engine::Color reverseGlow{1.6f, 1.6f, 1.5f};

  void update() override;

  // Whether the lamps should be lit for this input, speed and gear.
  static bool braking(float brake, bool handbrake, float throttle, float forwardSpeed);
  static bool reversing(int gear) { return gear < 0; }

 private:
  VehicleController* controller_ = nullptr;
};

}  // namespace vehicle
