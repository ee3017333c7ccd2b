/*
 * Drives the menu by switching panels on and off, with progress and the chosen level kept in
 * PreferenceStore. start() reads the store to open buttons and fill the level cards. Choosing a
 * level writes the choice and calls startLoading, which either starts Onload at once or sets
 * isloading so that update() fills the bar first; both ways end in Onload, which loads the game
 * scene. Ad calls sit beside the panel changes, and the big banner and the standard one take
 * turns.
 */
#include "frontend/guis.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/base/log.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/web/url_opener.h"
#include "placements/mediation_ads.h"
#include "progress/keys.h"
#include "progress/player_settings.h"
#include "progress/scene_flags.h"

namespace frontend {

using placements::MediationAds;

namespace {

namespace keys = progress::keys;
using engine::PreferenceStore;
using engine::SceneObject;

constexpr int kTargetFrameRate = 60;
constexpr const char* kStoreDetails = "market://details?id=";
constexpr const char* kGamePlay = "GamePlay";

// Accepts null, so a scene may leave out a panel and the methods below still switch the others.
void setActive(SceneObject* object, bool on) {
  if (object) object->setActive(on);
}

const char* modeCaption(progress::ParkingMode mode) {
  return mode == progress::ParkingMode::Precise ? "PARKING: PRECISE" : "PARKING: ARCADE";
}

// Rounds to the nearest tenth in whole numbers: 42250 ms gives 423 tenths and "42.3 s", 42249 ms
// gives "42.2 s". It expects a positive time; showRecords passes no other.
std::string secondsText(int32_t milliseconds) {
  const int32_t tenths = (milliseconds + 50) / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

}  // namespace

GUIs::~GUIs() {
  // Another menu's awake() may have replaced `inst` already, and its pointer must survive the end
  // of this one.
  if (inst == this) inst = nullptr;
}

void GUIs::awake() {
  MediationAds::initBanner(MediationAds::_bannerAdUnitId, MediationAds::AdPosition::TopLeft);
  inst = this;
}

void GUIs::start() {
  BundleIdentifier = PreferenceStore::getString(keys::kBundleIdentifier);
  MediationAds::showBanner();
  MediationAds::showAd(MediationAds::_interstitialOnSelectionId);
  // The loading bar and Onload's wait count game time, so a scale of 0 left by an earlier scene
  // would keep a level from loading.
  engine::Time::setTimeScale(1);
  engine::AudioListener::setVolume(1);
  if (Cashin) Cashin->text = std::to_string(PreferenceStore::getInt(keys::kCash, 0));

  // "compare" is 15 once the last level is done: the loop stops at the last button.
  const int compare = PreferenceStore::getInt(keys::kCompare, 0);
  // The size becomes an int before 1 is taken off, so an empty list gives -1 and the loop is
  // skipped. A stored 0 still opens button 0.
  const int last = std::min(compare, static_cast<int>(LevelNum.size()) - 1);
  for (int i = 0; i <= last; ++i) {
    engine::Button* button = LevelNum[static_cast<size_t>(i)];
    if (!button) continue;
    button->interactable = true;
    setActive(button->object().child(1), false);
  }
  // School level 1 is always open; each next one once the one before has a star.
  for (size_t i = 0; i < SchoolNum.size(); ++i) {
    engine::Button* button = SchoolNum[i];
    // Element i is school level i + 1, so key i names the level before it: at i = 1 the stars of
    // level 1 decide whether level 2 opens.
    if (!button || (i > 0 && PreferenceStore::getInt(keys::schoolStarsKey(static_cast<int>(i))) <= 0))
      continue;
    button->interactable = true;
    setActive(button->object().child(1), false);
  }

  showRecords();
  if (ParkingModeText) ParkingModeText->text = modeCaption(progress::PlayerSettings::parkingMode());

  if (progress::SceneFlags::isnextClick) {
    setActive(MainPanel, false);
    setActive(LevelPanal, true);
    showLevelHeader();
  }
}

void GUIs::update() {
  // Set again on each update, so a different rate chosen elsewhere does not last while the menu
  // runs.
  engine::Application::setTargetFrameRate(kTargetFrameRate);
  if (!isloading) return;
  // The slider itself holds the progress, so the time left depends on where it stands: 5 s from 0,
  // 2.5 s from 10.
  if (loadingbar) loadingbar->setValue(loadingbar->value() + kLoadingBarRate * engine::Time::deltaTime());
  // Without a bar there is nothing to fill: it counts as full.
  if (!loadingbar || loadingbar->value() >= kLoadingBarFull) {
    // Cleared before the routine starts; the bar stays full, and the next update would otherwise
    // start a second Onload.
    isloading = false;
    startRoutine(Onload());
  }
}

void GUIs::OnPlay() {
  MediationAds::showBanner();
  MediationAds::showAd(MediationAds::_interstitialOnGpEndId);
  setActive(MainPanel, false);
  setActive(LevelPanal, true);
  showLevelHeader();
}

void GUIs::OnQuit() {
  MediationAds::showAd(MediationAds::_interstitialOnExit);
  MediationAds::hideBanner();
  MediationAds::showBigBanner();
  engine::Log::write("SBB exit");
  setActive(MainPanel, false);
  setActive(QuitPanel, true);
}

void GUIs::OnQuitYes() { engine::Application::quit(); }

void GUIs::OnQuitNo() {
  MediationAds::hideBigBanner();
  MediationAds::showBanner();
  engine::Log::write("HBB exit");
  setActive(QuitPanel, false);
  setActive(MainPanel, true);
}

void GUIs::rateUs() {
  engine::UrlOpener::open(kStoreDetails + PreferenceStore::getString(keys::kBundleIdentifier));
}

void GUIs::moreApps() { engine::UrlOpener::open(PreferenceStore::getString(keys::kMoreApps)); }

void GUIs::LevelSelection(int num) {
  MediationAds::showAd(MediationAds::_interstitialOnGpEndId);
  // School level 0 marks the choice as a course level. It is written along with the number, or an
  // earlier school choice would stay stored beside it.
  PreferenceStore::setAll({{keys::kLevelNumber, num}, {keys::kSchoolLevel, 0}});
  startLoading();
}

void GUIs::SchoolSelection(int num) {
  MediationAds::showAd(MediationAds::_interstitialOnGpEndId);
  // The course number keeps its old value; a school level above 0 is what marks this choice.
  PreferenceStore::setInt(keys::kSchoolLevel, num);
  startLoading();
}

void GUIs::ShowCourses() {
  setActive(SchoolPanel, false);
  setActive(LevelPanel2, false);
  setActive(levelPanel3, false);
  setActive(LevelPanal, true);
}

void GUIs::ShowSchool() {
  setActive(LevelPanal, false);
  setActive(LevelPanel2, false);
  setActive(levelPanel3, false);
  setActive(SchoolPanel, true);
}

void GUIs::startLoading() {
  setActive(SchoolPanel, false);
  setActive(LevelPanal, false);
  setActive(LevelPanel2, false);
  setActive(levels, false);
  setActive(LoadingPanel, true);
  // Only a stored 1 takes the slow way with the bar; with nothing stored the default 0 starts
  // Onload directly.
  if (PreferenceStore::getInt(keys::kDelayLevelLoading, 0) == 1) {
    engine::Log::write("InDelayy");
    MediationAds::hideBanner();
    MediationAds::showBigBanner();
    engine::Log::write("SBB level");
    // From here update() takes over: it fills the bar and starts Onload when it is full.
    isloading = true;
  } else {
    startRoutine(Onload());
  }
}

void GUIs::LevelBackbtn() {
  setActive(SchoolPanel, false);
  setActive(LevelPanal, false);
  setActive(levels, false);
  setActive(MainPanel, true);
}

void GUIs::levelp1() {
  setActive(LevelPanal, true);
  showLevelHeader();
  setActive(LevelPanel2, false);
}

// `levels` is not touched, because the header stays up over the other pages.
void GUIs::levelp2() {
  setActive(LevelPanal, false);
  setActive(LevelPanel2, true);
}

void GUIs::levelp3() {
  setActive(LevelPanel2, false);
  setActive(levelPanel3, true);
}

void GUIs::levelp3back() {
  setActive(LevelPanel2, true);
  setActive(levelPanel3, false);
}

void GUIs::ToggleParkingMode() {
  // Starts from the stored mode and not from the caption, so a change made on the settings screen
  // is not lost.
  const auto next = progress::PlayerSettings::parkingMode() == progress::ParkingMode::Precise
                        ? progress::ParkingMode::Arcade
                        : progress::ParkingMode::Precise;
  progress::PlayerSettings::setParkingMode(next);
  if (ParkingModeText) ParkingModeText->text = modeCaption(next);
}

// The header over every level page; its parking button shows the stored mode,
// which the settings screen may have changed since it was last shown.
void GUIs::showLevelHeader() {
  setActive(levels, true);
  if (ParkingModeText) ParkingModeText->text = modeCaption(progress::PlayerSettings::parkingMode());
}

void GUIs::showRecords() {
  for (size_t i = 0; i < schoolRecords.size(); ++i) {
    const LevelRecord& card = schoolRecords[i];
    // School levels count from 1 in the store, the cards from 0.
    const int level = static_cast<int>(i) + 1;
    const int32_t best = PreferenceStore::getInt(keys::schoolBestTimeKey(level));
    const int32_t stars = PreferenceStore::getInt(keys::schoolStarsKey(level));
    if (card.bestTime) card.bestTime->text = best > 0 ? secondsText(best) : "";
    // The first stars light up: with 2 stars earned, elements 0 and 1 are lit and element 2 is
    // not.
    for (int k = 0; k < 3; ++k)
      if (engine::Image* star = card.stars[static_cast<size_t>(k)])
        star->color = engine::Image::starColour(k < stars);
  }
  // Course levels count from 0, so here the card's index is the level number. Cards set the limit,
  // not kLevelCount, and a missing text or star is skipped.
  for (size_t level = 0; level < records.size(); ++level) {
    const LevelRecord& card = records[level];
    const int32_t best = PreferenceStore::getInt(keys::bestTimeKey(static_cast<int>(level)));
    const int32_t stars = PreferenceStore::getInt(keys::starsKey(static_cast<int>(level)));
    if (card.bestTime) card.bestTime->text = best > 0 ? secondsText(best) : "";
    for (int i = 0; i < 3; ++i)
      if (engine::Image* star = card.stars[static_cast<size_t>(i)])
        star->showStar(i < stars, engine::Image::StarGround::Amber);
  }
}

// Hides the big banner even when startLoading never showed it, so both ways of loading, and a call
// by name, reach the scene change with the same banner requests made.
engine::Routine GUIs::Onload() {
  co_await engine::seconds(kLoadSeconds);
  MediationAds::hideBigBanner();
  MediationAds::showBanner();
  engine::Log::write("HBB level");
  engine::Engine::current().loadScene(kGamePlay);
}

}  // namespace frontend
