// The body: its mass, where that mass sits, and its air drag.
#pragma once

#include "engine/core/math.h"

namespace vehicle {

struct ChassisSettings {
  float mass = 10000;  // (kg)
  engine::Vec3 centreOfMass{0, -0.6f,
                            0};  // in the vehicle object's frame; kept low so the body does not tip (m)
  float airDrag = 4;             // drag force per speed squared, 0.5 * air density * Cd * area (kg/m)
};

}  // namespace vehicle
