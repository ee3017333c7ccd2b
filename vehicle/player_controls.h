// Reads the control axes for the player's vehicle: arrows/WASD and space, the
// game controller (triggers, left stick, south button) and the virtual axes
// of vehicle/control_axes.h, which the on-screen controls and scenario steps
// write. Sources of one control add up and are clamped.
#pragma once

#include <functional>

namespace vehicle {

struct PlayerControlReading {
  float throttle = 0;      // -1..1; below 0 brakes while rolling forward, then reverses
  float steerEased = 0;    // -1..1, positive right: keys, buttons; eased before it steers
  float steerDirect = 0;   // -1..1, positive right: stick, on-screen wheel; steers as it is
  bool handbrake = false;  // locks the handbrake wheels
};

PlayerControlReading readPlayerControls();

// Hears every reading the player's vehicle drives by (the replay recorder).
// One observer; empty removes it.
void setPlayerControlsObserver(std::function<void(const PlayerControlReading&)> observer);
void notifyPlayerControls(const PlayerControlReading& reading);

// The player's own tuning of the controls, for every vehicle the player drives
// (not the autopilot), for the life of the process.
struct PlayerControlSettings {
  static inline float steeringRate = 1;  // multiplies each vehicle's steering rates (-)
};

}  // namespace vehicle
