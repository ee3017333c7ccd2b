// The names of the control axes (engine::Input's virtual axes) that the
// on-screen driving controls and scenario steps write and the player's
// vehicle reads.
#pragma once

namespace vehicle::axes {

// -1..1: forward drive, or (below 0) brake then reverse, as the up/down keys.
inline constexpr const char* kThrottle = "Throttle";
// 0..1: brake while rolling forward, reverse once stopped, as the down key.
inline constexpr const char* kBrake = "Brake";
// -1..1, positive right: steering eased in and out as the left/right keys are.
inline constexpr const char* kSteer = "Steer";
// -1..1, positive right: steering taken as it is, as the stick (the on-screen wheel).
inline constexpr const char* kSteerDirect = "SteerDirect";
// Above 0.5 the handbrake is on.
inline constexpr const char* kHandbrake = "Handbrake";

}  // namespace vehicle::axes
