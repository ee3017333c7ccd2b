#include "driving/driving_controls.h"

#include <algorithm>
#include <cmath>

#include "driving/play_ui.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "vehicle/control_axes.h"
#include "vehicle/player_controls.h"

namespace driving {

namespace {

constexpr float kRadToDeg = 57.2957795f;

// The pointer's angle round `centre`, clockwise on screen from twelve o'clock (deg).
// The angle of the finger or pointer holding the wheel round its centre (deg).
float pointerAngle(engine::Vec2 pointer, engine::Vec2 centre) {
  // Window y grows downwards: up the screen is -y.
  return std::atan2(pointer.x - centre.x, centre.y - pointer.y) * kRadToDeg;
}

// `delta` brought within half a turn either way (deg).
float shortestTurn(float delta) { return std::remainder(delta, 360.0f); }

}  // namespace

void SteeringWheel::give(float steer) {
  if (steer == steer_) return;
  engine::Input::setVirtualAxis(vehicle::axes::kSteerDirect,
                                engine::Input::virtualAxis(vehicle::axes::kSteerDirect) - steer_ + steer);
  steer_ = steer;
}

float SteeringWheel::fullLock() const {
  // A higher sensitivity reaches full lock with less of a turn.
  return maxTurn / std::max(0.1f, vehicle::PlayerControlSettings::steeringRate);
}

void SteeringWheel::update() {
  auto* button = object().getComponent<engine::Button>();
  const bool held = button && button->pressed && button->usable();
  const float lock = fullLock();
  if (held) {
    const engine::Vec2 screen{static_cast<float>(engine::Screen::width()),
                              static_cast<float>(engine::Screen::height())};
    const engine::Vec2 centre = engine::screenRect(object(), screen).center();
    const float angle = pointerAngle(button->pointer, centre);
    // The first frame of a grab takes hold where the finger is; the wheel moves from the next.
    if (held_) turn_ = std::clamp(turn_ + shortestTurn(angle - grabAngle_), -lock, lock);
    grabAngle_ = angle;
  } else if (turn_ != 0) {
    const float step = returnRate * engine::Time::unscaledDeltaTime();
    turn_ = std::fabs(turn_) <= step ? 0 : turn_ - std::copysign(step, turn_);
  }
  held_ = held;
  turn_ = std::clamp(turn_, -lock, lock);
  object().transform.setLocalEulerAngles({0, 0, -turn_});
  placeRimMark();
  give(turn_ / lock);
}

void SteeringWheel::placeRimMark() {
  auto* rect = rimMark ? rimMark->getComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  const float a = turn_ / kRadToDeg;
  rect->anchoredPosition = {std::sin(a) * rimRadius, std::cos(a) * rimRadius};
}

void SteeringWheel::onDisable() {
  held_ = false;
  turn_ = 0;
  object().transform.setLocalEulerAngles({0, 0, 0});
  placeRimMark();
  give(0);
}

ControlLayout::~ControlLayout() {
  if (live_ == this) live_ = nullptr;
}

void ControlLayout::awake() {
  live_ = this;
  apply();
}

void ControlLayout::useButtons() { GameSettings::setSteeringLayout(SteeringLayout::Buttons); }

void ControlLayout::useWheel() { GameSettings::setSteeringLayout(SteeringLayout::Wheel); }

void ControlLayout::apply() { show(GameSettings::steeringLayout()); }

void ControlLayout::show(SteeringLayout layout) {
  for (engine::SceneObject* o : buttonsLayout)
    if (o) o->setActive(layout == SteeringLayout::Buttons);
  for (engine::SceneObject* o : wheelLayout)
    if (o) o->setActive(layout == SteeringLayout::Wheel);
}

void ControlLayout::applyToLive(SteeringLayout layout) {
  if (live_) live_->show(layout);
}

void PauseKey::update() {
  if (!engine::Input::keyDown(engine::Key::Escape)) return;
  PlayUI* ui = PlayUI::inst;
  if (!ui) return;
  if (ui->PausePanel && ui->PausePanel->activeInHierarchy()) {
    ui->OnResume();
  } else if (ui->RcPanel && ui->RcPanel->activeInHierarchy()) {
    ui->OnPause();
  }
}

void RetryKey::update() {
  if (!engine::Input::keyDown(engine::Key::Backspace) &&
      !engine::Input::gamepadButtonDown(engine::GamepadButton::Back))
    return;
  for (const engine::SceneObject* shown : whileShown)
    if (shown && shown->activeInHierarchy()) {
      if (PlayUI::inst) PlayUI::inst->OnRetry();
      return;
    }
}

void HoldAxisButton::update() {
  // The common frame, a found button that is up while nothing is added, returns
  // here before the rest is set up.
  if (button_ && !button_->pressed && !holding_) return;
  follow();
}

void HoldAxisButton::follow() {
  if (!button_) button_ = object().getComponent<engine::Button>();
  const engine::Button* button = button_;
  const bool held = button && button->pressed && button->usable();
  if (held == holding_) return;
  holding_ = held;
  engine::Input::setVirtualAxis(axis, engine::Input::virtualAxis(axis) + (held ? value : -value));
}

void HoldAxisButton::onDisable() {
  if (!holding_) return;
  holding_ = false;
  engine::Input::setVirtualAxis(axis, engine::Input::virtualAxis(axis) - value);
}

}  // namespace driving
