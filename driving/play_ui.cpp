#include "driving/play_ui.h"

#include <array>
#include <climits>
#include <optional>
#include <string>

#include "course/level_score.h"
#include "engine/base/log.h"
#include "engine/base/replay_file.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/animator.h"
#include "engine/ui/scale_pulse.h"
#include "engine/ui/text.h"
#include "engine/web/device_feedback.h"
#include "placements/mediation_ads.h"
#include "progress/keys.h"
#include "progress/object_names.h"
#include "progress/scene_flags.h"
#include "vehicle/vehicle_controller.h"

namespace driving {
namespace {

using engine::PreferenceStore;
using engine::SceneObject;
using engine::Vec3;
using placements::MediationAds;
using progress::SceneFlags;
namespace keys = progress::keys;

constexpr int kTargetFrameRate = 60;
constexpr double kButtonPulseSeconds = 5;  // game time the vehicle-control button pulses
constexpr double kPagingSeconds = 0.001;   // game time before the next or previous model shows
constexpr double kNoticeSeconds = 3;       // game time a purchase notice stays up
constexpr double kLoadingSeconds = 4;      // game time the loading overlay covers the start of driving
constexpr float kPausedTimeScale = 0.0001f;

// Where level n puts the goal: a fixed pose, or one taken from a placement.
struct LevelLayout {
  int placement;                 // index into Endposes whose position is taken; -1: `goal`
  bool placementTurn;            // the placement's rotation too, instead of `yaw`
  Vec3 goal;                     // world position when `placement` is -1
  float yaw;                     // goal heading (deg) unless `placementTurn`
  std::optional<Vec3> boundary;  // where the course boundary goes; unset: not moved
};

constexpr std::array<LevelLayout, PlayUI::kLevelCount> kLevels{{
    {0, false, {}, 180, {}},
    {-1, false, {1165, -31, 28.6f}, 180, {}},
    {-1, false, {925, -5.5f, 33}, 180, {}},
    {3, true, {}, 0, {}},
    {-1, false, {3024.2f, -2.3f, 283.8f}, 180, {}},
    {-1, false, {2283, -2.3f, -631}, 270, {}},
    {-1, false, {2551, 152, -19}, 180, {}},
    {-1, false, {2861, -25, -5}, 180, {}},
    {-1, false, {2865, -50, 34.7f}, 180, {}},
    {-1, false, {2283, -2.3f, -631}, 270, {}},
    {-1, false, {2944, -213, 202.5f}, 180, {}},
    {-1, false, {2641, 101, -86}, 180, {}},
    {-1, false, {2304, -380, 103}, 180, Vec3{0, -400, 0}},
    {-1, false, {2407, -28, -653.3f}, 270, {}},
    {-1, false, {4782, -339, 181}, 180, Vec3{0, -350, 0}},
}};

// Showroom prices of models 1..9: the amount shown is the amount charged.
struct ModelPrice {
  const char* key;  // ownership key, 1 = owned
  int32_t charged;  // shown in CashRequired, required and charged (coins)
};

constexpr std::array<ModelPrice, PlayUI::kModelCount - 1> kPrices{{
    {keys::kCar1, 1500},
    {keys::kCar2, 2000},
    {keys::kCar3, 2500},
    {keys::kCar4, 3000},
    {keys::kCar5, 3500},
    {keys::kCar6, 4000},
    {keys::kCar7, 4500},
    {keys::kCar8, 5000},
    {keys::kCar9, 6000},
}};

// Null for model 0 (free) and for anything outside 1..9.
const ModelPrice* priceOf(int model) {
  if (model < 1 || model >= PlayUI::kModelCount) return nullptr;
  return &kPrices[static_cast<size_t>(model - 1)];
}

void setActive(SceneObject* object, bool on) {
  if (object) object->setActive(on);
}

std::string coinText(int32_t balance) { return " " + std::to_string(balance); }

void loadScene(std::string_view name) { engine::Engine::current().loadScene(name); }

// Back from a dialog to the standard banner.
void bigBannerToBanner() {
  MediationAds::hideBigBanner();
  MediationAds::showBanner();
}

}  // namespace

PlayUI::~PlayUI() {
  if (inst == this) inst = nullptr;
  engine::DeviceFeedback::keepScreenOn(false);  // the drive's scene is gone
}

void PlayUI::awake() { inst = this; }

void PlayUI::start() {
  engine::Time::setTimeScale(1);
  engine::AudioListener::setVolume(1);

  // Only the showroom writes "MNum", always 0..9; anything else is left stored
  // as it is and the showroom opens on the free model.
  const int32_t stored = PreferenceStore::getInt(keys::kModelNumber, 0);
  ModleNum = (stored >= 0 && stored < kModelCount) ? stored : 0;
  // A vehicles file with fewer models than the chosen one: show the free model.
  if (!model(ModleNum) && model(0)) {
    engine::Log::warning("showroom: no vehicle model " + std::to_string(ModleNum) +
                         " (the vehicles file has " + std::to_string(CarModle.size()) + "); showing model 0");
    ModleNum = 0;
  }
  setActive(model(ModleNum), true);

  if (cash) cash->text = coinText(PreferenceStore::getInt(keys::kCash, 0));
  LevelSelection();
  startRoutine(btnAnimoff());
  // A retry drives the stored model at once: no showroom, no loading overlay.
  if (SceneFlags::retryDrive) {
    SceneFlags::retryDrive = false;
    drive();
  }
}

void PlayUI::update() { engine::Application::setTargetFrameRate(kTargetFrameRate); }

void PlayUI::LevelSelection() {
  if (school) {
    setActive(school, true);
    return;
  }
  const int32_t level = PreferenceStore::getInt(keys::kLevelNumber, 0);
  if (level < 0 || level >= kLevelCount) return;
  const LevelLayout& layout = kLevels[static_cast<size_t>(level)];

  if (static_cast<size_t>(level) < levels.size()) setActive(levels[static_cast<size_t>(level)], true);
  if (!Endpoint) return;
  SceneObject* placement = (layout.placement >= 0 && static_cast<size_t>(layout.placement) < Endposes.size())
                               ? Endposes[static_cast<size_t>(layout.placement)]
                               : nullptr;
  engine::Transform& goal = Endpoint->transform;
  if (layout.placement < 0)
    goal.setPosition(layout.goal);
  else if (placement)
    goal.setPosition(placement->transform.position());
  if (layout.placementTurn) {
    if (placement) goal.setRotation(placement->transform.rotation());
  } else {
    goal.setRotation(engine::Quat::euler(0, layout.yaw, 0));
  }
  if (layout.boundary && boundery) boundery->transform.setPosition(*layout.boundary);
}

engine::Routine PlayUI::btnAnimoff() {
  co_await engine::seconds(kButtonPulseSeconds);
  if (!CarcPanellbtn) co_return;
  if (auto* pulse = CarcPanellbtn->getComponent<engine::ScalePulse>()) pulse->setEnabled(false);
}

// --- Pause and navigation ---

void PlayUI::ShowCarCpanel() {
  if (CarcPanell)
    if (auto* animator = CarcPanell->getComponent<engine::Animator>()) animator->play("CntPanel2");
  engine::Time::setTimeScale(0);
}

void PlayUI::HideCarCpanel() {
  if (CarcPanell)
    if (auto* animator = CarcPanell->getComponent<engine::Animator>()) animator->play("CntPanel3");
  engine::Time::setTimeScale(1);
}

void PlayUI::OnPause() {
  engine::Log::write("Pauseee");
  engine::noteReplayAction(engine::ReplayAction::Pause);
  engine::DeviceFeedback::keepScreenOn(false);
  setActive(RcPanel, false);
  engine::Time::setTimeScale(kPausedTimeScale);
  setActive(PausePanel, true);
  engine::AudioListener::setVolume(0);
  MediationAds::showAd(MediationAds::_interstitialOnGpEndId);
  MediationAds::hideBanner();
  MediationAds::showBigBanner();
  engine::Log::write("SBB DP");
  if (PreferenceStore::getInt(keys::kDelayDialogButtons, 0) == 1) {
    outerr = engine::Engine::current().find(progress::names::kOuter);
    if (outerr)
      if (auto* animator = outerr->getComponent<engine::Animator>()) animator->setEnabled(true);
  }
}

void PlayUI::OnResume() {
  bigBannerToBanner();
  engine::Log::write("HBB Bresume");
  engine::noteReplayAction(engine::ReplayAction::Resume);
  setActive(RcPanel, true);
  setActive(PausePanel, false);
  engine::Time::setTimeScale(1);
  engine::AudioListener::setVolume(1);
  engine::DeviceFeedback::keepScreenOn(true);
}

void PlayUI::OnRestart() {
  bigBannerToBanner();
  engine::Log::write("HBB BR");
  loadScene("GamePlay");
}

void PlayUI::OnRetry() {
  bigBannerToBanner();
  engine::Log::write("Retry");
  engine::noteReplayAction(engine::ReplayAction::Retry);
  SceneFlags::retryDrive = true;
  loadScene("GamePlay");
}

void PlayUI::OnCompleteRestart() {
  MediationAds::initBanner(MediationAds::_bannerAdUnitId, MediationAds::AdPosition::TopLeft);
  engine::Log::write("HBB BR");
  // Completion raised the stored level by one; this plays the completed level again.
  if (school) {
    // The school level this scene was built for, whatever completion stored.
    if (const auto* score = Endpoint ? Endpoint->getComponent<course::LevelScore>() : nullptr)
      if (score->schoolLevel > 0) PreferenceStore::setInt(keys::kSchoolLevel, score->schoolLevel);
    loadScene("GamePlay");
    return;
  }
  const int32_t level = PreferenceStore::getInt(keys::kLevelNumber, 0);
  PreferenceStore::setInt(keys::kLevelNumber, level > INT32_MIN ? level - 1 : level);
  loadScene("GamePlay");
}

void PlayUI::OnHome() {
  bigBannerToBanner();
  engine::Log::write("HBB BM");
  loadScene("GUI");
  SceneFlags::isnextClick = false;
}

void PlayUI::OnNext() {
  bigBannerToBanner();
  engine::Log::write("HBB BN");
  SceneFlags::isnextClick = true;
  loadScene("GUI");
}

void PlayUI::cameraReverse() {
  SceneObject* driven = model(ModleNum);
  if (!driven) return;
  auto* controller = driven->getComponent<vehicle::VehicleController>();
  if (!controller) controller = driven->getComponentInChildren<vehicle::VehicleController>(true);
  if (controller) controller->camreverser = true;
}

// --- Showroom ---

void PlayUI::CarCheck() {
  const ModelPrice* price = priceOf(ModleNum);
  const bool owned = ModleNum == 0 || (price && PreferenceStore::getInt(price->key, 0) == 1);
  setActive(buybtn, !owned);
  setActive(Selectbtn, owned);
  setActive(LockImage, !owned);
  if (!owned && price && CashRequired) CashRequired->text = coinText(price->charged);
}

void PlayUI::NextModleBtn() {
  if (ModleNum < kModelCount - 1) {
    startRoutine(NextCar());
    return;
  }
  for (int i = 0; i < kModelCount; ++i) setActive(model(i), false);
  setActive(model(0), true);
  ModleNum = 0;
  CarCheck();
}

void PlayUI::PreviousModleBtn() {
  if (ModleNum > 0) {
    startRoutine(PreviousCar());
    return;
  }
  for (int i = 0; i < kModelCount - 1; ++i) setActive(model(i), false);
  setActive(model(kModelCount - 1), true);
  ModleNum = kModelCount - 1;
  CarCheck();
}

engine::Routine PlayUI::NextCar() {
  co_await engine::seconds(kPagingSeconds);
  stepModel(+1);
}

engine::Routine PlayUI::PreviousCar() {
  setActive(model(ModleNum), false);
  co_await engine::seconds(kPagingSeconds);
  stepModel(-1);
}

// The step a paging sequence takes when its wait ends. A lone press finds the
// model it was pressed on; presses made while an earlier step was waiting find
// the model that step left, so each press moves one model on and wraps like
// the buttons do at the ends, and only the model landed on stays switched on.
void PlayUI::stepModel(int delta) {
  setActive(model(ModleNum), false);
  int next = ModleNum + delta;
  if (next < 0 || next >= kModelCount) {
    next = delta > 0 ? 0 : kModelCount - 1;
    showOnly(next);
  } else {
    setActive(model(next), true);
  }
  ModleNum = next;
  CarCheck();
}

void PlayUI::showOnly(int index) {
  for (int i = 0; i < kModelCount; ++i)
    if (i != index) setActive(model(i), false);
  setActive(model(index), true);
}

void PlayUI::buyCars() {
  const ModelPrice* price = priceOf(ModleNum);
  const int32_t balance = PreferenceStore::getInt(keys::kCash, 0);
  if (price && balance >= price->charged) {
    const int32_t left = balance - price->charged;
    // Coins and vehicle in one transaction: a full disk must not take the coins and keep the vehicle.
    if (PreferenceStore::setAll({{keys::kCash, left}, {price->key, int32_t{1}}})) {
      if (cash) cash->text = coinText(left);
      setActive(buybtn, false);
      setActive(PurchasedText, true);
    } else {
      engine::Log::warning("showroom: the purchase could not be saved; nothing was bought");
      setActive(SaveFailedText, true);
    }
  } else {
    setActive(LowCashText, true);
  }
  invoke("textoff", kNoticeSeconds);
  CarCheck();
}

void PlayUI::textoff() {
  setActive(PurchasedText, false);
  setActive(LowCashText, false);
  setActive(SaveFailedText, false);
}

void PlayUI::ModleSelctionBtn() {
  PreferenceStore::setInt(keys::kModelNumber, ModleNum);
  drive();
  setActive(Loadingg, true);
  startRoutine(Loadinghidee());
}

void PlayUI::drive() {
  setActive(CarSelectionPanel, false);
  setActive(RcPanel, true);
  setActive(rccam, true);
  setActive(carscam, false);
  setActive(garage, false);
  // The level's clock runs from here, the moment the vehicle is handed to the player.
  if (Endpoint)
    if (auto* score = Endpoint->getComponent<course::LevelScore>()) score->startClock();
  engine::DeviceFeedback::keepScreenOn(true);  // no dimming while the player steers
}

engine::Routine PlayUI::Loadinghidee() {
  co_await engine::seconds(kLoadingSeconds);
  setActive(Loadingg, false);
}

SceneObject* PlayUI::model(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= CarModle.size()) return nullptr;
  return CarModle[static_cast<size_t>(index)];
}

}  // namespace driving
