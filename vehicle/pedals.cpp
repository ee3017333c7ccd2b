/*
 * Clamps the inputs, lets the throttle's sign choose between driving and braking, and applies the
 * brake override last.
 */
#include "vehicle/pedals.h"

#include <algorithm>

namespace vehicle {

Pedals resolvePedals(const VehicleInput& input, float speed, bool inReverse, float switchSpeed) {
  Pedals p;
  const float throttle = std::clamp(input.throttle, -1.0f, 1.0f);
  p.brake = std::clamp(input.brake, 0.0f, 1.0f);
  if (throttle > 0) {
    // At -3 m/s in reverse, throttle 0.5 gives brake 0.5 and direction stays 0, keeping the gear.
    if (inReverse && speed < -switchSpeed) {
      p.brake = std::max(p.brake, throttle);
    } else {
      p.direction = 1;
      p.drive = throttle;
    }
  } else if (throttle < 0) {
    if (!inReverse && speed > switchSpeed) {
      p.brake = std::max(p.brake, -throttle);
    } else {
      p.direction = -1;
      p.drive = -throttle;
    }
  }
  if (p.brake > 0) p.drive = 0;
  return p;
}

}  // namespace vehicle
