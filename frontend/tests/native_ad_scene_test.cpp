// The ad SDK start-up on the start scene's loading panel: configuring the SDK
// once, the preload after the initialised event, the configured wait before
// the main menu, the 31-second limit, the way out without network, the
// cross-promotion icon and the big banner during start-up, and each failing
// step being stepped over.
#include "frontend/native_ad_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "adsdk/ad_ids.h"
#include "engine/ads/mediation_manager.h"
#include "engine/core/object.h"
#include "engine/web/network.h"
#include "frontend_fixture.h"

namespace frontend {
namespace {

using adsdk::AdIDs;
using engine::SceneObject;
using test_support::bannerRequested;
using test_support::bannerShown;
using test_support::Call;
using test_support::Calls;
using test_support::interstitialRequested;
using test_support::kFrame;
using test_support::rewardedRequested;

const Call kHideBigBanner = bannerShown("big-1", false);

// The start scene: the loading panel (off) carrying the start-up behaviour
// (disabled), the cross-promotion icon, and the SDK's manager object, made
// unless one has been kept from an earlier load. The builder keeps it across
// loads unless told not to.
class StartScene : public test_support::FrontEnd {
 public:
  NativeAdScene* startup = nullptr;
  SceneObject* panel = nullptr;
  SceneObject* icon = nullptr;
  SceneObject* managerObject = nullptr;
  bool iconInitiallyOn = true;
  bool withIcon = true;
  bool builderKeepsManager = true;
  int guiLoads = 0;
  double guiLoadedAt = -1;

  StartScene() {
    e.registerScene("Start", [this](engine::Scene& s) { build(s); });
    e.registerScene("GUI", [this](engine::Scene&) {
      ++guiLoads;
      guiLoadedAt = now();
    });
    e.registerScene("GamePlay", [](engine::Scene&) {});
  }

  // What a configuration delivers for the start-up.
  static void configure(std::optional<std::string> wait = "3") {
    AdIDs::ShowBigBannerOnGameStart = "0";
    AdIDs::ShowMiniAdIconOnGameStart = "1";
    AdIDs::LoadingWaitTimeOnGameStart = std::move(wait);
  }

  void open() {
    ASSERT_TRUE(e.loadSceneNow("Start"));
    if (builderKeepsManager) e.keepAcrossLoads(*managerObject);
  }
  // What the start-up script does once a configuration has arrived.
  void switchOn() {
    panel->setActive(true);
    startup->setEnabled(true);
  }
  void openAndSwitchOn() {
    open();
    switchOn();
  }

  // Real time of the first journaled call equal to `call`; -1 without one.
  double timeOf(const Call& call) const {
    for (const auto& c : sdk->journal().calls())
      if (c.op == call.first && c.args == call.second) return c.realTime;
    return -1;
  }
  // Makes the SDK fail every call equal to `call`, as a faulty SDK would.
  void failOn(const Call& call) {
    sdk->addJournalListener([call](const engine::ads::AdCall& c) {
      if (c.op == call.first && c.args == call.second) throw std::runtime_error("injected failure");
    });
  }

