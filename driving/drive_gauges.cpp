/*
 * Refreshes the driving gauges each frame from the object tagged as the player and from the
 * parking goal. update() finds the vehicle, passes it to updateHitch(), then handles speed, mode
 * and hold in turn. The shown... members remember the last rounded numbers, so label strings are
 * rebuilt only when a visible digit changes.
 */
#include "driving/drive_gauges.h"

#include <algorithm>
#include <cmath>

#include "course/parking_bar_script.h"
#include "course/parking_bay.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "progress/object_names.h"
#include "vehicle/trailer.h"
#include "vehicle/vehicle_controller.h"

namespace driving {

std::string speedText(float kmh) {
  const long whole = std::isfinite(kmh) ? std::lround(std::abs(kmh)) : 0;
  return std::to_string(whole) + " km/h";
}

std::string holdText(float fraction) {
  // The finite check comes first because clamp lets not-a-number through.
  const float share = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
  return "HOLD " + std::to_string(std::lround(share * 100)) + "%";
}

std::string hitchText(float degrees) {
  const long whole = std::isfinite(degrees) ? std::lround(degrees) : 0;
  return "HITCH " + std::to_string(whole) + "\u00B0";
}

void DriveGauges::updateHitch(engine::SceneObject* driven) {
  const auto* trailer = driven ? driven->getComponent<vehicle::Trailer>() : nullptr;
  const bool hitched = trailer && trailer->hitched();
  // Comparing with activeSelf() first avoids switching an object that is already in the right
  // state.
  if (hitch && hitch->activeSelf() != hitched) hitch->setActive(hitched);
  const bool warn = hitched && trailer->status() == vehicle::HitchStatus::Warning;
  if (jackknife && jackknife->activeSelf() != warn) jackknife->setActive(warn);
  if (!hitched) {
    // Far outside the range of hitch angles, so the next hitching rewrites the label.
    shownHitch_ = -1000000;
    return;
  }
  const float degrees = trailer->hitchAngleDeg();
  const long shown = std::isfinite(degrees) ? std::lround(degrees) : 0;
  if (hitchLabel && shown != shownHitch_) hitchLabel->text = hitchText(degrees);
  shownHitch_ = shown;
  if (auto* mark = hitchMark ? hitchMark->getComponent<engine::RectTransform>() : nullptr) {
    const float stop = trailer->settings.yawLimit;
    // With a limit of 60, an angle of 30 gives 0.5, and a half width of 80 puts the mark 40 px
    // from the centre; larger angles stay at the end.
    const float share = std::isfinite(degrees) ? std::clamp(degrees / stop, -1.0f, 1.0f) : 0.0f;
    mark->anchoredPosition.x = share * hitchBarHalfWidth;
  }
}

void DriveGauges::update() {
  engine::SceneObject* driven = engine::Engine::current().findWithTag(progress::names::kPlayerTag);
  updateHitch(driven);
  if (speed) {
    const auto* controller = driven ? driven->getComponent<vehicle::VehicleController>() : nullptr;
    const float kmh = controller ? controller->speedKmh() : 0.0f;
    const long shown = std::isfinite(kmh) ? std::lround(std::abs(kmh)) : 0;
    if (shown != shownKmh_) {
      speed->text = speedText(kmh);
      shownKmh_ = shown;
    }
  }
  const bool precise = goal && goal->mode == progress::ParkingMode::Precise;
  if (mode) mode->text = !goal ? "" : precise ? "PRECISE" : "ARCADE";

  // `precise` implies a goal, so the dereference is reached only with one.
  const float fraction = precise ? goal->heldFor() / course::ParkingBay::kHoldSeconds : 0.0f;
  // Both ends are excluded: the widgets are off before the hold begins and again once it is
  // complete.
  const bool counting = fraction > 0 && fraction < 1;
  if (hold && hold->activeSelf() != counting) hold->setActive(counting);
  // Code below this return runs only while the hold counts; -1 makes the next hold write its label
  // afresh.
  if (!counting) {
    shownHold_ = -1;
    return;
  }
  if (holdRing) holdRing->setFillAmount(fraction);
  const int percent = static_cast<int>(std::lround(fraction * 100));
  if (holdLabel && percent != shownHold_) {
    holdLabel->text = holdText(fraction);
    shownHold_ = percent;
  }
}

}  // namespace driving
