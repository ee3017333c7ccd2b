#include "course/spikes_hit.h"

#include "course/dialog_buttons.h"
#include "engine/base/log.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/legacy_animation.h"
#include "engine/ui/text.h"
#include "placements/mediation_ads.h"

namespace course {
namespace {

// The blast: ten thousand newtons up and a million backwards (world axes, z
// forward), acting for one physics step, so what it does depends on the mass.
constexpr engine::Vec3 kBlastForce{0, 10000, -1000000};

constexpr const char* kSpikesHint = "The spikes burst your tyres: steer round them";
constexpr double kFailPanelDelay = 5;     // touch to fail panel (s of game time)
constexpr float kFailTimeScale = 0.001f;  // the world while the fail panel is up

}  // namespace

void Pplayer::onTriggerEnter(engine::Collider& other) {
  engine::SceneObject& spikes = other.object();
  if (!spikes.compareTag("Sspikes")) return;

  if (blastobj) blastobj->setActive(true);
  if (auto* body = object().getComponent<engine::Rigidbody>())
    body->addForce(kBlastForce, engine::ForceMode::Force);
  if (auto* animation = spikes.getComponentInParent<engine::LegacyAnimation>()) animation->setEnabled(false);
  // One spike object per course: the tag's one object is the one touched.
  if (engine::SceneObject* found = engine::Engine::current().findWithTag("Sspikes")) found->setActive(false);
  if (rcpanel) rcpanel->setActive(false);
  // The first thing that ended the attempt names it; a fall after a blast keeps the spikes' hint.
  if (FailHint && !(FailText && FailText->activeSelf())) FailHint->text = kSpikesHint;
  if (FailText) FailText->setActive(true);
  engine::AudioListener::setVolume(0);
  startRoutine(levelFail());
}

engine::Routine Pplayer::levelFail() {
  co_await engine::seconds(kFailPanelDelay);
  engine::Log::write("Failll");
  if (FailPanel) FailPanel->setActive(true);
  placements::MediationAds::showAd(placements::MediationAds::_interstitialOnGpEndId);
  placements::MediationAds::initBigBanner(placements::MediationAds::_bannerAdUnitId,
                                          placements::MediationAds::AdPosition::TopLeft);
  engine::Log::write("SBB BF");
  engine::Time::setTimeScale(kFailTimeScale);
  if (engine::SceneObject* outer = bringInDialogButtons()) outerr = outer;
}

}  // namespace course
