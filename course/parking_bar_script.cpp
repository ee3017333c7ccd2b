#include "course/parking_bar_script.h"

#include <string>

#include "course/dialog_buttons.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/application.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/animator.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "placements/mediation_ads.h"
#include "progress/progress_keys.h"

namespace course {
namespace {

using progress::keys::kCash;
using progress::keys::kCompare;
using progress::keys::kLevelNumber;

constexpr int32_t kArrivalReward = 300;      // every level (coins)
constexpr int32_t kMiddleLevelsExtra = 200;  // levels 5..8 (coins)
constexpr int32_t kLateLevelsExtra = 700;    // levels 9 and above (coins)

constexpr double kPointsDelay = 5;    // arrival to points panel (s of game time)
constexpr double kCompleteDelay = 2;  // last bar to level-complete panel (s of game time)

constexpr float kTimeRate = 40;    // time bar (per s of game time)
constexpr float kStuntsRate = 50;  // stunts bar (per s of game time)
constexpr float kBonusRate = 40;   // bonus bar (per s of game time)

void addCash(int32_t amount) {
  engine::PreferenceStore::setInt(kCash, engine::PreferenceStore::getInt(kCash) + amount);
}

void setActive(engine::SceneObject* object, bool on) {
  if (object) object->setActive(on);
}

}  // namespace

void ParkingbarScript::start() {
  Timer = engine::Random::range(20, 101);
  stunter = engine::Random::range(30, 150);
  bonuser = engine::Random::range(10, 50);
}

void ParkingbarScript::onTriggerEnter(engine::Collider& other) {
  engine::SceneObject& vehicle = other.object();
  if (!vehicle.compareTag("Player")) return;

  if (auto* body = vehicle.getComponent<engine::Rigidbody>()) body->setKinematic(true);
  if (anim) anim->setBool("cal", false);
  setActive(rccam, false);
  setActive(finalCam, true);
  setActive(shashka, true);
  setActive(rcpanel, false);

  addCash(kArrivalReward);
  const int32_t level = engine::PreferenceStore::getInt(kLevelNumber);
  if (level >= 5 && level <= 8) {
    addCash(kMiddleLevelsExtra);
  } else if (level >= 9) {
    addCash(kLateLevelsExtra);
  }
  startRoutine(Ddelay());
}

void ParkingbarScript::onTriggerExit(engine::Collider&) {
  if (anim) anim->setBool("Paint", true);
  if (PBar) PBar->setValue(0);
  setActive(ParkingBar, false);
}

engine::Routine ParkingbarScript::Ddelay() {
  co_await engine::seconds(kPointsDelay);
  setActive(PointsPanel, true);
  tslider = true;
}

bool ParkingbarScript::count(engine::Slider* bar, int32_t target, float rate, engine::Text* label) {
  if (!bar) {
    dumpingvalue = 0;  // no bar to count: it hands over at once with nothing counted
    return false;
  }
  if (bar->value() >= static_cast<float>(target)) return false;
  bar->setValue(bar->value() + engine::Time::deltaTime() * rate);
  dumpingvalue = static_cast<int32_t>(bar->value());
  if (label) label->text = "+" + std::to_string(dumpingvalue);
  return true;
}

void ParkingbarScript::update() {
  // No bar counting (every frame but the tally's) returns here before the rest is set up.
  if (tslider || sslider || bslider) tally();
}

void ParkingbarScript::tally() {
  // The first bar that is counting decides the frame: one counting step or one hand-over.
  if (tslider) {
    if (count(TimeSlider, Timer, kTimeRate, TTimeText)) return;
    tslider = false;
    sslider = true;
    addCash(dumpingvalue);
    cashnmber += dumpingvalue;
  } else if (sslider) {
    if (count(StuntsSlider, stunter, kStuntsRate, SStuntsText)) return;
    sslider = false;
    bslider = true;
    addCash(dumpingvalue);
    cashnmber += dumpingvalue;
  } else if (bslider) {
    if (count(BonusSlider, bonuser, kBonusRate, BBonusText)) return;
    bslider = false;
    cashnmber += dumpingvalue;
    if (cashEarned) cashEarned->text = " " + std::to_string(cashnmber);
    addCash(dumpingvalue);
    startRoutine(completed());
  }
}

engine::Routine ParkingbarScript::completed() {
  co_await engine::seconds(kCompleteDelay);
  engine::Log::write("Successs");
  setActive(PointsPanel, false);
  setActive(CompletePanel, true);
  if (unlockL) {
    engine::PreferenceStore::setInt(kLevelNumber, engine::PreferenceStore::getInt(kLevelNumber) + 1);
    const int32_t reached = engine::PreferenceStore::getInt(kLevelNumber);
    if (engine::PreferenceStore::getInt(kCompare) < reached)
      engine::PreferenceStore::setInt(kCompare, reached);
  }
  unlockL = false;
  engine::AudioListener::setVolume(0);
  placements::MediationAds::showAd(placements::MediationAds::_interstitialOnGpEndId);
  placements::MediationAds::hideBanner();
  placements::MediationAds::showBigBanner();
  engine::Log::write("SBB DS");
  if (engine::SceneObject* outer = bringInDialogButtons()) outerr = outer;
}

}  // namespace course
