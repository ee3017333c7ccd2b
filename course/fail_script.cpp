#include "course/fail_script.h"

#include "course/dialog_buttons.h"
#include "engine/base/log.h"
#include "engine/core/application.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "placements/mediation_ads.h"
#include "vehicle/vehicle_camera.h"

namespace course {
namespace {

constexpr double kFailPanelDelay = 5;     // touch to fail panel (s of game time)
constexpr float kFailTimeScale = 0.001f;  // the world while the fail panel is up

}  // namespace

void FailScript::onTriggerEnter(engine::Collider& other) {
  if (!other.object().compareTag("Player")) return;
  if (rcpanel) rcpanel->setActive(false);
  if (FailText) FailText->setActive(true);
  if (rccam)
    if (auto* follow = rccam->getComponent<vehicle::VehicleCamera>()) follow->setEnabled(false);
  engine::AudioListener::setVolume(0);
  startRoutine(levelFail());
}

engine::Routine FailScript::levelFail() {
  co_await engine::seconds(kFailPanelDelay);
  engine::Log::write("Failll");
  if (FailPanel) FailPanel->setActive(true);
  placements::MediationAds::showAd(placements::MediationAds::_interstitialOnGpEndId);
  placements::MediationAds::hideBanner();
  placements::MediationAds::showBigBanner();
  engine::Log::write("SBB BF");
  engine::Time::setTimeScale(kFailTimeScale);
  if (engine::SceneObject* outer = bringInDialogButtons()) outerr = outer;
}

}  // namespace course
