/*
 * Turns the player's touch into a failed attempt in two stages: immediate changes in the trigger
 * callback, then a routine that waits before showing the panel.
 */
#include "course/fail_script.h"

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "progress/object_names.h"
#include "vehicle/vehicle_camera.h"

namespace course {

void FailScript::onTriggerEnter(engine::Collider& other) {
  if (!other.object().compareTag(progress::names::kPlayerTag)) return;
  announceFailure({FailText, FailHint, rcpanel}, cause);
  if (rccam)
    if (auto* follow = rccam->getComponent<vehicle::VehicleCamera>()) follow->setEnabled(false);
  startRoutine(levelFail());
}

engine::Routine FailScript::levelFail() {
  co_await engine::seconds(kFailPanelDelay);
  // outerr keeps its earlier value when showFailPanel returns null.
  if (engine::SceneObject* outer = showFailPanel(FailPanel, FailBanner::HideAndShowBig)) outerr = outer;
}

}  // namespace course
