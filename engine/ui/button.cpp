#include "engine/ui/button.h"

namespace engine {
namespace {

std::function<void(Button&)>& clickObserver() {
  static std::function<void(Button&)> observer;
  return observer;
}

}  // namespace

void Button::setClickObserver(std::function<void(Button&)> observer) {
  clickObserver() = std::move(observer);
}

bool Button::click() {
  if (!usable()) return false;
  if (const auto& observer = clickObserver()) observer(*this);
  // A copy, so a listener may change the list (or destroy the scene) safely.
  const std::vector<std::function<void()>> listeners = onClick;
  for (const auto& listener : listeners)
    if (listener) listener();
  return true;
}

Color Button::currentColor() const {
  if (!interactable) return disabledColor;
  return pressed ? pressedColor : normalColor;
}

}  // namespace engine
