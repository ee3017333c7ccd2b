// What a driver asks of the vehicle in one moment: the player's controls or
// the autopilot both reduce to this.
#pragma once

namespace vehicle {

struct VehicleInput {
  float throttle = 0;      // -1..1; negative asks for reverse (it brakes first while rolling forward)
  float steer = 0;         // -1..1; positive turns right
  float brake = 0;         // 0..1, service brake pedal
  bool handbrake = false;  // locks the handbrake wheels
};

}  // namespace vehicle
