// Turns the driver's throttle, brake and direction into what the driveline
// does: a negative throttle while rolling forward brakes, and only selects
// reverse once the vehicle has (nearly) stopped; the same the other way round.
#pragma once

#include "vehicle/vehicle_input.h"

namespace vehicle {

struct Pedals {
  float drive = 0;    // engine pedal for the selected direction (0..1)
  float brake = 0;    // service brake (0..1)
  int direction = 0;  // +1 wants a forward gear, -1 reverse, 0 keeps the gear
};

// `speed` along the vehicle's forward axis (m/s); below `switchSpeed` the
// direction may change (m/s). The brake pedal overrides the throttle.
Pedals resolvePedals(const VehicleInput& input, float speed, bool inReverse, float switchSpeed = 1.0f);

}  // namespace vehicle
