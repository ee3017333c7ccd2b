#include "driving/menu_keys.h"

#include <algorithm>
#include <cmath>

#include "driving/play_ui.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "progress/keys.h"

namespace driving {
namespace {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::Key;

constexpr float kStickPush = 0.5f;

bool anyKeyDown(std::initializer_list<Key> keys) {
  for (Key k : keys)
    if (Input::keyDown(k)) return true;
  return false;
}

}  // namespace

MenuInput readMenuInput(bool& stickWasPushed) {
  MenuInput in;
  if (anyKeyDown({Key::Left, Key::Up, Key::A, Key::W}) ||
      Input::gamepadButtonDown(GamepadButton::LeftShoulder))
    in.move = -1;
  if (anyKeyDown({Key::Right, Key::Down, Key::D, Key::S}) ||
      Input::gamepadButtonDown(GamepadButton::RightShoulder))
    in.move = 1;
  const float stick = Input::gamepadAxis(GamepadAxis::LeftX);
  const bool pushed = std::fabs(stick) > kStickPush;
  if (pushed && !stickWasPushed) in.move = stick > 0 ? 1 : -1;
  stickWasPushed = pushed;
  in.select = anyKeyDown({Key::Enter, Key::Space}) || Input::gamepadButtonDown(GamepadButton::South);
  return in;
}

void DialogKeys::onEnable() {
  fresh_ = true;
  choose(defaultChoice);
}

void DialogKeys::choose(int index) {
  const int count = static_cast<int>(buttons.size());
  if (count == 0) return;
  choice_ = ((index % count) + count) % count;
  for (size_t i = 0; i < focusMarks.size(); ++i)
    if (focusMarks[i]) focusMarks[i]->setActive(static_cast<int>(i) == choice_);
}

void DialogKeys::update() {
  const MenuInput in = readMenuInput(stick_);
  if (fresh_) {
    fresh_ = false;
    return;
  }
  if (in.move != 0) choose(choice_ + in.move);
  if (in.select && choice_ < static_cast<int>(buttons.size()) && buttons[static_cast<size_t>(choice_)])
    buttons[static_cast<size_t>(choice_)]->click();
}

void ShowroomKeys::update() {
  const MenuInput in = readMenuInput(stick_);
  PlayUI* ui = PlayUI::inst;
  if (fresh_ || !ui) {
    fresh_ = false;
    return;
  }
  if (in.move < 0) ui->PreviousModleBtn();
  if (in.move > 0) ui->NextModleBtn();
  if (!in.select) return;
  // Select and buy share a place; whichever shows is the one pressed.
  for (engine::SceneObject* shown : {ui->Selectbtn, ui->buybtn}) {
    auto* button = shown && shown->activeInHierarchy() ? shown->getComponent<engine::Button>() : nullptr;
    if (button && button->click()) return;
  }
}

// Reads the frame's input state once: asked every frame the help card stands.
bool anyInputNow() {
  const engine::InputState& in = engine::Engine::current().input();
  const auto down = [](bool b) { return b; };
  // (Iterator forms: the browser build's C++ library has no std::ranges::any_of.)
  return std::any_of(in.held.begin(), in.held.end(), down) ||
         std::any_of(in.gamepadHeld.begin(), in.gamepadHeld.end(), down) ||
         std::any_of(in.gamepadAxes.begin(), in.gamepadAxes.end(),
                     [](float a) { return std::fabs(a) > kStickPush; }) ||
         // A finger counts as the mouse does: touch screens make no mouse events.
         in.mouseHeld || !in.touches.empty();
}

void DrivingHelp::start() {
  pending_ = everyDrive || engine::PreferenceStore::getInt(progress::keys::kDrivingHelpSeen, 0) != 1;
  if (overlay) overlay->setActive(false);
}

bool DrivingHelp::showing() const { return overlay && overlay->activeSelf(); }

void DrivingHelp::update() {
  if (pending_) {
    // Shown once the loading overlay has gone, so it is seen before it can be dismissed.
    const PlayUI* ui = PlayUI::inst;
    if (ui && ui->Loadingg && ui->Loadingg->activeInHierarchy()) return;
    pending_ = false;
    if (!overlay) return;
    overlay->setActive(true);
    return;  // the frame it appears leaves the input alone
  }
  if (!showing() || !anyInputNow()) return;
  overlay->setActive(false);
  if (!everyDrive) engine::PreferenceStore::setInt(progress::keys::kDrivingHelpSeen, 1);
}

}  // namespace driving