 private:
  void build(engine::Scene& s) {
    panel = &s.create("Loading_Panel_NativeAd");
    panel->setActive(false);
    startup = &panel->addComponent<NativeAdScene>();
    startup->setEnabled(false);
    icon = nullptr;
    if (withIcon) {
      icon = &s.create("MiniAdIcon1");
      icon->setActive(iconInitiallyOn);
    }
    managerObject = e.persistentScene().findAny("MediationManager");
    if (!managerObject) {
      managerObject = &s.create("MediationManager");
      managerObject->addComponent<engine::ads::MediationManager>();
    }
    startup->MiniAdIcon1 = icon;
    startup->MediationManagerObj = managerObject;
  }
};

const Calls kConfiguration{
    {"isSdkInitialized", {}},
    {"initializeSdk", {"banner-1"}},
    {"loadBannerPluginsForAdUnits", {"banner-1", "big-1"}},
    {"loadInterstitialPluginsForAdUnits", {"end-1", "exit-1", "sel-1"}},
    {"loadRewardedVideoPluginsForAdUnits", {"video-1"}},
    {"addListener", {"sdkInitialized"}},
};
const Calls kPreload{bannerRequested("big-1", "300x250"), interstitialRequested("end-1"),
                     interstitialRequested("exit-1"), interstitialRequested("sel-1"),
                     rewardedRequested("video-1")};

TEST(NativeAdSceneTest, ConfiguresTheSdkPreloadsAndMovesOnAfterTheConfiguredWait) {
  StartScene s;
  StartScene::configure("3");
  s.openAndSwitchOn();

  s.frames(1);
  Calls first{kHideBigBanner};
  first.insert(first.end(), kConfiguration.begin(), kConfiguration.end());
  first.push_back(kHideBigBanner);  // the second GUI pass of the frame
  EXPECT_EQ(s.calls(), first);
  EXPECT_FALSE(NativeAdScene::isPluginsLoaded);
  EXPECT_TRUE(s.startup->adsAlreadyShown);
  EXPECT_EQ(s.managerObject->getComponent<engine::ads::MediationManager>()->adUnitId, "banner-1");
  EXPECT_TRUE(s.icon->activeSelf());

  s.clearCalls();
  s.frames(1);  // the initialised event arrives at the start of this frame
  EXPECT_EQ(s.calls(), (Calls{kPreload[0], kPreload[1], kPreload[2], kPreload[3], kPreload[4], kHideBigBanner,
                              kHideBigBanner}));
  const double initialisedAt = s.timeOf(kPreload[0]);

  s.clearCalls();
  ASSERT_TRUE(s.runUntil([&] { return s.guiLoads > 0; }, 10));
  EXPECT_NEAR(s.guiLoadedAt - initialisedAt, 3.0, 2 * kFrame);
  // The end of the wait: the big banner hidden, then the standard banner
  // requested; the passes of the meantime only hide the big banner.
  const Calls waited = s.calls();
  const Call banner = bannerRequested("banner-1", "320x50");
  ASSERT_EQ(s.count(banner), 1);
  const auto at = std::find(waited.begin(), waited.end(), banner);
  ASSERT_NE(at, waited.begin());
  EXPECT_EQ(*(at - 1), kHideBigBanner);
  EXPECT_EQ(s.count(kHideBigBanner), static_cast<int>(waited.size()) - 1);
}

TEST(NativeAdSceneTest, TheManagerObjectOutlivesTheStartSceneOnceTheSdkIsConfigured) {
  StartScene s;
  s.builderKeepsManager = false;
  StartScene::configure("1");
  s.openAndSwitchOn();
  ASSERT_TRUE(s.runUntil([&] { return s.guiLoads > 0; }, 3));
  const SceneObject* kept = s.e.find("MediationManager");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->getComponent<engine::ads::MediationManager>()->adUnitId, "banner-1");
}

TEST(NativeAdSceneTest, UnparsableOrMissingWaitTimeWaitsSixSeconds) {
  for (const std::optional<std::string>& wait :
       {std::optional<std::string>{"abc"}, std::optional<std::string>{}}) {
    SCOPED_TRACE(wait.value_or("<absent>"));
    StartScene s;
    StartScene::configure(wait);
    s.openAndSwitchOn();
    ASSERT_TRUE(s.runUntil([&] { return s.guiLoads > 0; }, 10));
    EXPECT_NEAR(s.guiLoadedAt - s.timeOf(kPreload[0]), 6.0, 2 * kFrame);
  }
}

TEST(NativeAdSceneTest, WaitTimeText) {
  struct Case {
    std::optional<std::string> text;
    double seconds;
  };
  const Case cases[] = {
      {"3", 3},    {"2.5", 2.5}, {" 4 ", 4}, {"+1.5", 1.5}, {"1e1", 10},
      {".5", 0.5}, {"abc", 6},   {"", 6},    {"3s", 6},     {"3,5", 6},
      {"+-2", 6},  {"nan", 6},   {"inf", 6}, {"0x10", 6},   {std::nullopt, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("<absent>"));
    EXPECT_DOUBLE_EQ(NativeAdScene::waitSeconds(c.text), c.seconds);
  }
}

TEST(NativeAdSceneTest, WithoutAUsableConfigurationTheSdkIsNotConfiguredAndThe31SecondLimitApplies) {
  struct Case {
    const char* name;
    std::optional<std::string> bigBannerFlag;
    std::string selectionUnit;
  };
  const Case cases[] = {
      {"flag absent", std::nullopt, "sel-1"},
      {"selection unit empty", "0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartScene s;
    StartScene::configure();
    AdIDs::ShowBigBannerOnGameStart = c.bigBannerFlag;
    AdIDs::_interstitialOnSelectionId = c.selectionUnit;
    s.openAndSwitchOn();
    s.run(30.9);
    EXPECT_EQ(s.guiLoads, 0);
    EXPECT_EQ(s.count({"initializeSdk", {"banner-1"}}), 0);
    EXPECT_TRUE(NativeAdScene::isPluginsLoaded);
    EXPECT_FALSE(s.startup->adsAlreadyShown);
    s.run(0.3);
    EXPECT_EQ(s.guiLoads, 1);
  }
}

TEST(NativeAdSceneTest, The31SecondLimitCountsFromThePanelSwitchedOn) {
  StartScene s;  // no configuration: nothing but the limit moves on
  s.open();
  s.run(10);  // the start-up script still waits for its configuration
  s.switchOn();
  s.run(30.9);
  EXPECT_EQ(s.guiLoads, 0);
  EXPECT_GT(s.startup->time, 30.8f);
  s.run(0.3);
  EXPECT_EQ(s.guiLoads, 1);
  EXPECT_NEAR(s.guiLoadedAt, 10 + 31, 3 * kFrame);
}

TEST(NativeAdSceneTest, The31SecondLimitEndsALongerWait) {
  StartScene s;
  StartScene::configure("40");
  s.openAndSwitchOn();
  ASSERT_TRUE(s.runUntil([&] { return s.guiLoads > 0; }, 45));
  EXPECT_NEAR(s.guiLoadedAt, 31, 3 * kFrame);
  EXPECT_EQ(s.count(bannerRequested("banner-1", "320x50")), 0) << "the wait was stopped before its end";
}

TEST(NativeAdSceneTest, The31SecondLimitStopsAWaitEndingInTheSameFrame) {
  // Where the limit falls, from a run whose wait is longer; runs repeat exactly.
  double startedAt = 0, limitAt = 0;
  {
    StartScene s;
    StartScene::configure("40");
    s.openAndSwitchOn();
    ASSERT_TRUE(s.runUntil([&] { return s.guiLoads > 0; }, 45));
    startedAt = s.timeOf(kPreload[0]);
    limitAt = s.guiLoadedAt;
  }
  // A wait that ends after the frame before the limit and by the limit's frame:
  // the limit, earlier in the frame than the wait, stops it.
  StartScene s;
  StartScene::configure(std::to_string(limitAt - startedAt - kFrame / 2));
  s.openAndSwitchOn();
  ASSERT_TRUE(s.runUntil([&] { return s.guiLoads > 0; }, 45));
  EXPECT_DOUBLE_EQ(s.guiLoadedAt, limitAt);
  EXPECT_EQ(s.count(bannerRequested("banner-1", "320x50")), 0);
}

TEST(NativeAdSceneTest, WithoutNetworkTheNextPassAsksForTheMenuAndGoesOn) {
  StartScene s;
  StartScene::configure();
  s.openAndSwitchOn();
  engine::Network::setOverride(false);
  s.frames(1);
  EXPECT_EQ(s.guiLoads, 1);
  EXPECT_EQ(s.count({"initializeSdk", {"banner-1"}}), 1) << "the pass went on after asking";
}

TEST(NativeAdSceneTest, AnInitialisedEventAfterTheStartSceneHasGonePreloadsWithoutLeavingAgain) {
  StartScene s;
  StartScene::configure();
  s.openAndSwitchOn();
  engine::Network::setOverride(false);
  s.frames(1);  // configured, and the menu loaded at the end of this frame
  ASSERT_EQ(s.guiLoads, 1);
  s.clearCalls();
  s.frames(1);  // the event finds no start-up behaviour
  EXPECT_EQ(s.calls(), (Calls{kPreload[0], kPreload[1], kPreload[2], kPreload[3], kPreload[4], kHideBigBanner,
                              bannerRequested("banner-1", "320x50")}));
  s.run(10);
  EXPECT_EQ(s.guiLoads, 1);
  EXPECT_EQ(s.e.scene().name(), "GUI");
}

TEST(NativeAdSceneTest, BigBannerDuringStartUp) {
  for (const char* flag : {"1", "0", "yes"}) {
    SCOPED_TRACE(flag);
    StartScene s;
    StartScene::configure("3");
    AdIDs::ShowBigBannerOnGameStart = flag;
    const bool shown = std::string(flag) == "1";
    s.openAndSwitchOn();
    s.run(1.5);  // loaded, half-way through the wait
    EXPECT_EQ(s.sdk->bannerState("big-1"),
              shown ? engine::ads::BannerState::Shown : engine::ads::BannerState::Hidden);
    // Hidden on both passes of every frame so far, or never before the end of the wait.
    EXPECT_EQ(s.count(kHideBigBanner), shown ? 0 : 2 * 90);
    ASSERT_TRUE(s.runUntil([&] { return s.guiLoads > 0; }, 5));
    EXPECT_EQ(s.sdk->bannerState("big-1"), engine::ads::BannerState::Hidden);
    EXPECT_EQ(s.count(bannerRequested("banner-1", "320x50")), 1);
  }
}

TEST(NativeAdSceneTest, MiniAdIconFollowsItsFlag) {
  struct Case {
    std::optional<std::string> flag;
    bool initiallyOn;
    bool on;
  };
  const Case cases[] = {
      {"1", false, true},         {"0", true, false},           {"", true, false},
      {std::nullopt, true, true}, {std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag.value_or("<absent>") + (c.initiallyOn ? " from on" : " from off"));
    StartScene s;
    s.iconInitiallyOn = c.initiallyOn;
    AdIDs::ShowMiniAdIconOnGameStart = c.flag;
    s.openAndSwitchOn();
    s.frames(2);
    EXPECT_EQ(s.icon->activeSelf(), c.on);
  }
  StartScene s;  // no icon in the scene: nothing to switch, nothing fails
  s.withIcon = false;
  AdIDs::ShowMiniAdIconOnGameStart = "1";
  s.openAndSwitchOn();
  s.frames(2);
  EXPECT_EQ(s.startup->MiniAdIcon1, nullptr);
}

TEST(NativeAdSceneTest, LoadingTheStartSceneAgainDoesNotConfigureTheSdkAgain) {
  StartScene s;
  StartScene::configure("1");
  s.openAndSwitchOn();
  ASSERT_TRUE(s.runUntil([&] { return s.guiLoads > 0; }, 3));

  s.open();
  s.switchOn();
  s.run(2);
  EXPECT_TRUE(s.startup->adsAlreadyShown);
  EXPECT_EQ(s.count({"initializeSdk", {"banner-1"}}), 1);
  EXPECT_EQ(s.count({"addListener", {"sdkInitialized"}}), 1);
  EXPECT_EQ(s.guiLoads, 1) << "no second initialised event, so no wait";
  s.run(29.5);
  EXPECT_EQ(s.guiLoads, 2) << "the 31-second limit";
}

TEST(NativeAdSceneTest, NoManagerObjectLeavesTheSdkUninitialisedAndTheLimitApplies) {
  StartScene s;
  StartScene::configure();
  s.open();
  s.startup->MediationManagerObj = nullptr;
  s.switchOn();
  s.frames(2);
  EXPECT_EQ(s.count({"initializeSdk", {"banner-1"}}), 0);
  EXPECT_EQ(s.count({"loadBannerPluginsForAdUnits", {"banner-1", "big-1"}}), 1);
  s.run(31.5);
  EXPECT_EQ(s.guiLoads, 1);
}

// A failing SDK call is stepped over: the calls after it are still made, and
// the start scene is still left, after the wait or by the limit.
TEST(NativeAdSceneTest, EachFailingStepIsSteppedOver) {
  struct Case {
    const char* name;
    Call failing;
    const char* bigBannerFlag;
    std::vector<Call> stillMade;
    double leavesBy;  // s after the panel was switched on
  };
  const Case cases[] = {
      {"big banner request: falls back to the standard banner",
       kPreload[0],
       "0",
       {bannerRequested("banner-1", "320x50"), kPreload[1], kPreload[2], kPreload[3], kPreload[4]},
       3.2},
      {"play-end preload", kPreload[1], "0", {kPreload[2], kPreload[3], kPreload[4]}, 3.2},
      {"exit preload", kPreload[2], "0", {kPreload[3], kPreload[4]}, 3.2},
      {"selection preload", kPreload[3], "0", {kPreload[4]}, 3.2},
      {"rewarded preload", kPreload[4], "0", {bannerRequested("banner-1", "320x50")}, 3.2},
      {"hide during start-up", kHideBigBanner, "0", {{"initializeSdk", {"banner-1"}}, kPreload[4]}, 3.2},
      {"hide at the end of the wait", kHideBigBanner, "1", {bannerRequested("banner-1", "320x50")}, 3.2},
      {"standard banner at the end of the wait", bannerRequested("banner-1", "320x50"), "0", {}, 3.2},
      {"is-initialised question",
       kConfiguration[0],
       "0",
       {kConfiguration[2], kConfiguration[3], kConfiguration[4], kConfiguration[5]},
       31.2},
      {"initialisation",
       {"initializeSdk", {"banner-1"}},
       "0",
       {kConfiguration[2], kConfiguration[3], kConfiguration[4], kConfiguration[5]},
       31.2},
      {"banner plugins", kConfiguration[2], "0", {kConfiguration[3], kConfiguration[4], kPreload[4]}, 3.2},
      {"interstitial plugins", kConfiguration[3], "0", {kConfiguration[4], kPreload[4]}, 3.2},
      {"rewarded plugins", kConfiguration[4], "0", {kConfiguration[5], kPreload[4]}, 3.2},
      {"subscription", kConfiguration[5], "0", {}, 31.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartScene s;
    StartScene::configure("3");
    AdIDs::ShowBigBannerOnGameStart = c.bigBannerFlag;
    s.failOn(c.failing);
    s.openAndSwitchOn();
    ASSERT_TRUE(s.runUntil([&] { return s.guiLoads > 0; }, 35));
    EXPECT_LT(s.guiLoadedAt, c.leavesBy);
    EXPECT_GT(s.guiLoadedAt, c.leavesBy - 1);
    EXPECT_GE(s.count(c.failing), 1);
    for (const Call& made : c.stillMade) EXPECT_GE(s.count(made), 1) << made.first << " " << made.second[0];
  }
}

TEST(NativeAdSceneTest, AFailingFallbackBannerEndsTheHandlerAndTheLimitMovesOn) {
  StartScene s;
  StartScene::configure("3");
  s.failOn(kPreload[0]);
  s.failOn(bannerRequested("banner-1", "320x50"));
  s.openAndSwitchOn();
  s.frames(2);
  EXPECT_EQ(s.count(bannerRequested("banner-1", "320x50")), 1);
  EXPECT_EQ(s.count(kPreload[1]), 0) << "the handler ended at the fallback";
  bool logged = false;
  for (const std::string& l : s.log.lines)
    logged |= l.starts_with("NativeAdScene: the SDK initialised handler ended");
  EXPECT_TRUE(logged);
  ASSERT_TRUE(s.runUntil([&] { return s.guiLoads > 0; }, 35));
  EXPECT_NEAR(s.guiLoadedAt, 31, 3 * kFrame);
}

}  // namespace
}  // namespace frontend
