// The main menu as built for the game: what its first frame shows for the
// stored progress, and that its buttons reach the menu's operations.
#include "scenes/gui_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "adsdk/ad_ids.h"
#include "driving/play_ui.h"
#include "engine/ads/mediation_sdk.h"
#include "engine/base/tests/test_support.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "engine/web/network.h"
#include "engine/window/engine_systems.h"
#include "frontend/guis.h"
#include "placements/mediation_ads.h"
#include "progress/scene_flags.h"

namespace scenes {
namespace {

using adsdk::AdIDs;

constexpr double kFrame = 1.0 / 60;

// Members are destroyed in reverse order, after TearDown has run: the store closes while the
// engine still exists, and the temporary folder outlives the engine.
class GuiSceneTest : public ::testing::Test {
 protected:
  // Nothing is loaded here. The store is opened and the scenes are only registered, so a test can
  // write its progress first and then call open().
  void SetUp() override {
    // The facade copies its units once a process: the same ones as the start scene's tests.
    AdIDs::_bannerAdUnitId = "banner-1";
    AdIDs::_BigBannerAdUnitId = "big-1";
    AdIDs::_interstitialOnSelectionId = "sel-1";
    AdIDs::_interstitialOnGpEndId = "end-1";
    AdIDs::_interstitialOnExit = "exit-1";
    AdIDs::_VideoOnRewardId = "video-1";
    AdIDs::_NativeAdID = "native-1";
    // These flags are statics, so a value left by an earlier test in the same process would carry
    // over into this one unless it is put back here.
    placements::MediationAds::bannerInit = false;
    placements::MediationAds::BigbannerInit = false;
    progress::SceneFlags::isnextClick = false;
    ASSERT_TRUE(engine::PreferenceStore::open((tmp / "prefs.sqlite").string()));
    // The override is process-wide as well, which is why TearDown resets it to nullopt.
    engine::Network::setOverride(true);
    engine::installSystems(e);
    e.registerScene("Start", [](engine::Scene&) {});
    e.registerScene(kGuiScene, buildGuiScene);
    // This builder only counts its calls, so choosing a level can be checked without building the
    // real driving scene.
    e.registerScene("GamePlay", [this](engine::Scene&) { ++gamePlayLoads; });
  }
  void TearDown() override {
    engine::Network::setOverride(std::nullopt);
    engine::PreferenceStore::close();
  }

  // Stored values must be written before this call: it builds the menu and runs one frame, and the
  // tests then read what that frame shows.
  void open() {
    ASSERT_TRUE(e.loadSceneNow(kGuiScene));
    e.frame(kFrame);
  }
  // Uses findAny because the tests also look at panels that are switched off. The name has to
  // exist in the loaded scene, as the result is dereferenced directly.
  engine::SceneObject& object(const std::string& name) { return *e.scene().findAny(name); }
  engine::Button& button(const std::string& name) { return *object(name).getComponent<engine::Button>(); }
  // A fatal assertion inside a helper returns from the helper only, so the test goes on after a
  // refused click; the name in the message tells which click it was.
  void click(const std::string& name) { ASSERT_TRUE(button(name).click()) << name; }

