// A clickable widget: listeners run when it is clicked while usable.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/ui/ui_types.h"

namespace engine {

class Button : public Behaviour {
  BY_BEHAVIOUR(Button)
 public:
  // A button that is not interactable still takes the pointer (it blocks what
  // lies under it) but does nothing; it draws in `disabledColor`.
  bool interactable = true;
  std::vector<std::function<void()>> onClick;

  // Tints the renderer multiplies the button's image by.
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  // Held down by the pointer or a finger; set by the UI input, read by the renderer.
  bool pressed = false;
  // While pressed: where the pointer or finger holding it is, window pixels
  // from the top-left corner (the last one to come down, when several do).
  Vec2 pointer{};

  void addListener(std::function<void()> listener) { onClick.push_back(std::move(listener)); }

  // Whether a click would do something: object active, component enabled, interactable.
  bool usable() const { return interactable && isActiveAndEnabled(); }
  // Runs the listeners in the order added when usable; returns whether it did.
  // Listeners may add listeners or switch the button off; those changes apply
  // from the next click.
  bool click();

  // Hears every click that does something, from any button, before its own
  // listeners run (the game's click sound). One observer; empty removes it.
  static void setClickObserver(std::function<void(Button&)> observer);

  Color currentColor() const;
};

}  // namespace engine
