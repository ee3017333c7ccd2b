// The loading-panel behaviour on a small start scene: the wait for the
// configuration, the configuration step with its flags, dialog or panel,
// spinner and analytics; values a configuration did not supply; the two
// dialog buttons; the exits without network and after 41 s. The ad SDK
// start-up is a stand-in here, wired as the scene assembly wires the real one.
#include "adsdk/show_loading_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "adsdk/ad_ids.h"
#include "adsdk/mini_ad_icon_scripts.h"
#include "adsdk/tests/ad_state_test_support.h"
#include "engine/analytics/analytics.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/web/network.h"
#include "engine/web/url_opener.h"

namespace adsdk {
namespace {

using engine::PreferenceStore;

// Stands in for the front end's ad SDK start-up on the loading panel.
class NativeAdScene : public engine::Behaviour {
  // Has no logic of its own; the tests look only at whether it is enabled.
  BY_BEHAVIOUR(NativeAdScene)
};

constexpr const char* kStoreLink = "market://details?id=com.example.newgame";

class ShowLoadingPanelTest : public test::AdStateTest {
 protected:
  void SetUp() override {
    test::AdStateTest::SetUp();
    ShowLoadingPanel::adsAlreadyShown = false;
    MiniADdIcon2_script::miniicon_url.clear();
    engine::Network::setOverride(true);
    engine::Analytics::reset();
    engine::Analytics::setOutputPath(tmp / "analytics.jsonl");
    engine::Analytics::addListener(
        [this](const engine::Analytics::Event& ev) { events.push_back(ev.event); });
    engine::UrlOpener::setHandler([this](const std::string& url) { opened.push_back(url); });
    e.registerScene("Start", [](engine::Scene& s) {
      auto& dialog = s.create("DownloadNewGameDialog");
      dialog.setActive(false);
      auto& panel = s.create("Loading_Panel_NativeAd");
      auto& startUp = panel.addComponent<NativeAdScene>();
      startUp.setEnabled(false);
      panel.setActive(false);
      auto& spinner = s.create("Spinner");
      auto& show = s.create("ShowLoadingPanel").addComponent<ShowLoadingPanel>();
      show.DownloadNewGameDialog = &dialog;
      show.Loading_Panel_NativeAd = &panel;
      show.Spinner = &spinner;
      show.AdSdkStartUp = &startUp;
    });
    e.registerScene("Next", [](engine::Scene&) {});
  }
  void TearDown() override {
    engine::UrlOpener::setHandler({});
    engine::Analytics::reset();
    ShowLoadingPanel::adsAlreadyShown = false;
    MiniADdIcon2_script::miniicon_url.clear();
    test::AdStateTest::TearDown();
  }

  // ASSERT_TRUE needs a void function, and a failure returns from this helper only, not from the
  // calling test. No frame runs here, so tests can still change settings before the first one.
  void launch() { ASSERT_TRUE(e.loadSceneNow("Start")); }
  void frames(int n, double frameTime = 1.0 / 60) {
    for (int i = 0; i < n; ++i) e.frame(frameTime);
  }
  // A configuration whose values the icons and this behaviour read.
  static void configure(const char* showNewVersionDialog) {
    // The icon's store link is left out on purpose, so that each test decides when the wait ends.
    // A null argument keeps ShowNewVersionDialog as it was.
    AdIDs::EnableDelayForbuttonsOnDialogs = "1";
    AdIDs::EnableDelayForLevelSelectionLoadingPanel = "0";
    if (showNewVersionDialog) AdIDs::ShowNewVersionDialog = showNewVersionDialog;
    AdIDs::FlurryID = "flurry-key";
  }

  // The result is dereferenced unchecked, so ask only for names in the current scene; inactive
  // objects are found too, which the checks on the closed dialog rely on.
  engine::SceneObject& object(const char* name) { return *e.scene().findAny(name); }
  bool panelRunning() {
    return object("Loading_Panel_NativeAd").activeSelf() &&
           object("Loading_Panel_NativeAd").getComponent<NativeAdScene>()->enabled();
  }
  // Valid only while Start is loaded, since Next holds no such behaviour.
  ShowLoadingPanel& show() { return *e.findBehaviour<ShowLoadingPanel>(); }

