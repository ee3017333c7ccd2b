// What the goal and the failure triggers talk to besides the scene: a
// preference store on a scratch file and the ad SDK's journal, with the ad
// unit identifiers the placement facade copies at its first use in the process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "adsdk/ad_ids.h"
#include "engine/ads/mediation_sdk.h"
#include "engine/base/tests/test_support.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/window/engine_systems.h"
#include "placements/mediation_ads.h"

namespace course::test_support {

using Calls = std::vector<std::pair<std::string, std::vector<std::string>>>;

class GameState {
 public:
  explicit GameState(engine::Engine& e) {
    // Every test sets the same units, before any ad call; the facade keeps
    // the first copy for the whole process.
    adsdk::AdIDs::_bannerAdUnitId = "banner-1";
    adsdk::AdIDs::_BigBannerAdUnitId = "big-1";
    adsdk::AdIDs::_interstitialOnGpEndId = "end-1";
    EXPECT_TRUE(engine::PreferenceStore::open((folder_ / "prefs.db").string()));
    engine::installSystems(e);
    sdk_ = e.system<engine::ads::MediationSdk>();
  }
  ~GameState() { engine::PreferenceStore::close(); }
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  static void setInt(const char* key, int value) { engine::PreferenceStore::setInt(key, value); }
  static int getInt(const char* key) { return engine::PreferenceStore::getInt(key); }

  // Ad SDK calls so far, operation and arguments.
  Calls calls() const {
    Calls out;
    for (const auto& c : sdk_->journal().calls()) out.emplace_back(c.op, c.args);
    return out;
  }

 private:
  engine::test::TempFolder folder_;
  engine::ads::MediationSdk* sdk_ = nullptr;
};

// The end-of-game interstitial as the facade hands it over: shown, then the next one requested.
inline Calls endOfGameInterstitial() {
  return {{"showInterstitial", {"end-1"}}, {"requestInterstitial", {"end-1", "", ""}}};
}

}  // namespace course::test_support
