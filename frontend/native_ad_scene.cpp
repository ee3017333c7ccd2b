/*
 * Brings up the ad mediation SDK from the start scene and then leaves that scene. onGui polls
 * until the ad configuration is there, then initialization leads to ConfigureAdUnits, which
 * subscribes to the SDK's initialised event; that event runs the preload and starts
 * delay17seconds. update() keeps its own clock beside this chain, so a silent SDK cannot hold the
 * scene. The subscription reaches the behaviour only through the shared pointer cell self_, which
 * the destructor sets to null.
 */
#include "frontend/native_ad_scene.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <string_view>
#include <system_error>
#include <vector>

#include "adsdk/ad_ids.h"
#include "adsdk/sdk_utils.h"
#include "adsdk/start_scene_exit.h"
#include "engine/ads/mediation.h"
#include "engine/ads/mediation_manager.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "placements/mediation_ads.h"

namespace frontend {

using placements::MediationAds;

namespace {

using adsdk::AdIDs;
using engine::ads::Mediation;
constexpr auto kTopLeft = engine::ads::AdPosition::TopLeft;

// An exception_ptr cannot be inspected directly, so it is thrown again and caught by type;
// anything not derived from std::exception has no text to offer.
std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// Runs one step of the start-up; a failure is swallowed with one SDK debug line.
template <class Step>
bool guarded(std::string_view name, Step&& step) noexcept {
  try {
    step();
    return true;
  } catch (...) {
    // Building the message or writing it can throw too, and an exception leaving this noexcept
    // function would end the program.
    try {
      adsdk::UtilsLumoSdk::Log("NativeAdScene: " + std::string(name) +
                               " failed: " + describe(std::current_exception()));
    } catch (...) {
    }
    return false;
  }
}

}  // namespace

NativeAdScene::NativeAdScene() : self_(std::make_shared<NativeAdScene*>(this)) {}

// The subscription owns a share of the cell, so the cell outlives this object and its handler
// finds null there.
NativeAdScene::~NativeAdScene() { *self_ = nullptr; }

void NativeAdScene::update() {
  if (time > kTimeLimit && adsdk::startSceneLoaded()) {
    // A delay17seconds still waiting must not ask for a second scene change after this one.
    stopAllRoutines();
    engine::Engine::current().loadNextScene();
  } else {
    // The clock also runs on while the limit has passed but the start scene is not loaded; the
    // move then comes on the first update that finds it loaded.
    time += engine::Time::deltaTime();
  }
}

void NativeAdScene::onGui(engine::GuiPass) {
  adsdk::leaveStartSceneWhenOffline();
  if (!adsdk::startSceneLoaded()) return;

  showHideMiniAdIcon();
  const std::optional<std::string>& showBigBanner = AdIDs::ShowBigBannerOnGameStart;
  if (!showBigBanner) return;  // no configuration applied yet
  // Repeated on every pass, so a big banner that preloadAds requests later is hidden as well.
  if (*showBigBanner != "1") guarded("hideBigBanner", [] { MediationAds::hideBigBanner(); });
  // While the id is empty, each pass tries again. adsAlreadyShown then stops this object from
  // repeating the call, and isPluginsLoaded stops the whole process.
  if (!adsAlreadyShown && !AdIDs::_interstitialOnSelectionId.empty()) {
    initialization();
    adsAlreadyShown = true;
  }
}

void NativeAdScene::showHideMiniAdIcon() {
  const std::optional<std::string>& flag = AdIDs::ShowMiniAdIconOnGameStart;
  if (!flag || !MiniAdIcon1) return;
  MiniAdIcon1->setActive(*flag == "1");
}

void NativeAdScene::initialization() {
  // The flag reads the other way round: true means still to be configured. It is cleared before
  // the work, so a failed step is not retried and a second listener is not added.
  if (!isPluginsLoaded) return;
  isPluginsLoaded = false;
  ConfigureAdUnits();
}

void NativeAdScene::ConfigureAdUnits() {
  const std::vector<std::string> bannerUnits{MediationAds::_bannerAdUnitId, MediationAds::_BigBannerAdUnitId};
  const std::vector<std::string> interstitialUnits{MediationAds::_interstitialOnGpEndId,
                                                   MediationAds::_interstitialOnExit,
                                                   MediationAds::_interstitialOnSelectionId};
  const std::vector<std::string> rewardedUnits{MediationAds::_VideoOnRewardId};

  engine::ads::MediationManager* manager =
      MediationManagerObj ? MediationManagerObj->getComponent<engine::ads::MediationManager>() : nullptr;
  if (!manager)
    adsdk::UtilsLumoSdk::Log("NativeAdScene: no SDK manager; the SDK is not initialised from here");
  // The manager is the SDK's and outlives the start scene, as the SDK expects.
  guarded("keep manager", [&] {
    // MediationManagerObj is not null here, since `manager` was found through it.
    if (manager) engine::Engine::current().keepAcrossLoads(*MediationManagerObj);
  });
  guarded("manager ad unit", [&] {
    if (manager) manager->adUnitId = MediationAds::_bannerAdUnitId;
  });
  guarded("initializeSdk", [&] {
    // The configuration comes from the manager, so without one this step does nothing; the plugin
    // lists and the subscription below still go ahead.
    if (manager && !Mediation::isSdkInitialized()) Mediation::initializeSdk(manager->sdkConfiguration());
  });

  guarded("banner plugins", [&] { Mediation::loadBannerPluginsForAdUnits(bannerUnits); });
  guarded("interstitial plugins", [&] { Mediation::loadInterstitialPluginsForAdUnits(interstitialUnits); });
  guarded("rewarded video plugins", [&] { Mediation::loadRewardedVideoPluginsForAdUnits(rewardedUnits); });

  guarded("subscription", [&] {
    engine::ads::AdListener listener;
    // Captures the shared cell and not `this`, because the listener is never removed and the event
    // may come after the scene has gone.
    listener.sdkInitialized = [self = self_](const std::string& adUnitId) {
      try {
        if (NativeAdScene* scene = *self) {
          scene->OnSdkInitializedEvent(adUnitId);
        } else {
          // The start scene has gone: preload for the placements to come and
          // leave the big banner hidden, as the end of the wait would; there is
          // no scene to leave.
          preloadAds();
          guarded("hideBigBanner", [] { MediationAds::hideBigBanner(); });
          guarded("initBanner", [] { MediationAds::initBanner(MediationAds::_bannerAdUnitId, kTopLeft); });
        }
      } catch (...) {
        engine::Log::warning("NativeAdScene: the SDK initialised handler ended: " +
                             describe(std::current_exception()));
      }
    };
    Mediation::addListener(std::move(listener));
  });
}

// Static, so the handler can also run it with no scene left. The standard banner is requested only
// if the big one fails; if that throws too, the four loads below are skipped.
void NativeAdScene::preloadAds() {
  if (!guarded("initBigBanner",
               [] { MediationAds::initBigBanner(MediationAds::_BigBannerAdUnitId, kTopLeft); }))
    MediationAds::initBanner(MediationAds::_bannerAdUnitId, kTopLeft);  // not guarded: ends the handler
  guarded("loadAd play end", [] { MediationAds::loadAd(MediationAds::_interstitialOnGpEndId); });
  guarded("loadAd exit", [] { MediationAds::loadAd(MediationAds::_interstitialOnExit); });
  guarded("loadAd selection", [] { MediationAds::loadAd(MediationAds::_interstitialOnSelectionId); });
  guarded("loadRewardedVideo", [] { MediationAds::loadRewardedVideo(MediationAds::_VideoOnRewardId); });
}

void NativeAdScene::OnSdkInitializedEvent(std::string /*adUnitId*/) {
  // If this throws, the wait below never starts, and the time limit in update() is left to move
  // the scene on.
  preloadAds();
  startRoutine(delay17seconds());
}

engine::Routine NativeAdScene::delay17seconds() {
  // The configured text is read when the routine gets here, so a later change does not alter a
  // wait already begun.
  co_await engine::seconds(waitSeconds(AdIDs::LoadingWaitTimeOnGameStart));
  guarded("hideBigBanner", [] { MediationAds::hideBigBanner(); });
  guarded("initBanner", [] { MediationAds::initBanner(MediationAds::_bannerAdUnitId, kTopLeft); });
  engine::Engine::current().loadNextScene();
}

double NativeAdScene::waitSeconds(const std::optional<std::string>& text) {
  if (!text) return kDefaultWaitSeconds;
  std::string_view s = *text;
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  // std::from_chars takes no leading plus, so it is removed by hand. The check after it keeps
  // "+-5" from being read as -5.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return kDefaultWaitSeconds;  // one sign at most
  }
  if (s.empty()) return kDefaultWaitSeconds;
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // The whole text must be a number: " +7.5 " gives 7.5, while "7s" and "7,5" stop early and give
  // the default. "1e999" fails as out of range, and "inf" parses but is not finite.
  if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return kDefaultWaitSeconds;
  return value;
}

}  // namespace frontend
