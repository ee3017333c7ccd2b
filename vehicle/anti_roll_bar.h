// An anti-roll bar: a torsion spring between a left and a right wheel that
// pushes the body up on the compressed side and down on the other, so the
// body leans less in corners. It adds no bounce stiffness.
#pragma once

namespace vehicle {

struct AntiRollBarSettings {
  int leftWheel = 0;    // index into the wheel list
  int rightWheel = 1;   // index into the wheel list
  float stiffness = 1;  // bar rate, in multiples of the left wheel's spring rate (-)
};

}  // namespace vehicle
