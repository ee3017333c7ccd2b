/*
 * Turns each frame's mouse and touch state into button presses and clicks. A frame first drops
 * holds on buttons that are gone, then handles the mouse, then the touches. A press remembers the
 * button found under the point; the release looks the point up again and clicks if it finds the
 * same button. Blockers are asked before the widgets, which are searched front to back. Holds are
 * bare pointers, so stale ones must be dropped before anything follows them.
 */
#include "engine/ui/ui_input.h"

#include <algorithm>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_order.h"

namespace engine {
namespace {

bool takesPointer(const SceneObject& o) {
  const auto* image = o.getComponent<Image>();
  if (image && image->isActiveAndEnabled() && image->raycastTarget) return true;
  const auto* text = o.getComponent<Text>();
  if (text && text->isActiveAndEnabled() && text->raycastTarget) return true;
  const auto* button = o.getComponent<Button>();
  // On an object with an Image, even a disabled one, the button does not take the pointer by
  // itself.
  return button && button->isActiveAndEnabled() && !image;
}

// Whether `button` still lives in one of the engine's scenes; a held pointer
// may outlive the object it was taken from.
bool isLive(Engine& engine, const Button* button) {
  // Compares addresses without following `button`, which may point at freed memory. An object
  // marked destroyed counts as gone although it is still listed.
  for (const Scene* scene : {&engine.scene(), &engine.persistentScene()})
    for (const auto& o : scene->objects())
      for (const auto& c : o->components())
        if (c.get() == button) return !o->destroyed();
  return false;
}

}  // namespace

Rect touchRect(const SceneObject& button, Vec2 screen, float minSize) {
  Rect r = screenRect(button, screen);
  const Vec2 centre = r.center();
  r.width = std::max(r.width, minSize);
  r.height = std::max(r.height, minSize);
  // On a wide screen, a button 20 wide at x = 2 with minSize 44 has its centre at 12, would start
  // at -10 and is moved to 0. The inner max keeps the upper bound at 0 or more when the rect is
  // wider than the screen, as std::clamp needs.
  r.x = std::clamp(centre.x - r.width / 2, 0.0f, std::max(screen.x - r.width, 0.0f));
  r.y = std::clamp(centre.y - r.height / 2, 0.0f, std::max(screen.y - r.height, 0.0f));
  return r;
}

Button* buttonAt(Engine& engine, Vec2 point, float minTouchSize) {
  const Vec2 screen{static_cast<float>(engine.screenWidth), static_cast<float>(engine.screenHeight)};
  const std::vector<SceneObject*> widgets = widgetsInDrawOrder(engine);
  Button* near = nullptr;  // the topmost button whose touch rect, not its own, holds the point
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
    SceneObject& hit = **it;
    if (!takesPointer(hit)) continue;
    if (!screenRect(hit, screen).contains(point)) {
      // The first near miss is the topmost, so later ones do not replace it. The walk still goes
      // on, because a point directly on a usable button further down wins over it.
      if (near || minTouchSize <= 0) continue;
      auto* b = hit.getComponent<Button>();
      if (b && b->isActiveAndEnabled() && b->interactable &&
          touchRect(hit, screen, minTouchSize).contains(point))
        near = b;
      continue;
    }
    for (SceneObject* o = &hit; o; o = o->parentObject())
      for (Button* b : o->getComponents<Button>())
        if (b->isActiveAndEnabled()) return b->interactable ? b : near;
    // A widget with no enabled button on itself or its parents, such as a panel, ends the walk,
    // but a near miss drawn over it still counts.
    return near;
  }
  return near;
}

Button* findButton(Engine& engine, std::string_view objectName) {
  for (const Scene* scene : {&engine.scene(), &engine.persistentScene()}) {
    for (const auto& o : scene->objects()) {
      if (!o->activeInHierarchy() || o->name != objectName) continue;
      if (auto* b = o->getComponent<Button>()) return b;
    }
  }
  if (objectName.find('/') != std::string_view::npos)
    if (SceneObject* o = engine.find(objectName)) return o->getComponent<Button>();
  return nullptr;
}

void UiInput::frameStart() {
  forget([this](const Button* b) { return !isLive(*engine_, b); });
  const InputState& in = engine_->input();
  const Vec2 point{in.mouseX, in.mouseY};
  // Both edges in one frame: held now means the release came first.
  const bool releaseFirst = in.mouseReleased && in.mousePressed && in.mouseHeld;
  if (releaseFirst) release(point);
  if (in.mousePressed) {
    Button* previous = pressed_;
    // Cleared before held() is asked, or the old button would count as held by the mouse. It is
    // let go without a click.
    pressed_ = nullptr;
    if (previous) previous->pressed = held(previous);
    pressed_ = press(point);
  }
  if (pressed_) pressed_->pointer = point;
  if (in.mouseReleased && !releaseFirst) release(point);

  // A finger that comes down and lifts within one frame is a tap: pressed, then released.
  for (const Touch& touch : in.touches) {
    const Vec2 at{touch.x, touch.y};
    // A miss is stored as null, so a finger that slides onto a button and lifts there clicks
    // nothing.
    if (touch.began) touchPressed_[touch.id] = press(at);
    const auto it = touchPressed_.find(touch.id);
    if (it != touchPressed_.end() && it->second) it->second->pointer = at;
    if (touch.ended) releaseTouch(touch.id, at);
  }
}

Button* UiInput::press(Vec2 point) {
  Button* button = blocked(point) ? nullptr : buttonAt(*engine_, point, minTouchSize);
  if (button) {
    button->pressed = true;
    button->pointer = point;
  }
  return button;
}

bool UiInput::held(const Button* button) const {
  if (pressed_ == button) return true;
  for (const auto& [id, b] : touchPressed_)
    if (b == button) return true;
  return false;
}

void UiInput::release(Vec2 point) {
  Button* button = pressed_;
  pressed_ = nullptr;
  if (!button) return;
  // If a finger holds the same button, it stays marked as pressed, yet the mouse release can still
  // click it. The flag is settled before click(), so listeners see the new state.
  button->pressed = held(button);
  if (!blocked(point) && buttonAt(*engine_, point, minTouchSize) == button) button->click();
}

void UiInput::releaseTouch(std::int64_t id, Vec2 point) {
  const auto it = touchPressed_.find(id);
  if (it == touchPressed_.end()) return;
  Button* button = it->second;
  touchPressed_.erase(it);
  if (!button) return;
  button->pressed = held(button);
  if (!blocked(point) && buttonAt(*engine_, point, minTouchSize) == button) button->click();
}

// Drops every hold on a button for which `gone` is true (destroyed, or in a scene going away).
void UiInput::forget(const std::function<bool(const Button*)>& gone) {
  // The button's `pressed` flag is left alone, since the button may no longer exist.
  if (pressed_ && gone(pressed_)) pressed_ = nullptr;
  for (auto& [id, button] : touchPressed_)
    if (button && gone(button)) button = nullptr;
}

int UiInput::addBlocker(PointerBlocker blocker) {
  const int handle = nextBlocker_++;
  blockers_.emplace(handle, std::move(blocker));
  return handle;
}

void UiInput::removeBlocker(int handle) { blockers_.erase(handle); }

bool UiInput::blocked(Vec2 point) const {
  for (const auto& [handle, blocker] : blockers_)
    if (blocker && blocker(point)) return true;
  return false;
}

void UiInput::sceneUnloading(Scene& scene) {
  // isLive() must come first: object() follows the pointer, which is valid only while the button
  // lives.
  forget([&](const Button* b) { return !isLive(*engine_, b) || &b->object().scene() == &scene; });
}

}  // namespace engine
