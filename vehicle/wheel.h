// One wheel on a raycast suspension.
#pragma once

#include <string>

#include "engine/core/math.h"

namespace vehicle {

struct WheelSettings {
  engine::Vec3 position{};              // top of the suspension, in the vehicle object's frame (m)
  float radius = 0.55f;                 // (m)
  float suspensionRestLength = 0.5f;    // spring length with no load, top to wheel centre (m)
  float suspensionTravel = 0.3f;        // how far the spring may compress or extend from rest (m)
  float suspensionFrequency = 1.6f;     // natural frequency of the body bouncing on its springs (Hz)
  float suspensionDampingRatio = 0.5f;  // 1 is critically damped (-)
  float frictionSlip = 1.1f;            // tyre grip: largest friction force per unit of wheel load (-)
  float rollInfluence = 0.3f;  // share of the cornering force's roll torque that reaches the body (0..1)
  bool steered = false;        // turns with the steering
  bool driven = false;         // takes engine torque
  bool handbrake = false;      // held by the handbrake
  std::string object;          // path of the child object showing the wheel ("" for none)
};

// The four corners the grounded flags report, in the game's order.
enum class Corner { RearLeft = 0, FrontLeft = 1, RearRight = 2, FrontRight = 3 };

struct WheelState {
  bool grounded = false;       // touching the ground after the last physics step
  float suspensionLength = 0;  // spring length, top to wheel centre (m)
  float steerAngle = 0;        // positive to the right (rad)
  float spin = 0;              // rolling angle, growing when rolling forward, kept within one turn (rad)
  float load = 0;              // suspension force (N)
  float skid = 1;              // 1 while gripping, less while sliding (0..1)
};

}  // namespace vehicle
