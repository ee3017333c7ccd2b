/*
 * Turns a drag on the on-screen wheel into steering, switches between the button and wheel
 * layouts, and lets Escape pause or resume. The wheel shares the "Steer" axis with other inputs,
 * so it tracks its own share and changes only that.
 */
#include "scenes/driving_controls.h"

#include <algorithm>

#include "driving/play_ui.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace scenes {

void SteeringWheel::give(float steer) {
  if (steer == steer_) return;
  // Swaps the old share for the new: with the axis at 0.7, of which 0.5 is the wheel's, giving
  // -0.3 leaves -0.1.
  engine::Input::setVirtualAxis("Steer", engine::Input::virtualAxis("Steer") - steer_ + steer);
  steer_ = steer;
  object().transform.setLocalEulerAngles({0, 0, -steer * maxTurn});
}

void SteeringWheel::update() {
  auto* button = object().getComponent<engine::Button>();
  if (!button || !button->pressed || !button->usable()) return give(0);
  const engine::Vec2 screen{static_cast<float>(engine::Screen::width()),
                            static_cast<float>(engine::Screen::height())};
  const engine::Rect r = engine::screenRect(object(), screen);
  // At least one pixel, so an empty rect cannot cause a division by zero.
  const float half = std::max(1.0f, r.width / 2);
  give(std::clamp((button->pointer.x - r.center().x) / half, -1.0f, 1.0f));
}

// Without this, a wheel switched off mid-turn would leave its share on the axis.
void SteeringWheel::onDisable() { give(0); }

void ControlLayout::useButtons() {
  chosen = Layout::Buttons;
  apply();
}

void ControlLayout::useWheel() {
  chosen = Layout::Wheel;
  apply();
}

// Null entries are skipped.
void ControlLayout::apply() {
  for (engine::SceneObject* o : buttonsLayout)
    if (o) o->setActive(chosen == Layout::Buttons);
  for (engine::SceneObject* o : wheelLayout)
    if (o) o->setActive(chosen == Layout::Wheel);
}

void PauseKey::update() {
  if (!engine::Input::keyDown(engine::Key::Escape)) return;
  driving::PlayUI* ui = driving::PlayUI::inst;
  if (!ui) return;
  // The pause panel is tested first, so Escape resumes even if both panels are showing.
  if (ui->PausePanel && ui->PausePanel->activeInHierarchy()) {
    ui->OnResume();
  } else if (ui->RcPanel && ui->RcPanel->activeInHierarchy()) {
    ui->OnPause();
  }
}

void registerDrivingControlsOperations() {
  engine::Reflection::add<ControlLayout>("useButtons", &ControlLayout::useButtons);
  engine::Reflection::add<ControlLayout>("useWheel", &ControlLayout::useWheel);
}

}  // namespace scenes