  engine::Engine e;
  std::vector<std::string> events;
  std::vector<std::string> opened;
};

// Everything except the link is configured, so the link alone holds the step back. Thirty frames
// change nothing, then a single frame with the link completes the step.
TEST_F(ShowLoadingPanelTest, WaitsUntilTheIconHasItsStoreLink) {
  configure("0");
  launch();
  frames(30);
  EXPECT_FALSE(ShowLoadingPanel::adsAlreadyShown);
  EXPECT_TRUE(object("Spinner").activeSelf());
  EXPECT_FALSE(panelRunning());
  // An absent key shows that no flag is copied ahead of the link.
  EXPECT_FALSE(PreferenceStore::hasKey("EnableDelayForbuttonsOnDialogs"));

  MiniADdIcon2_script::miniicon_url = kStoreLink;
  frames(1);
  EXPECT_TRUE(ShowLoadingPanel::adsAlreadyShown);
  EXPECT_FALSE(object("Spinner").activeSelf());
  EXPECT_TRUE(panelRunning());
  EXPECT_EQ(e.scene().name(), "Start");
}

// Three configured texts, then the expected outcome: the two stored integers, and whether the
// dialog (true) or the panel (false) appears.
struct StepCase {
  const char* name;
  const char* showNewVersionDialog;
  const char* buttonsFlag;
  const char* levelFlag;
  int buttonsPref, levelPref;
  bool dialog;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class ConfigurationStep : public ShowLoadingPanelTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ConfigurationStep, CopiesFlagsAndShowsDialogOrPanel) {
  const StepCase& c = GetParam();
  configure(c.showNewVersionDialog);
  AdIDs::EnableDelayForbuttonsOnDialogs = c.buttonsFlag;
  AdIDs::EnableDelayForLevelSelectionLoadingPanel = c.levelFlag;
  // 7 is neither of the possible results 0 and 1, so a write that did not happen would show.
  PreferenceStore::setInt("EnableDelayForbuttonsOnDialogs", 7);  // the previous run's values are replaced
  PreferenceStore::setInt("EnableDelayForLevelSelectionLoadingPanel", 7);
  MiniADdIcon2_script::miniicon_url = kStoreLink;
  launch();
  frames(3);
  EXPECT_EQ(PreferenceStore::getInt("EnableDelayForbuttonsOnDialogs"), c.buttonsPref);
  EXPECT_EQ(PreferenceStore::getInt("EnableDelayForLevelSelectionLoadingPanel"), c.levelPref);
  EXPECT_EQ(object("DownloadNewGameDialog").activeSelf(), c.dialog);
  EXPECT_EQ(panelRunning(), !c.dialog);
  EXPECT_FALSE(object("Spinner").activeSelf());
  // Three frames have run, yet exactly one event is expected, so the step does not repeat.
  EXPECT_EQ(events, std::vector<std::string>{"Game started"});
  EXPECT_TRUE(engine::Analytics::started());
  EXPECT_TRUE(opened.empty());
}

// Only the exact text 1 switches a flag on. In the last case a leading space, a word and a leading
// zero all count as off, giving 0, 0 and the panel.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigurationStep,
                         ::testing::Values(StepCase{"PanelWithFlagsOn", "0", "1", "1", 1, 1, false},
                                           StepCase{"DialogWithFlagsOff", "1", "0", "", 0, 0, true},
                                           StepCase{"OnlyTheExactTextOne", " 1", "true", "01", 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The event carries a fingerprint of the configured key, not the key's text.
TEST_F(ShowLoadingPanelTest, AnalyticsKeyIsTheConfiguredOne) {
  configure("0");
  MiniADdIcon2_script::miniicon_url = kStoreLink;
  std::vector<std::string> keys;
  engine::Analytics::addListener([&](const engine::Analytics::Event& ev) { keys.push_back(ev.key); });
  launch();
  frames(1);
  EXPECT_EQ(keys, std::vector<std::string>{engine::Analytics::fingerprint("flurry-key")});
}

// The parameter counts how far the step gets: 0 stops it before the flags are stored, 1 after them
// but before dialog or panel, 2 after the panel but before analytics.
class MissingConfiguredValue : public ShowLoadingPanelTest, public ::testing::WithParamInterface<int> {};

TEST_P(MissingConfiguredValue, EndsTheStepSilentlyForGood) {
  configure("0");
  const int missing = GetParam();
  if (missing == 0) AdIDs::EnableDelayForbuttonsOnDialogs.reset();
  if (missing == 1) AdIDs::ShowNewVersionDialog.reset();
  if (missing == 2) AdIDs::FlurryID.reset();
  MiniADdIcon2_script::miniicon_url = kStoreLink;
  launch();
  frames(2);
  log.lines.clear();
  // Supplying the value later changes nothing: the step has had its one go.
  configure("0");
  frames(10);
  // Set even when the very first value was missing, which is why the completed configuration is
  // not picked up in the ten later frames.
  EXPECT_TRUE(ShowLoadingPanel::adsAlreadyShown);
  // Both flags are stored together or not at all: with the buttons flag missing (0) neither key
  // exists, with 1 or 2 both do.
  EXPECT_EQ(PreferenceStore::hasKey("EnableDelayForbuttonsOnDialogs"), missing > 0);
  EXPECT_EQ(PreferenceStore::hasKey("EnableDelayForLevelSelectionLoadingPanel"), missing > 0);
  EXPECT_EQ(panelRunning(), missing > 1);
  // The spinner goes away only once the dialog-or-panel choice is made, so it stays for 0 and 1
  // and is gone for 2.
  EXPECT_EQ(object("Spinner").activeSelf(), missing < 2);
  EXPECT_FALSE(object("DownloadNewGameDialog").activeSelf());
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(engine::Analytics::started());
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(e.scene().name(), "Start");
}

// Indexed directly by the parameter, so a value added to the suite needs a name here as well.
std::string missingValueName(const ::testing::TestParamInfo<int>& info) {
  static const char* const names[] = {"ButtonsFlag", "NewVersionFlag", "AnalyticsKey"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Values, MissingConfiguredValue, ::testing::Values(0, 1, 2), missingValueName);

TEST_F(ShowLoadingPanelTest, ReturningToTheStartSceneDoesNotShowAnythingAgain) {
  configure("1");
  MiniADdIcon2_script::miniicon_url = kStoreLink;
  launch();
  frames(2);
  ASSERT_TRUE(object("DownloadNewGameDialog").activeSelf());
  // The second load brings back a closed dialog and a visible spinner, while the static flag
  // survives and keeps the step from running, so the event count stays at one.
  launch();
  frames(5);
  EXPECT_FALSE(object("DownloadNewGameDialog").activeSelf());
  EXPECT_FALSE(panelRunning());
  EXPECT_TRUE(object("Spinner").activeSelf());
  EXPECT_EQ(events.size(), 1u);
}

// Neither configuration nor link is set, so this exit does not depend on them.
TEST_F(ShowLoadingPanelTest, NoNetworkLeavesAtOnce) {
  engine::Network::setOverride(false);
  launch();
  frames(1);
  EXPECT_EQ(e.scene().name(), "Next");
}

TEST_F(ShowLoadingPanelTest, FailSafeFiresOnTheFirstFrameAfterFortyOneSeconds) {
  launch();
  // Quarter-second frames add up to exactly 41.0 s after 164 frames.
  frames(164, 0.25);
  EXPECT_FLOAT_EQ(show().time, 41.0f);
  // This frame compares 41.0 with the limit before adding its own 0.25, so the scene stays; the
  // next one sees 41.25 and leaves.
  frames(1, 0.25);
  EXPECT_EQ(e.scene().name(), "Start") << "41.0 s is not more than the limit";
  frames(1, 0.25);
  EXPECT_EQ(e.scene().name(), "Next");
}

// 170 frames of 0.25 s are 42.5 s unscaled, past the limit, but half speed counts them as 21.25 s,
// so the scene must not change.
TEST_F(ShowLoadingPanelTest, FailSafeCountsScaledTime) {
  launch();
  engine::Time::setTimeScale(0.5f);
  frames(170, 0.25);  // 21.25 s of game time
  // The scale is static state and would otherwise carry over into later tests.
  engine::Time::setTimeScale(1);
  EXPECT_EQ(e.scene().name(), "Start");
  EXPECT_NEAR(show().time, 21.25f, 1e-4);
}

TEST_F(ShowLoadingPanelTest, AnUnwiredStartUpIsLoggedAndThePanelStillShows) {
  configure("1");
  MiniADdIcon2_script::miniicon_url = kStoreLink;
  launch();
  show().AdSdkStartUp = nullptr;
  frames(2);
  ASSERT_TRUE(object("DownloadNewGameDialog").activeSelf());
  show().CanceledNewGameStoreLink();
  frames(1);
  EXPECT_TRUE(object("Loading_Panel_NativeAd").activeSelf());
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& line) {
                            return line.find("no ad SDK start-up is wired") != std::string::npos;
                          }),
            1);
}

// An empty forced value means the configuration did not supply the flag, which is distinct from an
// explicit 0.
struct ButtonCase {
  const char* name;
  bool open;                          // the open button, else cancel
  std::optional<std::string> forced;  // ForceDownloadNewGameOnCancelButtonClick
  bool storeOpened;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class DialogButton : public ShowLoadingPanelTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(DialogButton, ClosesDialogAndRunsThePanel) {
  const ButtonCase& c = GetParam();
  configure("1");
  AdIDs::ForceDownloadNewGameOnCancelButtonClick = c.forced;
  MiniADdIcon2_script::miniicon_url = kStoreLink;
  launch();
  frames(2);
  ASSERT_TRUE(object("DownloadNewGameDialog").activeSelf());
  ASSERT_FALSE(panelRunning()) << "the panel waits for an answer";
  // Calls the button handlers directly; no further frame runs, so their effects must be immediate.
  c.open ? show().OpenNewGameStoreLink() : show().CanceledNewGameStoreLink();
  EXPECT_FALSE(object("DownloadNewGameDialog").activeSelf());
  EXPECT_TRUE(panelRunning());
  // Comparing the whole list also catches a link opened twice.
  EXPECT_EQ(opened, c.storeOpened ? std::vector<std::string>{kStoreLink} : std::vector<std::string>{});
}

// Opening ignores the forced flag. Cancelling opens the store only for 1, and an absent flag acts
// like 0: the dialog still closes and the panel still runs.
INSTANTIATE_TEST_SUITE_P(Cases, DialogButton,
                         ::testing::Values(ButtonCase{"Open", true, std::nullopt, true},
                                           ButtonCase{"CancelForced", false, "1", true},
                                           ButtonCase{"CancelNotForced", false, "0", false},
                                           ButtonCase{"CancelFlagAbsent", false, std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace adsdk
