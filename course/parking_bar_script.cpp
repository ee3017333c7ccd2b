#include "course/parking_bar_script.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "course/dialog_buttons.h"
#include "course/level_score.h"
#include "course/parking_bay.h"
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
#include "progress/keys.h"
#include "progress/object_names.h"
#include "progress/player_settings.h"
#include "world/course_file.h"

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

void setActive(engine::SceneObject* object, bool on) {
  if (object) object->setActive(on);
}

}  // namespace

void ParkingbarScript::start() {
  Timer = engine::Random::range(20, 101);
  stunter = engine::Random::range(30, 150);
  bonuser = engine::Random::range(10, 50);
  mode = schoolLevel > 0 ? progress::ParkingMode::Precise : progress::PlayerSettings::parkingMode();
}

void ParkingbarScript::setParkingMode(int stored) {
  progress::PlayerSettings::setParkingMode(progress::parkingModeFromStored(stored == 0 ? 0 : 1));
  if (schoolLevel == 0) mode = progress::PlayerSettings::parkingMode();
}

void ParkingbarScript::pay(int32_t amount) {
  unsavedCoins_ += amount;
  cashnmber += amount;
  if (cashText) cashText->text = " " + std::to_string(engine::PreferenceStore::getInt(kCash) + unsavedCoins_);
}

bool ParkingbarScript::saveCompletion() {
  std::vector<engine::PreferenceStore::Write> writes;
  if (unsavedCoins_ != 0) writes.emplace_back(kCash, engine::PreferenceStore::getInt(kCash) + unsavedCoins_);
  if (unlockL && schoolLevel > 0) {
    // The next school level, when there is one; its stars opened it.
    if (schoolLevel < world::kSchoolLevelCount)
      writes.emplace_back(progress::keys::kSchoolLevel, schoolLevel + 1);
  } else if (unlockL) {
    const int32_t reached = engine::PreferenceStore::getInt(kLevelNumber) + 1;
    writes.emplace_back(kLevelNumber, reached);
    if (engine::PreferenceStore::getInt(kCompare) < reached) writes.emplace_back(kCompare, reached);
  }
  if (score) {
    for (engine::PreferenceStore::Write& write : score->takeResults())
      unsavedResults_.push_back(std::move(write));
  }
  writes.insert(writes.end(), unsavedResults_.begin(), unsavedResults_.end());
  if (!writes.empty() && !engine::PreferenceStore::setAll(writes)) {
    // Kept for the next completion of this load, if there is one.
    engine::Log::warning("level complete: the progress could not be saved; none of it was kept");
    return false;
  }
  unsavedCoins_ = 0;
  unsavedResults_.clear();
  unlockL = false;
  return true;
}

void ParkingbarScript::onTriggerEnter(engine::Collider& other) {
  if (!other.object().compareTag(progress::names::kPlayerTag)) return;
  if (mode == progress::ParkingMode::Precise) {
    if (!parked_) waiting_ = &other;  // armed by fixedUpdate's check
    return;
  }
  arrive(other, std::nullopt, std::nullopt);
}

void ParkingbarScript::fixedUpdate() {
  if (mode != progress::ParkingMode::Precise || parked_) return;
  if (!waiting_ || !bay) {
    heldFor_ = 0;
    if (bay) bay->show(BayState::Outside, 0);
    return;
  }
  engine::SceneObject& vehicle = waiting_->object();
  const auto* body = vehicle.getComponent<engine::Rigidbody>();
  const ParkingCheck check =
      bay->check(footprintOf(vehicle), body ? body->velocity() : engine::Vec3{}, vehicle.transform.forward());
  if (!check.parked()) {
    if (heldFor_ > 0) showHold(0);
    heldFor_ = 0;
    bay->show(check.inside ? BayState::Inside : BayState::Outside, 0);
    return;
  }
  heldFor_ += engine::Time::deltaTime();
  bay->show(BayState::Parked, ParkingBay::kHoldSeconds - heldFor_);
  showHold(heldFor_ / ParkingBay::kHoldSeconds);
  // A little under the hold, so fifty steps of 0.02 s make the second despite rounding.
  if (heldFor_ < ParkingBay::kHoldSeconds - 1e-4f) return;
  parked_ = true;
  showHold(0);  // done: the dialogs take over
  std::optional<BayJudging> judging;
  if (schoolLevel > 0)
    judging = BayJudging{bay->margins(footprintOf(vehicle), vehicle.transform), check.headingError};
  arrive(*waiting_, check.accuracy, judging);
}

void ParkingbarScript::showHold(float fraction) {
  setActive(ParkingBar, fraction > 0);
  if (PBar) PBar->setValue(std::min(fraction, 1.0f) * PBar->maxValue);
}

void ParkingbarScript::arrive(engine::Collider& other, std::optional<float> accuracy,
                              std::optional<BayJudging> judging) {
  engine::SceneObject& vehicle = other.object();
  if (score) score->finish(engine::PreferenceStore::getInt(kLevelNumber), accuracy, judging);
  if (bay) bay->show(BayState::Parked, 0);

  if (auto* body = vehicle.getComponent<engine::Rigidbody>()) body->setKinematic(true);
  if (anim) anim->setBool("cal", false);
  setActive(rccam, false);
  setActive(finalCam, true);
  setActive(shashka, true);
  setActive(rcpanel, false);

  pay(kArrivalReward);
  const int32_t level = engine::PreferenceStore::getInt(kLevelNumber);
  if (schoolLevel > 0) {
    // The school pays the arrival reward alone.
  } else if (level >= 5 && level <= 8) {
    pay(kMiddleLevelsExtra);
  } else if (level >= 9) {
    pay(kLateLevelsExtra);
  }
  startRoutine(Ddelay());
}

void ParkingbarScript::onTriggerExit(engine::Collider& other) {
  if (&other == waiting_) waiting_ = nullptr;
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
    pay(dumpingvalue);
  } else if (sslider) {
    if (count(StuntsSlider, stunter, kStuntsRate, SStuntsText)) return;
    sslider = false;
    bslider = true;
    pay(dumpingvalue);
  } else if (bslider) {
    if (count(BonusSlider, bonuser, kBonusRate, BBonusText)) return;
    bslider = false;
    pay(dumpingvalue);
    if (cashEarned) cashEarned->text = " " + std::to_string(cashnmber);
    startRoutine(completed());
  }
}

engine::Routine ParkingbarScript::completed() {
  co_await engine::seconds(kCompleteDelay);
  engine::Log::write("Successs");
  setActive(PointsPanel, false);
  setActive(CompletePanel, true);
  setActive(saveFailedText, !saveCompletion());
  engine::AudioListener::setVolume(0);
  placements::MediationAds::showAd(placements::MediationAds::_interstitialOnGpEndId);
  placements::MediationAds::hideBanner();
  placements::MediationAds::showBigBanner();
  engine::Log::write("SBB DS");
  if (engine::SceneObject* outer = bringInDialogButtons()) outerr = outer;
}

}  // namespace course
