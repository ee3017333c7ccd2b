/*
 * Takes an attempt from the touch that ends it to the fail panel. announceFailure runs at the
 * touch and showFailPanel is a separate later step, with the wait between them left to the caller.
 * The banner's active flag marks the attempt as failed: while it is on, further touches leave the
 * texts alone.
 */
#include "course/attempt_failure.h"

#include "course/dialog_buttons.h"
#include "engine/base/log.h"
#include "engine/core/application.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "placements/mediation_ads.h"

namespace course {

const char* failBanner(FailCause cause) {
  switch (cause) {
    case FailCause::Crash:
      return "CRASHED!";
    case FailCause::Fall:
      return "FELL OFF!";
    case FailCause::Spikes:
      return "SPIKES!";
    case FailCause::TippedOver:
      return "TIPPED OVER!";
    case FailCause::Stuck:
      return "STUCK!";
    case FailCause::Jackknifed:
      return "JACKKNIFED!";
  }
  // Reached only by a value outside the enumerators; with no default case, compilers can warn when
  // a new cause is left out of the switch.
  return "CRASHED!";
}

const char* failHint(FailCause cause) {
  switch (cause) {
    case FailCause::Crash:
      return "You crashed: keep to the road";
    case FailCause::Fall:
      return "You fell off the road: keep to the middle";
    case FailCause::Spikes:
      return "The spikes burst your tyres: steer round them";
    case FailCause::TippedOver:
      return "Tipped over";
    case FailCause::Stuck:
      return "Stuck";
    case FailCause::Jackknifed:
      return "Jackknifed";
  }
  return "Keep to the road";
}

bool failureShown(const FailViews& views) { return views.failText && views.failText->activeSelf(); }

void announceFailure(const FailViews& views, FailCause cause) {
  if (views.rcpanel) views.rcpanel->setActive(false);
  // Tested before the banner is switched on below, or the first cause would find it already up and
  // go unwritten. Spikes followed by Fall keeps "SPIKES!".
  if (!failureShown(views)) {
    if (views.failHint) views.failHint->text = failHint(cause);
    if (views.failText)
      if (auto* banner = views.failText->getComponent<engine::Text>()) banner->text = failBanner(cause);
  }
  if (views.failText) views.failText->setActive(true);
  engine::AudioListener::setVolume(0);
}

engine::SceneObject* showFailPanel(engine::SceneObject* failPanel, FailBanner banner) {
  engine::Log::write("Failll");
  if (failPanel) failPanel->setActive(true);
  using placements::MediationAds;
  MediationAds::showAd(MediationAds::_interstitialOnGpEndId);
  if (banner == FailBanner::HideAndShowBig) {
    MediationAds::hideBanner();
    MediationAds::showBigBanner();
  } else {
    MediationAds::initBigBanner(MediationAds::_bannerAdUnitId, MediationAds::AdPosition::TopLeft);
  }
  engine::Log::write("SBB BF");
  // At 0.001, five real seconds advance scaled time by only 0.005 s.
  engine::Time::setTimeScale(kFailTimeScale);
  return bringInDialogButtons();
}

}  // namespace course
