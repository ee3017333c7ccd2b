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

// The player's controls summed and clamped: arrows/WASD and space, the game
// controller (triggers, left stick, south button) and the on-screen buttons
// (virtual axes "Throttle", "Steer", "Brake", "Handbrake").
VehicleInput readPlayerControls();

// The player's own tuning of the controls, for every vehicle the player drives
// (not the autopilot), for the life of the process.
struct PlayerControlSettings {
  static inline float steeringRate = 1;  // multiplies each vehicle's steering rate (-)
};

}  // namespace vehicle
