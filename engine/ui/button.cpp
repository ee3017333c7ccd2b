#include "engine/ui/button.h"

namespace engine {

bool Button::click() {
  if (!usable()) return false;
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
