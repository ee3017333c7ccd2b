// What the front-end tests share: an engine with the three scenes of the build
// order, the ad SDK and its journal, a preference store on a scratch file, the
// log, a forced network state and a recorder of opened links.
//
// The placement facade copies its units from AdIDs once per process and its
// banner flags are never reset in the game; every test sets the same units
// before any ad call (so the copy holds them whichever test runs first) and
// puts the flags and the start-up statics back to their process-start values.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adsdk/ad_ids.h"
#include "engine/ads/mediation_sdk.h"
#include "engine/base/tests/test_support.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/web/network.h"
#include "engine/web/url_opener.h"
#include "engine/window/engine_systems.h"
#include "frontend/frontend_operations.h"
#include "frontend/native_ad_scene.h"
#include "placements/mediation_ads.h"
#include "progress/scene_flags.h"

namespace frontend::test_support {

using placements::MediationAds;

using Call = std::pair<std::string, std::vector<std::string>>;
using Calls = std::vector<Call>;

inline constexpr double kFrame = 1.0 / 60.0;

class FrontEnd {
 public:
  engine::test::LogCapture log;
  engine::test::TempFolder folder;
  engine::Engine e;
  engine::ads::MediationSdk* sdk = nullptr;
  std::vector<std::string> opened;  // links handed to the URL opener

  FrontEnd() {
    adsdk::AdIDs::_bannerAdUnitId = "banner-1";
    adsdk::AdIDs::_BigBannerAdUnitId = "big-1";
    adsdk::AdIDs::_interstitialOnSelectionId = "sel-1";
    adsdk::AdIDs::_interstitialOnGpEndId = "end-1";
    adsdk::AdIDs::_interstitialOnExit = "exit-1";
    adsdk::AdIDs::_VideoOnRewardId = "video-1";
    adsdk::AdIDs::_NativeAdID = "native-1";
    adsdk::AdIDs::ShowBigBannerOnGameStart.reset();
    adsdk::AdIDs::ShowMiniAdIconOnGameStart.reset();
    adsdk::AdIDs::LoadingWaitTimeOnGameStart.reset();
    MediationAds::bannerInit = false;
    MediationAds::BigbannerInit = false;
    NativeAdScene::isPluginsLoaded = true;
    progress::SceneFlags::isnextClick = false;
    registerFrontendOperations();  // as the game does before any scene exists

    EXPECT_TRUE(engine::PreferenceStore::open((folder / "prefs.db").string()));
    engine::Network::setOverride(true);
    engine::UrlOpener::setHandler([this](const std::string& url) { opened.push_back(url); });
    engine::installSystems(e);
    sdk = e.system<engine::ads::MediationSdk>();
  }
  ~FrontEnd() {
    engine::UrlOpener::setHandler({});
    engine::Network::setOverride(std::nullopt);
    engine::PreferenceStore::close();
  }
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(kFrame);
  }
  void run(double seconds) { e.runFor(seconds, kFrame); }
  // Frames until `done` holds or `limit` seconds have passed; false on the limit.
  template <class Pred>
  bool runUntil(Pred done, double limit) {
    for (double t = 0; t < limit; t += kFrame) {
      if (done()) return true;
      e.frame(kFrame);
    }
    return done();
  }
  double now() const { return const_cast<engine::Engine&>(e).timeState().time; }

  void clearCalls() { sdk->journal().clear(); }
  Calls calls() const {
    Calls out;
    for (const auto& c : sdk->journal().calls()) out.emplace_back(c.op, c.args);
    return out;
  }
  int count(const Call& call) const {
    int n = 0;
    for (const Call& c : calls()) n += (c == call);
    return n;
  }
  bool logged(const std::string& line) const {
    for (const std::string& l : log.lines)
      if (l == line) return true;
    return false;
  }
  // The lines in `wanted`, in the order they were logged.
  std::vector<std::string> linesAmong(const std::vector<std::string>& wanted) const {
    std::vector<std::string> out;
    for (const std::string& l : log.lines)
      for (const std::string& w : wanted)
        if (l == w) out.push_back(l);
    return out;
  }
};

// Calls to the banner of a unit, as the journal writes them.
inline Call bannerShown(const char* unit, bool visible) {
  return {"showBanner", {unit, visible ? "true" : "false"}};
}
inline Call bannerRequested(const char* unit, const char* size) {
  return {"requestBanner", {unit, "TopLeft", size}};
}
inline Call interstitialShown(const char* unit) { return {"showInterstitial", {unit}}; }
inline Call interstitialRequested(const char* unit) { return {"requestInterstitial", {unit, "", ""}}; }
inline Call rewardedRequested(const char* unit) {
  return {"requestRewardedVideo", {unit, "", "", "", "99999", "99999", ""}};
}

}  // namespace frontend::test_support
