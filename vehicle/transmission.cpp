/*
 * Picks gears from the engine speed the wheels would impose; each change made here starts a timer
 * that opens the clutch and blocks further automatic changes.
 */
#include "vehicle/transmission.h"

#include <cstddef>

namespace vehicle {

float Transmission::totalRatio() const {
  const TransmissionSettings& s = *settings_;
  if (gear_ < 0) return -s.reverseRatio * s.finalDrive;
  // Gear 0 or one past the table gives 0, which drive() treats as disengaged.
  if (gear_ == 0 || gear_ > static_cast<int>(s.gearRatios.size())) return 0;
  return s.gearRatios[static_cast<std::size_t>(gear_ - 1)] * s.finalDrive;
}

void Transmission::shiftTo(int gear) {
  gear_ = gear;
  shiftTimer_ = settings_->shiftTime;
}

void Transmission::selectDirection(int direction) {
  if (direction < 0 && gear_ >= 0) shiftTo(-1);
  if (direction > 0 && gear_ <= 0) shiftTo(1);
}

void Transmission::update(float drivelineRpm, float dt) {
  if (shiftTimer_ > 0) {
    // The call that uses up the time still returns, so a change waits for the next one.
    shiftTimer_ -= dt;
    return;
  }
  const int top = static_cast<int>(settings_->gearRatios.size());
  if (gear_ < 1) return;
  if (drivelineRpm >= settings_->shiftUpRpm && gear_ < top) {
    shiftTo(gear_ + 1);
  } else if (drivelineRpm <= settings_->shiftDownRpm && gear_ > 1) {
    // Skips gears when slowing hard, so a stop in top gear does not crawl down one change at a time.
    const auto& ratios = settings_->gearRatios;
    const float current = ratios[static_cast<std::size_t>(gear_ - 1)];
    int target = gear_ - 1;
    // With the default ratios, sixth at 500 rpm tries fifth (675), fourth (950), then stops at
    // third (1400).
    while (target > 1 &&
           drivelineRpm / current * ratios[static_cast<std::size_t>(target - 1)] < settings_->shiftDownRpm)
      --target;
    shiftTo(target);
  }
}

}  // namespace vehicle
