/*
 * Turns the frame's mouse state into button presses and clicks. The hit test walks the widgets
 * from the front, lets the first one that takes the pointer decide, and climbs its parents to find
 * the button. frameStart() keeps the held button in `pressed_` from press to release, and
 * release() clicks it only if a second hit test gives the same button. `pressed_` is a raw pointer
 * that owns nothing, so it is looked up among the live components before it is used in a later
 * frame.
 */
#include "engine/ui/ui_input.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_order.h"

namespace engine {
namespace {

// An Image on the object, even a disabled one or one with `raycastTarget` off, keeps the button
// from taking the pointer on its own account.
bool takesPointer(const SceneObject& o) {
  const auto* image = o.getComponent<Image>();
  if (image && image->isActiveAndEnabled() && image->raycastTarget) return true;
  const auto* text = o.getComponent<Text>();
  if (text && text->isActiveAndEnabled() && text->raycastTarget) return true;
  const auto* button = o.getComponent<Button>();
  return button && button->isActiveAndEnabled() && !image;
}

// Whether `button` still lives in one of the engine's scenes; a held pointer
// may outlive the object it was taken from.
bool isLive(Engine& engine, const Button* button) {
  // Compares addresses only and reads nothing through `button`, which may already dangle.
  for (const Scene* scene : {&engine.scene(), &engine.persistentScene()})
    for (const auto& o : scene->objects())
      for (const auto& c : o->components())
        if (c.get() == button) return !o->destroyed();
  return false;
}

}  // namespace

Button* buttonAt(Engine& engine, Vec2 point) {
  const Vec2 screen{static_cast<float>(engine.screenWidth), static_cast<float>(engine.screenHeight)};
  const std::vector<SceneObject*> widgets = widgetsInDrawOrder(engine);
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
    SceneObject& hit = **it;
    if (!takesPointer(hit) || !screenRect(hit, screen).contains(point)) continue;
    // The first enabled button ends the climb even when it is not interactable; the result is then
    // null, not a button further up.
    for (SceneObject* o = &hit; o; o = o->parentObject())
      for (Button* b : o->getComponents<Button>())
        if (b->isActiveAndEnabled()) return b->interactable ? b : nullptr;
    return nullptr;
  }
  return nullptr;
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
  if (pressed_ && !isLive(*engine_, pressed_)) pressed_ = nullptr;
  const InputState& in = engine_->input();
  const Vec2 point{in.mouseX, in.mouseY};
  // Both edges in one frame: held now means the release came first.
  const bool releaseFirst = in.mouseReleased && in.mousePressed && in.mouseHeld;
  // The earlier hold is settled before the new press overwrites `pressed_`; the other way round
  // the old button would lose its click.
  if (releaseFirst) release(point);
  if (in.mousePressed) {
    if (pressed_) pressed_->pressed = false;
    pressed_ = blocked(point) ? nullptr : buttonAt(*engine_, point);
    if (pressed_) pressed_->pressed = true;
  }
  if (in.mouseReleased && !releaseFirst) release(point);
}

void UiInput::release(Vec2 point) {
  Button* held = pressed_;
  // Cleared before click(), whose listeners may destroy the button or unload its scene; `held` is
  // not touched after that call.
  pressed_ = nullptr;
  if (!held) return;
  held->pressed = false;
  if (!blocked(point) && buttonAt(*engine_, point) == held) held->click();
}

int UiInput::addBlocker(PointerBlocker blocker) {
  // Handles count up and are not reused, so a stale one cannot remove a later blocker.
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
  // Liveness comes first, because asking for the button's scene reads through the pointer.
  if (pressed_ && (!isLive(*engine_, pressed_) || &pressed_->object().scene() == &scene)) pressed_ = nullptr;
}

}  // namespace engine
