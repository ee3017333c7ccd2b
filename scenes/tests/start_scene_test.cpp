// The start scene as built for the game, followed by a small scene that notes
// when it is loaded: each way out of the start-up screen, the new-version
// dialog's buttons, and the SDK manager kept across loads. The configuration
// is handed to the holders directly (the fetch has its own tests); the
// cross-promotion icon takes its package text from it as in a run.
#include "scenes/start_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "adsdk/ad_ids.h"
#include "adsdk/game_start_script.h"
#include "adsdk/mini_ad_icon_scripts.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/show_loading_panel.h"
#include "adsdk/tests/ad_state_test_support.h"
#include "engine/ads/mediation_manager.h"
#include "engine/ads/mediation_sdk.h"
#include "engine/analytics/analytics.h"
#include "engine/base/files.h"
#include "engine/base/publisher_settings.h"
#include "engine/base/tests/test_support.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/web/network.h"
#include "engine/web/url_opener.h"
#include "engine/window/engine_systems.h"
#include "frontend/native_ad_scene.h"
#include "placements/mediation_ads.h"

namespace scenes {
namespace {

using adsdk::AdIDs;

// Waits are checked to within three of these frames, 0.05 s, since events are only seen at frame
// ends.
constexpr double kFrame = 1.0 / 60;
// The last part of the path is the package name that the store link below must carry.
constexpr const char* kPackage = "http://127.0.0.1:9/moreadicons/com.example.newgame";
constexpr const char* kStoreLink = "market://details?id=com.example.newgame";

// Fixture for a run through the start scene. The configuration lives in statics, so a test calls
// configure() before or after launch() depending on when it should arrive, then runs frames until
// the "Next" scene notes its load time.
class StartSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These statics outlive a test, so they are put back first, before the values below are set.
    // Otherwise a configuration or an initialised flag from an earlier test would change which way
    // the start-up goes.
    adsdk::test::resetAdState();
    adsdk::GameStartScript::xmlURL.clear();
    adsdk::GameStartScript::networkobj.reset();
    adsdk::PelmoraAds::HaltEverything = false;
    adsdk::PelmoraAds::isDataRead = false;
    adsdk::PelmoraAds::pelmoraAdsSdk_initialized = false;
    adsdk::ShowLoadingPanel::adsAlreadyShown = false;
    adsdk::MiniADdIcon2_script::statics = {};
    frontend::NativeAdScene::isPluginsLoaded = true;
    placements::MediationAds::bannerInit = false;
    placements::MediationAds::BigbannerInit = false;
    // The facade copies its units once a process: every test sets the same ones.
    AdIDs::_bannerAdUnitId = "banner-1";
    AdIDs::_BigBannerAdUnitId = "big-1";
    AdIDs::_interstitialOnSelectionId = "sel-1";
    AdIDs::_interstitialOnGpEndId = "end-1";
    AdIDs::_interstitialOnExit = "exit-1";
    AdIDs::_VideoOnRewardId = "video-1";
    AdIDs::_NativeAdID = "native-1";

    // No start-up document: the configuration comes from the test.
    std::filesystem::create_directories(tmp / "assets");
    engine::Files::setAssetFolder(tmp / "assets");
    engine::Files::setDataFolder(tmp / "data");
    engine::PublisherSettings::clear();
    // The offline test expects this identifier to be stored under the "BundleIdentifier"
    // preference.
    engine::PublisherSettings::set(adsdk::kBundleIdentifierSetting, "com.example.start");
    ASSERT_TRUE(engine::PreferenceStore::open((tmp / "prefs.sqlite").string()));
    // Makes the network count as present whatever the machine has. The offline tests override it
    // again before launching.
    engine::Network::setOverride(true);
    engine::Analytics::reset();
    engine::Analytics::setOutputPath(tmp / "analytics.jsonl");
    // Links are recorded instead of opened. The handler holds `this`, so TearDown has to replace
    // it before the fixture is destroyed.
    engine::UrlOpener::setHandler([this](const std::string& url) { opened.push_back(url); });
    engine::installSystems(e);
    // Looked up after installSystems, since journalHas() reads its call journal through this
    // pointer.
    sdk = e.system<engine::ads::MediationSdk>();

    e.registerScene(kStartScene, buildStartScene);
    // The builder runs when the scene is loaded, which makes it the place to note the moment. A
    // value in nextLoadedAt also ends runUntilLeft().
    e.registerScene("Next", [this](engine::Scene&) { nextLoadedAt = engine::Time::time(); });
  }
  void TearDown() override {
    engine::UrlOpener::setHandler({});
    engine::Analytics::reset();
    engine::Network::setOverride(std::nullopt);
    engine::PreferenceStore::close();
    engine::Files::setAssetFolder({});
    engine::Files::setDataFolder({});
    engine::PublisherSettings::clear();
    adsdk::test::resetAdState();
  }

