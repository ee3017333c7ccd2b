// Automatic gearbox with one reverse gear and a final drive.
#pragma once

#include <vector>

namespace vehicle {

struct TransmissionSettings {
  // Forward gears, first to top (engine turns per output turn).
  std::vector<float> gearRatios = {6.5f, 4.2f, 2.8f, 1.9f, 1.35f, 1.0f};
  float reverseRatio = 6.0f;  // reverse gear, as a positive number (engine turns per output turn)
  float finalDrive = 4.1f;    // differential ratio (engine-side turns per wheel turn)
  float shiftUpRpm = 2100;    // changes up at or above this engine speed (rpm)
  float shiftDownRpm = 1100;  // changes down at or below this engine speed (rpm)
  float shiftTime = 0.35f;    // clutch open during a change; no other change meanwhile (s)
  float efficiency = 0.85f;   // share of the engine torque that reaches the wheels (0..1)
};

class Transmission {
 public:
  explicit Transmission(const TransmissionSettings& settings) : settings_(&settings) {}

  // -1 reverse, 1..n forward. The box starts in first.
  int gear() const { return gear_; }
  bool inReverse() const { return gear_ < 0; }
  // Engine turns per wheel turn including the final drive; negative in reverse.
  float totalRatio() const;
  bool clutchEngaged() const { return shiftTimer_ <= 0; }

  // Puts the box in reverse (direction < 0) or first (direction > 0) unless it
  // already drives that way.
  void selectDirection(int direction);
  // Automatic changes from the engine speed the driveline would turn at.
  void update(float drivelineRpm, float dt);

  // For saved states and tests.
  void setGear(int gear) {
    gear_ = gear;
    shiftTimer_ = 0;
  }

 private:
  void shiftTo(int gear);

  const TransmissionSettings* settings_;
  int gear_ = 1;
  float shiftTimer_ = 0;  // time left with the clutch open (s)
};

}  // namespace vehicle
