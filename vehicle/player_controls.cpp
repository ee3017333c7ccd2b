/*
 * Samples the keyboard, gamepad and virtual axes afresh on each read, so a reading depends on no
 * earlier one. The only state kept is one process-wide observer. Reading does not call it; it
 * hears just what is passed to notifyPlayerControls.
 */
#include "vehicle/player_controls.h"

#include <algorithm>
#include <utility>

#include "engine/core/input.h"
#include "vehicle/control_axes.h"

namespace vehicle {

namespace {
// Built on first use, so it can be set even during static initialisation; returned by reference so
// the setter replaces it in place.
std::function<void(const PlayerControlReading&)>& controlsObserver() {
  static std::function<void(const PlayerControlReading&)> observer;
  return observer;
}

// Two keys for one direction count once, and opposite directions held together cancel to 0.
float keyAxis(engine::Key positiveA, engine::Key positiveB, engine::Key negativeA, engine::Key negativeB) {
  using engine::Input;
  const float plus = (Input::key(positiveA) || Input::key(positiveB)) ? 1.0f : 0.0f;
  const float minus = (Input::key(negativeA) || Input::key(negativeB)) ? 1.0f : 0.0f;
  return plus - minus;
}
}  // namespace

PlayerControlReading readPlayerControls() {
  using engine::GamepadAxis;
  using engine::GamepadButton;
  using engine::Input;
  using engine::Key;

  PlayerControlReading in;
  // Triggers rest at 0 (some pads report -1 at rest until first touched), so only their positive half counts.
  const float pad = std::max(0.0f, Input::gamepadAxis(GamepadAxis::TriggerRight)) -
                    std::max(0.0f, Input::gamepadAxis(GamepadAxis::TriggerLeft));
  // The brake pedal is the throttle's lower half, as the down key is.
  const float brake = std::clamp(Input::virtualAxis(axes::kBrake), 0.0f, 1.0f);
  // Clamped once, after the whole sum: Up with the brake axis at 0.4 gives 0.6.
  in.throttle = std::clamp(
      keyAxis(Key::Up, Key::W, Key::Down, Key::S) + pad + Input::virtualAxis(axes::kThrottle) - brake, -1.0f,
      1.0f);
  in.steerEased = std::clamp(
      keyAxis(Key::Right, Key::D, Key::Left, Key::A) + Input::virtualAxis(axes::kSteer), -1.0f, 1.0f);
  in.steerDirect = std::clamp(Input::gamepadAxis(GamepadAxis::LeftX) + Input::virtualAxis(axes::kSteerDirect),
                              -1.0f, 1.0f);
  in.handbrake = Input::key(Key::Space) || Input::gamepadButton(GamepadButton::South) ||
                 Input::virtualAxis(axes::kHandbrake) > 0.5f;
  return in;
}

void setPlayerControlsObserver(std::function<void(const PlayerControlReading&)> observer) {
  controlsObserver() = std::move(observer);
}

void notifyPlayerControls(const PlayerControlReading& reading) {
  // An empty std::function would throw if called. The observer must not replace itself while
  // running.
  if (const auto& observer = controlsObserver()) observer(reading);
}

}  // namespace vehicle