  // What the applied configuration gives the start-up screen; the icon of the
  // second promoted game then takes its package text.
  static void configure(const char* showNewVersionDialog, std::optional<std::string> wait,
                        std::optional<std::string> showBigBanner = "0") {
    // The settings are text. ConfiguredWait checks that this one arrives in the preferences as the
    // integer 1.
    AdIDs::EnableDelayForbuttonsOnDialogs = "1";
    AdIDs::EnableDelayForLevelSelectionLoadingPanel = "0";
    AdIDs::ShowNewVersionDialog = showNewVersionDialog;
    AdIDs::ShowMiniAdIconOnGameStart = "1";
    // With nullopt the flag is missing, not "0": the SDK is then never initialised, which the 31
    // second test relies on.
    AdIDs::ShowBigBannerOnGameStart = std::move(showBigBanner);
    AdIDs::LoadingWaitTimeOnGameStart = std::move(wait);
    AdIDs::FlurryID = "flurry-key";
    // Only the second entry is a link; NewVersionDialog expects the store page of its package to
    // open.
    adsdk::PelmoraAds::arrpackages = {"a", kPackage, "c", "d", "e"};
  }

  void launch() { ASSERT_TRUE(e.loadSceneNow(kStartScene)); }
  engine::SceneObject& object(const char* name) { return *e.scene().findAny(name); }
  // The panel counts as running only when it is active and its component enabled. A scene without
  // the panel, such as "Next", gives false rather than a null access.
  bool panelRunning() {
    engine::SceneObject* panel = e.scene().findAny("Loading_Panel_NativeAd");
    return panel && panel->activeSelf() && panel->getComponent<frontend::NativeAdScene>()->enabled();
  }
  // Frames until the next scene is loaded or `limit` seconds of game time have
  // passed, noting when the loading panel started running.
  void runUntilLeft(double limit) {
    // The limit is a point on the game clock, not a duration from this call. Calls with 5 and then
    // 50 continue one run and stop at 50 at the latest.
    while (!nextLoadedAt && engine::Time::time() < limit) {
      e.frame(kFrame);
      // Keeps the first sighting only, and skips the frame that loads the next scene because the
      // start scene is gone by then.
      if (!panelOnAt && !nextLoadedAt && panelRunning()) panelOnAt = engine::Time::time();
    }
  }
  // Looks only for the operation's name, so neither the order nor the number of calls matters.
  bool journalHas(const std::string& op) const {
    const auto& calls = sdk->journal().calls();
    return std::any_of(calls.begin(), calls.end(), [&](const engine::ads::AdCall& c) { return c.op == op; });
  }

  engine::test::TempFolder tmp;
  engine::test::LogCapture log;
  // Declared after the folder and the log, so it is destroyed before them.
  engine::Engine e;
  engine::ads::MediationSdk* sdk = nullptr;
  std::vector<std::string> opened;
  std::optional<double> nextLoadedAt;
  std::optional<double> panelOnAt;
};

TEST_F(StartSceneTest, WithoutNetworkTheNextSceneComesAtOnce) {
  engine::Network::setOverride(false);
  launch();
  // A single frame has to be enough: no start-up wait may apply when there is no network.
  e.frame(kFrame);
  EXPECT_EQ(e.scene().name(), "Next");
  EXPECT_EQ(engine::PreferenceStore::getString("BundleIdentifier"), "com.example.start");
}

