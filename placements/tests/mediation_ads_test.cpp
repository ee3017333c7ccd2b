/*
 * Checks the facade by comparing the SDK's journal of calls with the exact list expected. Each
 * test gets a new engine and so an empty journal, while the facade's copied units and banner flags
 * carry over from test to test. The declared order therefore matters: the copy test must come
 * first, and no earlier test may request a banner. The parameterized cases at the end check the
 * mapping from units to location codes.
 */
#include "placements/mediation_ads.h"

#include <gtest/gtest.h>

#include "adsdk/ad_ids.h"
#include "engine/ads/mediation_sdk.h"
#include "engine/base/log.h"
#include "engine/window/engine_systems.h"

namespace {

using placements::MediationAds;

// The facade's state is process-wide and never reset, as in the game; the
// tests run in one order inside one fixture process and say what they expect
// of it.
class MediationAdsTest : public ::testing::Test {
 protected:
  // Runs before the first test touches the facade, so these are the values it copies.
  // AdPositionTest inherits this and runs it again, by which time the copy is normally taken and
  // the assignments no longer reach the facade.
  static void SetUpTestSuite() {
    adsdk::AdIDs::_bannerAdUnitId = "banner-1";
    adsdk::AdIDs::_BigBannerAdUnitId = "big-1";
    adsdk::AdIDs::_interstitialOnSelectionId = "sel-1";
    adsdk::AdIDs::_interstitialOnGpEndId = "end-1";
    adsdk::AdIDs::_interstitialOnExit = "exit-1";
    adsdk::AdIDs::_VideoOnRewardId = "video-1";
    adsdk::AdIDs::_NativeAdID = "native-1";
  }
  // The SDK object belongs to the engine e, so sdk is valid only for the current test.
  void SetUp() override {
    engine::installSystems(e);
    sdk = e.system<engine::ads::MediationSdk>();
  }

  // Reduces the journal to operation names and text arguments, in call order, so one comparison
  // catches missing, extra and reordered calls.
  std::vector<std::pair<std::string, std::vector<std::string>>> calls() const {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (const auto& c : sdk->journal().calls()) out.emplace_back(c.op, c.args);
    return out;
  }

  engine::Engine e;
  engine::ads::MediationSdk* sdk = nullptr;
};

using Calls = std::vector<std::pair<std::string, std::vector<std::string>>>;

TEST_F(MediationAdsTest, UnitsAreCopiedOnceAtFirstUse) {
  EXPECT_FALSE(MediationAds::copied());
  MediationAds::hideBigBanner();  // the first use
  // Changed after the copy: showAd must still send "end-1", both when showing and when requesting
  // again.
  adsdk::AdIDs::_interstitialOnGpEndId = "end-2";
  MediationAds::showAd(MediationAds::_interstitialOnGpEndId);
  EXPECT_EQ(calls(), (Calls{{"showBanner", {"big-1", "false"}},
                            {"showInterstitial", {"end-1"}},
                            {"requestInterstitial", {"end-1", "", ""}}}));
}

TEST_F(MediationAdsTest, EachBannerIsRequestedOncePerProcess) {
  MediationAds::initBanner(MediationAds::_bannerAdUnitId, engine::ads::AdPosition::TopLeft);
  MediationAds::destroyBanner();
  // bannerInit survived the destroy, so neither "other" nor BottomRight may appear in the journal.
  MediationAds::initBanner("other", engine::ads::AdPosition::BottomRight);
  // The big banner ignores its argument and asks for its own unit at 300 x 250.
  MediationAds::initBigBanner(MediationAds::_bannerAdUnitId, engine::ads::AdPosition::TopLeft);
  MediationAds::initBigBanner("big-1", engine::ads::AdPosition::TopLeft);
  EXPECT_TRUE(MediationAds::bannerInit);
  EXPECT_TRUE(MediationAds::BigbannerInit);
  EXPECT_EQ(calls(), (Calls{{"requestBanner", {"banner-1", "TopLeft", "320x50"}},
                            {"destroyBanner", {"banner-1"}},
                            {"requestBanner", {"big-1", "TopLeft", "300x250"}}}));
}

TEST_F(MediationAdsTest, RewardedVideosAndTheRefusedUnit) {
  MediationAds::loadRewardedVideo(MediationAds::_VideoOnRewardId);
  MediationAds::showRewardVideo("");  // equals the empty refused unit: nothing
  MediationAds::ShowRewardedVideo("");
  MediationAds::reportApplicationOpen();
  // These two reach no SDK call, so the expected list ends with reportApplicationOpen.
  MediationAds::initializeRewardVideo("x");
  MediationAds::requestRewardVideo("x");
  EXPECT_EQ(calls(), (Calls{{"requestRewardedVideo", {"video-1", "", "", "", "99999", "99999", ""}},
                            {"showRewardedVideo", {"", ""}},
                            {"reportApplicationOpen", {""}}}));
}

struct PositionCase {
  const char* unit;
  const char* code;
  // True when the unit matches no branch and the fallback line must be logged.
  bool logged;
};

class AdPositionTest : public MediationAdsTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(AdPositionTest, MapsUnitsToLocationCodes) {
  std::vector<std::string> lines;
  // The listener holds a reference to lines and must be detached before lines goes out of scope.
  // EXPECT_EQ lets the test continue after a mismatch, so detach is still reached; an ASSERT here
  // would return before it.
  const int h = engine::Log::attach([&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_EQ(MediationAds::getAdPosition(GetParam().unit), GetParam().code);
  engine::Log::detach(h);
  if (GetParam().logged) {
    EXPECT_EQ(lines, std::vector<std::string>{std::string("Unknown location for Ad ID: ") + GetParam().unit});
  } else {
    EXPECT_TRUE(lines.empty());
  }
}

// "5" is the exit location's own code, which maps to itself. "banner-1" is a configured unit
// without an interstitial location, so it yields "0" and a log line.
INSTANTIATE_TEST_SUITE_P(Units, AdPositionTest,
                         ::testing::Values(PositionCase{"sel-1", "2", false},
                                           PositionCase{"end-1", "3", false},
                                           PositionCase{"exit-1", "5", false}, PositionCase{"5", "5", false},
                                           PositionCase{"", "1", false},
                                           PositionCase{"banner-1", "0", true}));

}  // namespace
