// Pointer input for widgets: which button lies under the pointer, pressing and
// releasing it, and finding a button by its object's name.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/ui/ui_types.h"

namespace engine {

class Button;

// The topmost widget under `point` (window pixels, top-left origin) that takes
// the pointer decides: an Image or Text with `raycastTarget`, or a Button with
// no image of its own. The result is the nearest enabled Button on that widget
// or its parents when it is usable, else null, so a panel or a button that is
// not interactable blocks a button under it.
//
// With `minTouchSize` (window pixels) a point beside a small button still
// presses it when it lies in the button's touch rect (below) and no widget
// drawn over the button takes it first: a fingertip needs about 44 CSS pixels.
Button* buttonAt(Engine& engine, Vec2 point, float minTouchSize = 0);

// A button's rect grown about its centre to at least `minSize` each way and
// moved inside the screen where growing took it out: where a finger presses it.
Rect touchRect(const SceneObject& button, Vec2 screen, float minSize);

// The Button of the first active object with this exact name that has one, in
// the current scene and then among the objects kept across loads; a name with
// '/' is a path from a root. Null when there is none. Scenarios click buttons
// through this.
Button* findButton(Engine& engine, std::string_view objectName);

// Whether something drawn over the widgets (an ad, an immediate-mode window)
// takes the pointer at `point`, window pixels from the top-left corner.
using PointerBlocker = std::function<bool(Vec2 point)>;

// A system that turns the mouse into clicks at the start of each frame: a
// press marks the button under the pointer as pressed, and the release clicks
// it when the pointer is still over that button. Where a blocker takes the
// pointer, a press marks no button and a release clicks none. It reads no
// clock, so a time scale of 0 does not hold it.
//
// Each finger on a touch screen is a pointer of its own, so several buttons
// are held at once; a button stays pressed while any pointer holds it.
class UiInput : public System {
 public:
  explicit UiInput(Engine& engine) : engine_(&engine) {}

  void frameStart() override;
  void sceneUnloading(Scene& scene) override;

  // The button held down by the mouse; null when none.
  Button* pressedButton() const { return pressed_; }

  // Blockers are asked in turn at each press and release; the handle removes one.
  int addBlocker(PointerBlocker blocker);
  void removeBlocker(int handle);
  bool blocked(Vec2 point) const;

  // The smallest touch target, window pixels: set by the window from the
  // display's density (0: a button's own rect only).
  float minTouchSize = 0;

 private:
  void release(Vec2 point);
  void releaseTouch(std::int64_t id, Vec2 point);
  Button* press(Vec2 point);
  bool held(const Button* button) const;
  void forget(const std::function<bool(const Button*)>& gone);

  Engine* engine_;
  Button* pressed_ = nullptr;                     // by the mouse
  std::map<std::int64_t, Button*> touchPressed_;  // by each finger down, null where it missed
  std::map<int, PointerBlocker> blockers_;
  int nextBlocker_ = 1;
};

}  // namespace engine