  engine::test::TempFolder tmp;
  engine::test::LogCapture log;
  engine::Engine e;
  int gamePlayLoads = 0;
};

TEST_F(GuiSceneTest, FreshInstallShowsNoCoinsAndOnlyTheFirstLevel) {
  open();
  EXPECT_EQ(object("Cashin").getComponent<engine::Text>()->text, "0");
  EXPECT_TRUE(object("MainPanel").activeSelf());
  EXPECT_FALSE(object("LevelPanal").activeSelf());
  EXPECT_FALSE(object("levels").activeSelf());
  for (int level = 0; level < frontend::GUIs::kLevelCount; ++level) {
    engine::SceneObject& b = object("LevelNum" + std::to_string(level));
    EXPECT_EQ(b.getComponent<engine::Button>()->interactable, level == 0) << level;
    // The padlock is found by position, as the button's second child, so this name check guards
    // the activeSelf checks made through child(1) here and in the next test.
    EXPECT_EQ(b.child(1)->name, "Locked");
    EXPECT_EQ(b.child(1)->activeSelf(), level != 0) << level;
  }
  EXPECT_EQ(object("loadingbar").getComponent<engine::Slider>()->maxValue, frontend::GUIs::kLoadingBarFull);
}

TEST_F(GuiSceneTest, EveryLevelOpenAfterTheLastOneIsDone) {
  // With 15 stored every level is expected open, against level 0 alone when nothing is stored.
  engine::PreferenceStore::setInt("compare", 15);
  engine::PreferenceStore::setInt("cashin", 2750);
  open();
  EXPECT_EQ(object("Cashin").getComponent<engine::Text>()->text, "2750");
  for (int level = 0; level < frontend::GUIs::kLevelCount; ++level) {
    engine::SceneObject& b = object("LevelNum" + std::to_string(level));
    EXPECT_TRUE(b.getComponent<engine::Button>()->interactable) << level;
    EXPECT_FALSE(b.child(1)->activeSelf()) << level;
  }
}

TEST_F(GuiSceneTest, ButtonsWalkThePagesAndChooseALevel) {
  // Enough progress for LevelNum7 to take its click further down.
  engine::PreferenceStore::setInt("compare", 14);
  open();
  click("PlayButton");
  EXPECT_FALSE(object("MainPanel").activeSelf());
  EXPECT_TRUE(object("LevelPanal").activeSelf());
  EXPECT_TRUE(object("levels").activeSelf());
  click("LevelPanalNext");
  EXPECT_TRUE(object("LevelPanel2").activeSelf());
  click("LevelPanel2Next");
  EXPECT_TRUE(object("levelPanel3").activeSelf());
  // Two steps back from the third page must land on the first one, so the Prev buttons undo the
  // Next buttons one page at a time.
  click("levelPanel3Prev");
  click("LevelPanel2Prev");
  EXPECT_TRUE(object("LevelPanal").activeSelf());
  click("LevelPanalBack");
  EXPECT_TRUE(object("MainPanel").activeSelf());
  click("QuitButton");
  EXPECT_TRUE(object("QuitPanel").activeSelf());
  click("QuitNoButton");
  EXPECT_FALSE(object("QuitPanel").activeSelf());

  click("PlayButton");
  click("LevelPanalNext");
  click("LevelNum7");
  EXPECT_EQ(engine::PreferenceStore::getInt("level_number"), 7);
  EXPECT_TRUE(object("LoadingPanel").activeSelf());
  // The load may need a few frames after the click. At most three are run, stopping once the
  // builder has counted, so a menu that never loads the level fails the next check instead of
  // hanging.
  for (int i = 0; i < 3 && gamePlayLoads == 0; ++i) e.frame(kFrame);
  EXPECT_EQ(gamePlayLoads, 1);
}

// The level header's PARKING button lies over every level page, so a click
// on it reaches it rather than the see-through page.
TEST_F(GuiSceneTest, ParkingButtonTakesThePointerOnEveryLevelPage) {
  engine::PreferenceStore::setInt("compare", 14);
  open();
  click("PlayButton");
  // The rectangle is worked out for the engine's own screen size, so that its centre is in the
  // same pixels buttonAt works with.
  const engine::Vec2 screen{static_cast<float>(e.screenWidth), static_cast<float>(e.screenHeight)};
  for (const char* page : {"LevelPanal", "LevelPanel2", "levelPanel3"}) {
    // Leaves exactly one page active each round: in the second, LevelPanel2 is on and the other
    // two are off.
    for (const char* other : {"LevelPanal", "LevelPanel2", "levelPanel3"})
      object(other).setActive(std::string(other) == page);
    const engine::Vec2 centre = engine::screenRect(object("ParkingModebtn"), screen).center();
    // Compares addresses, so another button lying over the same point would fail even if it looked
    // alike.
    EXPECT_EQ(engine::buttonAt(e, centre), &button("ParkingModebtn")) << page;
  }
}

}  // namespace
}  // namespace scenes