// Text that is no number and a missing value both fall back to 6 seconds; "3" is taken as it
// stands.
struct WaitCase {
  const char* name;
  std::optional<std::string> configured;
  double seconds;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class ConfiguredWait : public StartSceneTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(ConfiguredWait, LeavesThatLongAfterTheSdkIsUp) {
  // Set before the launch, so the scene finds its configuration at once and the time measured is
  // the configured wait alone.
  configure("0", GetParam().configured);
  launch();
  runUntilLeft(30);
  ASSERT_TRUE(panelOnAt.has_value()) << "the loading panel never ran";
  ASSERT_TRUE(nextLoadedAt.has_value());
  // The SDK reports itself initialised a frame after it is asked; the wait follows.
  EXPECT_NEAR(*nextLoadedAt - *panelOnAt, GetParam().seconds, 3 * kFrame);
  EXPECT_TRUE(journalHas("initializeSdk"));
  EXPECT_EQ(engine::PreferenceStore::getInt("EnableDelayForbuttonsOnDialogs"), 1);
  EXPECT_TRUE(engine::Analytics::started());
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfiguredWait,
                         ::testing::Values(WaitCase{"Three", "3", 3}, WaitCase{"NotANumber", "soon", 6},
                                           WaitCase{"Absent", std::nullopt, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartSceneTest, ThirtyOneSecondsCountFromTheLoadingPanel) {
  launch();
  // The scene waits five seconds for a configuration; the assertion after it makes sure that it
  // has not been left already.
  runUntilLeft(5);
  ASSERT_FALSE(nextLoadedAt);
  // A configuration without the big-banner flag: the SDK start-up never
  // configures the SDK, so only its limit can end the wait.
  configure("0", "3", std::nullopt);
  runUntilLeft(50);
  ASSERT_TRUE(panelOnAt.has_value());
  ASSERT_TRUE(nextLoadedAt.has_value());
  EXPECT_GT(*panelOnAt, 5.0);
  // The panel starts just after 5 s, so the next scene is due at about 36 s. A limit counted from
  // the launch would give a gap near 26 instead, and the 41 second limit without configuration a
  // gap near 36.
  EXPECT_NEAR(*nextLoadedAt - *panelOnAt, 31, 3 * kFrame);
  EXPECT_FALSE(journalHas("initializeSdk"));
}

TEST_F(StartSceneTest, WithoutConfigurationTheSceneIsLeftAfterFortyOneSeconds) {
  launch();
  runUntilLeft(50);
  ASSERT_TRUE(nextLoadedAt.has_value());
  EXPECT_GT(*nextLoadedAt, 41.0);
  EXPECT_LT(*nextLoadedAt, 41.0 + 3 * kFrame);
  // The panel needs a configuration, so it must not appear on this way out.
  EXPECT_FALSE(panelOnAt.has_value());
}

// The store opens for the open button, and for the cancel button only when the forced flag is "1".
struct ButtonCase {
  const char* name;
  const char* button;
  const char* forced;  // ForceDownloadNewGameOnCancelButtonClick
  bool storeOpened;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class NewVersionDialog : public StartSceneTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(NewVersionDialog, AnswerStartsTheLoadingPanel) {
  const ButtonCase& c = GetParam();
  configure("1", "1");
  AdIDs::ForceDownloadNewGameOnCancelButtonClick = c.forced;
  launch();
  // Ten frames, about 0.17 s, give the dialog time to come up.
  for (int i = 0; i < 10; ++i) e.frame(kFrame);
  ASSERT_TRUE(object("DownloadNewGameDialog").activeSelf());
  ASSERT_FALSE(panelRunning()) << "the loading panel waits for the answer";
  // No frame runs between the click and the checks after it, so the click itself must hide the
  // dialog, start the panel and open the link.
  ASSERT_TRUE(object(c.button).getComponent<engine::Button>()->click());
  EXPECT_FALSE(object("DownloadNewGameDialog").activeSelf());
  EXPECT_TRUE(panelRunning());
  EXPECT_EQ(opened, c.storeOpened ? std::vector<std::string>{kStoreLink} : std::vector<std::string>{});
  const double answeredAt = engine::Time::time();
  runUntilLeft(20);
  ASSERT_TRUE(nextLoadedAt.has_value());
  // The configured wait of 1 second counts from the answer, not from the launch, so time spent on
  // the dialog does not shorten it.
  EXPECT_NEAR(*nextLoadedAt - answeredAt, 1, 3 * kFrame);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewVersionDialog,
                         ::testing::Values(ButtonCase{"Open", "OpenButton", "0", true},
                                           ButtonCase{"CancelForced", "CancelButton", "1", true},
                                           ButtonCase{"Cancel", "CancelButton", "0", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartSceneTest, ManagerIsMadeOnceAndOutlivesTheScene) {
  // Offline the start scene is left after one frame, which makes it quick to load twice.
  engine::Network::setOverride(false);
  launch();
  e.frame(kFrame);
  ASSERT_EQ(e.scene().name(), "Next");
  launch();
  e.frame(kFrame);
  // Both scenes are searched, so a second manager made by the second launch is counted wherever it
  // lives.
  int managers = 0;
  for (const auto& o : e.persistentScene().objects())
    if (o->getComponent<engine::ads::MediationManager>()) ++managers;
  for (const auto& o : e.scene().objects())
    if (o->getComponent<engine::ads::MediationManager>()) ++managers;
  EXPECT_EQ(managers, 1);
}

}  // namespace
}  // namespace scenes
