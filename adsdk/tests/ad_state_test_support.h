// Shared fixture of the ad SDK tests: the SDK's process-wide statics put back to
// their start values, a preference store on a scratch file, the log captured,
// and the network override cleared afterwards.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "adsdk/ad_ids.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/sdk_utils.h"
#include "engine/base/tests/test_support.h"
#include "engine/prefs/prefs.h"
#include "engine/web/network.h"

namespace adsdk::test {

// The game never resets these; tests do, so each one starts as a fresh process would.
inline void resetAdState() {
  for (std::optional<std::string>* field :
       {&AdIDs::AdmobBannerID, &AdIDs::AdmobInterID, &AdIDs::LeadboltAppTrackerID, &AdIDs::HeyZapPublisherKey,
        &AdIDs::FlurryID, &AdIDs::GoogleAnalyticsID, &AdIDs::AppName, &AdIDs::AppBundleID, &AdIDs::UnityAdID,
        &AdIDs::StartAppID, &AdIDs::ShowNewVersionDialog, &AdIDs::ShowMiniAdIconOnGameStart,
        &AdIDs::LoadingWaitTimeOnGameStart, &AdIDs::ForceDownloadNewGameOnCancelButtonClick,
        &AdIDs::EnableDelayForbuttonsOnDialogs, &AdIDs::EnableDelayForLevelSelectionLoadingPanel,
        &AdIDs::ShowBigBannerOnGameStart, &AdIDs::ShowBigBannerOnMainMenu, &AdIDs::AdMobAppID})
    field->reset();
  for (std::string* field :
       {&AdIDs::_bannerAdUnitId, &AdIDs::_BigBannerAdUnitId, &AdIDs::_interstitialOnSelectionId,
        &AdIDs::_interstitialOnGpEndId, &AdIDs::_interstitialOnExit, &AdIDs::_VideoOnRewardId,
        &AdIDs::_NativeAdID, &PelmoraAds::PackageA, &PelmoraAds::PackageB, &PelmoraAds::PackageC,
        &PelmoraAds::PackageD, &PelmoraAds::PackageE, &PelmoraAds::xmlURL})
    field->clear();
  PelmoraAds::xmlObj.reset();
  PelmoraAds::isBackFilledEnabled = true;
  PelmoraAds::CrossPromoPackages.reset();
  PelmoraAds::arrpackages = {};
  PelmoraAds::callbackObj = nullptr;
  UtilsLumoSdk::isDebugOn = false;
  UtilsLumoSdk::appRateKey = "LUMOAppRatedOrNot";
}

class AdStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAdState();
    ASSERT_TRUE(engine::PreferenceStore::open((tmp / "prefs.sqlite").string()));
    log.lines.clear();
  }
  void TearDown() override {
    engine::PreferenceStore::close();
    engine::Network::setOverride(std::nullopt);
    resetAdState();
  }

  engine::test::TempFolder tmp;
  engine::test::LogCapture log;
};

}  // namespace adsdk::test
