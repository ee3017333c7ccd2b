/*
 * Switches on the animator of the outer object when a stored preference asks for it, and hands
 * that object back for the caller to keep.
 */
#include "course/dialog_buttons.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/animator.h"
#include "progress/keys.h"
#include "progress/object_names.h"

namespace course {

engine::SceneObject* bringInDialogButtons() {
  // An unset flag reads as 0, so no entrance runs.
  if (engine::PreferenceStore::getInt(progress::keys::kDelayDialogButtons, 0) != 1) return nullptr;
  engine::SceneObject* outer = engine::Engine::current().find(progress::names::kOuter);
  if (!outer) return nullptr;
  if (auto* animator = outer->getComponent<engine::Animator>()) animator->setEnabled(true);
  return outer;
}

}  // namespace course
