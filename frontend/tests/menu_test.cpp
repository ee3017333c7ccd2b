// The main menu: what an arrival shows and unlocks, the panel switches, the
// level choice with and without the loading bar, the quit dialog, the store
// links, and the operations reachable by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "frontend/guis.h"
#include "frontend_fixture.h"
#include "progress/scene_flags.h"

namespace frontend {
namespace {

using engine::PreferenceStore;
using engine::SceneObject;
using test_support::bannerRequested;
using test_support::bannerShown;
using test_support::Calls;
using test_support::interstitialRequested;
using test_support::interstitialShown;
using Lines = std::vector<std::string>;

// The main menu as the scene leaves it: main panel shown, every page and
// dialog hidden, every level button locked with its lock (child 1) showing.
class Menu : public test_support::FrontEnd {
 public:
  // Null until the first arrive(). build() sets these pointers again on each load of "GUI", and
  // nothing clears them when another scene is loaded, so after a load of "GamePlay" they must not
  // be used until the next arrive().
  GUIs* ui = nullptr;
  SceneObject* mainPanel = nullptr;
  SceneObject* page1 = nullptr;
  SceneObject* page2 = nullptr;
  SceneObject* page3 = nullptr;
  SceneObject* levels = nullptr;
  SceneObject* loadingPanel = nullptr;
  SceneObject* quitPanel = nullptr;
  engine::Slider* bar = nullptr;
  engine::Text* coins = nullptr;
  engine::Text* modeCaption = nullptr;
  // The index is the level number: build() adds the buttons in level order and hands the same list
  // to GUIs::LevelNum.
  std::vector<engine::Button*> buttons;
  // The driving scene is empty here. Its builder just counts the load and notes the engine time,
  // which is how the tests see that the menu has left; a time of -1 means it was never loaded.
  int gamePlayLoads = 0;
  double gamePlayLoadedAt = -1;

  Menu() {
    e.registerScene("Start", [](engine::Scene&) {});
    e.registerScene("GUI", [this](engine::Scene& s) { build(s); });
    e.registerScene("GamePlay", [this](engine::Scene&) {
      ++gamePlayLoads;
      gamePlayLoadedAt = now();
    });
  }

  // Loads the menu and runs its first frame.
  void arrive() {
    // A failed ASSERT returns from arrive() but not from the test that called it, so the frame
    // below is skipped while the test carries on.
    ASSERT_TRUE(e.loadSceneNow("GUI"));
    // Stored values, the next-level flag, time scale and volume that a test wants the menu to meet
    // on arrival have to be set before arrive(), since this frame already acts on them.
    frames(1);
  }

  // Buttons on a hidden page are left out even when unlocked, so call showAllPages() first.
  std::vector<int> usableLevels() const {
    std::vector<int> out;
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i]->usable()) out.push_back(static_cast<int>(i));
    return out;
  }
  // Reads the lock's own switch, so unlike usableLevels() it gives the same answer whether or not
  // the page is open.
  std::vector<int> lockedLevels() const {
    std::vector<int> out;
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i]->object().child(1)->activeSelf()) out.push_back(static_cast<int>(i));
    return out;
  }
  // Which of main, page 1, page 2, page 3, levels, loading, quit are on.
  std::vector<bool> panels() const {
    return {mainPanel->activeSelf(), page1->activeSelf(),        page2->activeSelf(),    page3->activeSelf(),
            levels->activeSelf(),    loadingPanel->activeSelf(), quitPanel->activeSelf()};
  }

 private:
  SceneObject* object(engine::Scene& s, const char* name, bool on) {
    SceneObject& o = s.create(name);
    o.setActive(on);
    return &o;
  }

  void build(engine::Scene& s) {
    // The builder runs again on a second arrival. Without this the list would grow to 30 entries,
    // the first 15 of them from the earlier scene.
    buttons.clear();
    mainPanel = object(s, "MainPanel", true);
    page1 = object(s, "LevelPanal", false);
    page2 = object(s, "LevelPanel2", false);
    page3 = object(s, "levelPanel3", false);
    levels = object(s, "levels", false);
    loadingPanel = object(s, "LoadingPanel", false);
    quitPanel = object(s, "QuitPanel", false);
    SceneObject& barObject = s.create("loadingbar", loadingPanel);
    bar = &barObject.addComponent<engine::Slider>();
    // The delayed load takes 5 s, so a full bar of 20 means 4 units a second: 10 after 2.5 s,
    // which the level choice test checks.
    bar->maxValue = 20;
    coins = &s.create("Cashin").addComponent<engine::Text>();
    for (int i = 0; i < GUIs::kLevelCount; ++i) {
      // Five levels to a page: 0 to 4 on page 1, 5 to 9 on page 2, 10 to 14 on page 3.
      SceneObject& b = s.create("Level" + std::to_string(i), i < 5 ? page1 : i < 10 ? page2 : page3);
      // The order of creation matters: the label becomes child 0 and the lock child 1, the index
      // lockedLevels() reads. The best-time text is added further down and so comes after both.
      s.create("Label", &b);
      s.create("Lock", &b);
      auto& button = b.addComponent<engine::Button>();
      // Starts locked, so a usable button in a test proves that the menu itself unlocked it.
      button.interactable = false;
      buttons.push_back(&button);
    }

    ui = &s.create("GUIs").addComponent<GUIs>();
    ui->MainPanel = mainPanel;
    ui->LevelPanal = page1;
    ui->LevelPanel2 = page2;
    ui->levelPanel3 = page3;
    ui->levels = levels;
    ui->LoadingPanel = loadingPanel;
    ui->QuitPanel = quitPanel;
    ui->loadingbar = bar;
    ui->LevelNum = buttons;
    ui->Cashin = coins;
    modeCaption = &s.create("Label", levels).addComponent<engine::Text>();
    ui->ParkingModeText = modeCaption;
    for (int i = 0; i < GUIs::kLevelCount; ++i) {
      GUIs::LevelRecord record;
      record.bestTime =
          &s.create("BestTime", &buttons[static_cast<size_t>(i)]->object()).addComponent<engine::Text>();
      // The loop variable is a reference to the pointer, so the assignment fills the record; a
      // plain pointer would set a copy and leave the record's stars unset.
      for (auto*& star : record.stars) star = &s.create("Star").addComponent<engine::Image>();
      ui->records.push_back(record);
    }
  }
};

// A button counts as usable only while its page is shown; open every page to look.
void showAllPages(Menu& m) {
  for (SceneObject* p : {m.page1, m.page2, m.page3}) p->setActive(true);
}

// The scratch store holds nothing yet. A missing "compare" acts as mark 0 and opens level 0,
// unlike a stored -1, which opens none.
TEST(MenuTest, FreshInstallShowsNoCoinsAndOnlyLevelZero) {
  Menu m;
  m.arrive();
  EXPECT_EQ(m.coins->text, "0");
  showAllPages(m);
  EXPECT_EQ(m.usableLevels(), std::vector<int>{0});
  EXPECT_EQ(m.lockedLevels(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

// Level i is open when i is not above the stored mark. A mark of 6 gives 0 to 6 usable and 7 to 14
// locked; marks past the last button, such as 15 or 1000, open all 15 and must not reach beyond
// the list.
TEST(MenuTest, UnlocksLevelsUpToTheStoredMark) {
  struct Case {
    int compare;
    int lastUsable;  // -1: none
  };
  // 15 is stored once the last level is done: one past the last button.
  for (const Case c : {Case{-1, -1}, Case{0, 0}, Case{6, 6}, Case{14, 14}, Case{15, 14}, Case{1000, 14}}) {
    SCOPED_TRACE(c.compare);
    // A new fixture for each case brings its own engine and store. It has to come before setInt(),
    // because its constructor opens the store.
    Menu m;
    PreferenceStore::setInt("compare", c.compare);
    m.arrive();
    showAllPages(m);
    std::vector<int> usable, locked;
    for (int i = 0; i < GUIs::kLevelCount; ++i) (i <= c.lastUsable ? usable : locked).push_back(i);
    EXPECT_EQ(m.usableLevels(), usable);
    EXPECT_EQ(m.lockedLevels(), locked);
  }
}

// Times are stored in milliseconds and shown in seconds with one decimal: 61049 becomes "61.0 s"
// and 95 becomes "0.1 s". Levels 0 and 14 cover both ends of the record list, and level 1 has
// nothing stored.
TEST(MenuTest, LevelCardsShowTheStoredBestTimesAndStars) {
  Menu m;
  PreferenceStore::setInt("best_time_0", 61049);
  PreferenceStore::setInt("stars_0", 2);
  PreferenceStore::setInt("best_time_14", 95);
  PreferenceStore::setInt("stars_14", 3);
  m.arrive();
  const auto lit = [&](int level) {
    int n = 0;
    for (engine::Image* star : m.ui->records[static_cast<size_t>(level)].stars)
      n += star->icon == engine::Image::Icon::Star;  // won: filled
    return n;
  };
  EXPECT_EQ(m.ui->records[0].bestTime->text, "61.0 s");
  EXPECT_EQ(lit(0), 2);
  EXPECT_EQ(m.ui->records[14].bestTime->text, "0.1 s");
  EXPECT_EQ(lit(14), 3);
  EXPECT_EQ(m.ui->records[1].bestTime->text, "") << "never completed";
  EXPECT_EQ(lit(1), 0);
}

// A stored 1 means precise. The out-of-range 5 is shown as arcade, just like 0, and so toggles to
// 1 rather than to some value derived from 5.
TEST(MenuTest, TheLevelPageChoosesAndStoresTheParkingMode) {
  struct Case {
    int stored;
    const char* shown;
    int afterToggle;
    const char* shownAfter;
  };
  for (const Case c :
       {Case{0, "PARKING: ARCADE", 1, "PARKING: PRECISE"}, Case{1, "PARKING: PRECISE", 0, "PARKING: ARCADE"},
        Case{5, "PARKING: ARCADE", 1, "PARKING: PRECISE"}}) {
    SCOPED_TRACE(c.stored);
    Menu m;
    PreferenceStore::setInt("parking_mode", c.stored);
    m.arrive();
    EXPECT_EQ(m.modeCaption->text, c.shown);
    const engine::Operation* toggle = engine::Reflection::find("GUIs", "ToggleParkingMode");
    ASSERT_NE(toggle, nullptr);
    // The new mode is in the store and the caption when the call returns; no frame is run before
    // the checks.
    toggle->call(m.ui, {});
    EXPECT_EQ(PreferenceStore::getInt("parking_mode"), c.afterToggle);
    EXPECT_EQ(m.modeCaption->text, c.shownAfter);
  }
}

// The mark 15 has no button of its own, so the menu has to open page 1 without looking for a
// sixteenth level.
TEST(MenuTest, AfterTheLastLevelTheNextLevelFlagStillOpensTheLevelPage) {
  Menu m;
  PreferenceStore::setInt("compare", 15);
  progress::SceneFlags::isnextClick = true;
  m.arrive();
  EXPECT_EQ(m.panels(), (std::vector<bool>{false, true, false, false, true, false, false}));
}

TEST(MenuTest, OpensOnTheLevelPageOnlyAfterTheNextLevelOperation) {
  for (const bool next : {false, true}) {
    SCOPED_TRACE(next);
    Menu m;
    // Set after the fixture is built, because its constructor puts the flag back to false.
    progress::SceneFlags::isnextClick = next;
    m.arrive();
    EXPECT_EQ(m.panels(), (std::vector<bool>{!next, next, false, false, next, false, false}));
    EXPECT_EQ(progress::SceneFlags::isnextClick, next) << "the menu never changes the flag";
  }
}

TEST(MenuTest, EveryArrivalShowsTheSelectionAdResetsTimeAndVolumeAndReadsTheBalance) {
  Menu m;
  PreferenceStore::setString("BundleIdentifier", "com.example.trucks");
  PreferenceStore::setInt("cashin", 2750);
  engine::Time::setTimeScale(0.0001f);  // as the pause dialog leaves them
  engine::AudioListener::setVolume(0);
  m.arrive();
  // The order is part of the check: the banner is requested before it is shown, and the
  // interstitial is requested again after its showing, so that one is on its way for the next
  // time.
  EXPECT_EQ(m.calls(), (Calls{bannerRequested("banner-1", "320x50"), bannerShown("banner-1", true),
                              interstitialShown("sel-1"), interstitialRequested("sel-1")}));
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(engine::AudioListener::volume(), 1);
  EXPECT_EQ(m.coins->text, "2750");
  EXPECT_EQ(GUIs::BundleIdentifier, "com.example.trucks");
  EXPECT_EQ(GUIs::inst, m.ui);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);

  // Back from the driving scene: the banner is not requested again.
  ASSERT_TRUE(m.e.loadSceneNow("GamePlay"));
  // Leaving the menu clears the static instance; the next arrival sets it to the new component.
  EXPECT_EQ(GUIs::inst, nullptr);
  // Drops the first arrival's calls, so the comparison below covers the second arrival alone.
  m.clearCalls();
  PreferenceStore::setInt("cashin", 3050);
  engine::Time::setTimeScale(0.3f);
  engine::AudioListener::setVolume(0);
  m.arrive();
  EXPECT_EQ(m.calls(), (Calls{bannerShown("banner-1", true), interstitialShown("sel-1"),
                              interstitialRequested("sel-1")}));
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(engine::AudioListener::volume(), 1);
  EXPECT_EQ(m.coins->text, "3050");
}

TEST(MenuTest, PanelSwitchesWalkThePages) {
  Menu m;
  m.arrive();
  m.clearCalls();

  // Opens the level page and uses the "end-1" unit, not the "sel-1" unit of an arrival.
  m.ui->OnPlay();
  EXPECT_EQ(m.calls(), (Calls{bannerShown("banner-1", true), interstitialShown("end-1"),
                              interstitialRequested("end-1")}));
  m.clearCalls();

  struct Step {
    void (GUIs::*op)();
    const char* name;
    std::vector<bool> panels;  // main, page 1, page 2, page 3, levels, loading, quit
  };
  // The steps depend on their order, each starting from the panels the one before left. The levels
  // panel stays on while the pages change and goes off with the way back to the main panel.
  const Step steps[] = {
      {&GUIs::levelp2, "levelp2", {false, false, true, false, true, false, false}},
      {&GUIs::levelp3, "levelp3", {false, false, false, true, true, false, false}},
      {&GUIs::levelp3back, "levelp3back", {false, false, true, false, true, false, false}},
      {&GUIs::levelp1, "levelp1", {false, true, false, false, true, false, false}},
      {&GUIs::LevelBackbtn, "LevelBackbtn", {true, false, false, false, false, false, false}},
  };
  EXPECT_EQ(m.panels(), (std::vector<bool>{false, true, false, false, true, false, false}));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    (m.ui->*s.op)();
    EXPECT_EQ(m.panels(), s.panels);
  }
  EXPECT_TRUE(m.calls().empty()) << "page switches make no ad calls";
}

// Just the value 1 turns the loading bar on; 2 behaves like 0. Both routes end with the same
// banner calls, and they differ in the wait and in the big banner shown meanwhile.
TEST(MenuTest, ChoosingALevelLoadsTheDrivingSceneAtOnceOrAfterTheLoadingBar) {
  struct Case {
    int flag;
    bool delayed;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.flag);
    Menu m;
    PreferenceStore::setInt("EnableDelayForLevelSelectionLoadingPanel", c.flag);
    PreferenceStore::setInt("compare", 14);
    m.arrive();
    m.ui->OnPlay();
    m.ui->levelp2();
    m.ui->levelp3();
    m.clearCalls();

    m.ui->LevelSelection(12);
    // No frame has run since the choice, so the engine time is still that of the call.
    const double chosenAt = m.now();
    EXPECT_EQ(PreferenceStore::getInt("level_number"), 12);
    // Page 3, where the button was, stays as it is.
    EXPECT_EQ(m.panels(), (std::vector<bool>{false, false, false, true, false, true, false}));
    Calls expected{interstitialShown("end-1"), interstitialRequested("end-1")};
    // The big banner replaces the standard one while the bar fills. Without the delay there is no
    // swap here, yet the calls checked after the load still hide the big banner and show the
    // standard one.
    if (c.delayed) {
      expected.push_back(bannerShown("banner-1", false));
      expected.push_back(bannerShown("big-1", true));
    }
    EXPECT_EQ(m.calls(), expected);
    EXPECT_EQ(m.ui->isloading, c.delayed);

    if (c.delayed) {
      m.run(2.5);
      EXPECT_NEAR(m.bar->value(), 10, 0.2f);
      // Now 4.9 s after the choice, just short of the 5 s at which the scene may load.
      m.run(2.4);
      EXPECT_EQ(m.gamePlayLoads, 0);
    }
    m.clearCalls();
    ASSERT_TRUE(m.runUntil([&] { return m.gamePlayLoads > 0; }, 6));
    // The tolerance is two and a half frames, about 0.04 s, because a load can happen only on a
    // frame.
    EXPECT_NEAR(m.gamePlayLoadedAt - chosenAt, c.delayed ? 5.0 : 0.0, 2.5 * test_support::kFrame);
    EXPECT_EQ(m.calls(), (Calls{bannerShown("big-1", false), bannerShown("banner-1", true)}));
    const Lines expectedLines = c.delayed ? Lines{"InDelayy", "SBB level", "HBB level"} : Lines{"HBB level"};
    EXPECT_EQ(m.linesAmong({"InDelayy", "SBB level", "HBB level"}), expectedLines);
  }
}

TEST(MenuTest, QuitDialogSwapsBannersAndQuitsOnlyOnYes) {
  Menu m;
  m.arrive();
  m.clearCalls();

  m.ui->OnQuit();
  EXPECT_EQ(m.calls(), (Calls{interstitialShown("exit-1"), interstitialRequested("exit-1"),
                              bannerShown("banner-1", false), bannerShown("big-1", true)}));
  EXPECT_EQ(m.panels(), (std::vector<bool>{false, false, false, false, false, false, true}));
  m.clearCalls();

  // Undoes both halves of OnQuit(): the banners are swapped back, and the main panel returns in
  // place of the dialog.
  m.ui->OnQuitNo();
  EXPECT_EQ(m.calls(), (Calls{bannerShown("big-1", false), bannerShown("banner-1", true)}));
  EXPECT_EQ(m.panels(), (std::vector<bool>{true, false, false, false, false, false, false}));
  EXPECT_EQ(m.linesAmong({"SBB exit", "HBB exit"}), (Lines{"SBB exit", "HBB exit"}));
  EXPECT_FALSE(engine::Application::quitRequested());

  m.ui->OnQuit();
  m.ui->OnQuitYes();
  EXPECT_TRUE(engine::Application::quitRequested());
}

// The identifier lives in two places: the static copy taken on arrival and the store. The link
// must follow the store, so changing it after arrive() separates the two.
TEST(MenuTest, StoreLinksReadTheStoreEachTime) {
  Menu m;
  PreferenceStore::setString("BundleIdentifier", "com.example.old");
  m.arrive();
  PreferenceStore::setString("BundleIdentifier", "com.example.trucks");
  PreferenceStore::setString("MoreApps", "https://play.example.com/store/apps/dev?id=42");

  m.ui->rateUs();
  m.ui->moreApps();
  EXPECT_EQ(m.opened, (std::vector<std::string>{"market://details?id=com.example.trucks",
                                                "https://play.example.com/store/apps/dev?id=42"}));
  EXPECT_EQ(GUIs::BundleIdentifier, "com.example.old") << "the first frame's copy is left alone";
}

TEST(MenuTest, EmptyStoreStringsGoToTheOpenerUnchanged) {
  Menu m;
  m.arrive();
  m.ui->rateUs();
  m.ui->moreApps();
  // The opener takes the store link without an identifier and refuses the empty address.
  EXPECT_EQ(m.opened, std::vector<std::string>{"market://details?id="});
  bool refused = false;
  // Matches the start of the line only, as the rest of the message is not fixed by this test.
  for (const std::string& l : m.log.lines) refused |= l.starts_with("URL refused: ");
  EXPECT_TRUE(refused);
}

// These names are looked up as strings, so renaming an operation breaks its callers at run time
// and not at compile time.
TEST(MenuTest, OperationsAreReachableByName) {
  Menu m;
  PreferenceStore::setInt("compare", 14);
  m.arrive();
  const engine::Operation* choose = engine::Reflection::find("GUIs", "LevelSelection");
  const engine::Operation* page2 = engine::Reflection::find("GUIs", "levelp2");
  ASSERT_NE(choose, nullptr);
  ASSERT_NE(page2, nullptr);
  EXPECT_EQ(choose->arg, engine::ArgKind::Int);

  m.ui->OnPlay();
  page2->call(m.ui, {});
  EXPECT_TRUE(m.page2->activeSelf());
  choose->call(m.ui, 7);
  EXPECT_EQ(PreferenceStore::getInt("level_number"), 7);
  // No delay flag is stored, so the choice takes the direct route and two frames are enough for
  // the load.
  m.frames(2);
  EXPECT_EQ(m.gamePlayLoads, 1);

  // These operations are looked up but not called; there is no start scene here for them to work
  // on.
  for (const char* op : {"initialization", "ConfigureAdUnits", "OnSdkInitializedEvent", "showHideMiniAdIcon",
                         "delay17seconds"})
    EXPECT_NE(engine::Reflection::find("NativeAdScene", op), nullptr) << op;
}

// Runs the last step of a level choice by itself: no level is chosen first, and the scene still
// loads and logs the same closing line.
TEST(MenuTest, OnloadStartedByNameLoadsTheDrivingScene) {
  Menu m;
  m.arrive();
  const engine::Operation* onload = engine::Reflection::find("GUIs", "Onload");
  ASSERT_NE(onload, nullptr);
  onload->call(m.ui, {});
  m.frames(2);
  EXPECT_EQ(m.gamePlayLoads, 1);
  EXPECT_TRUE(m.logged("HBB level"));
}

}  // namespace
}  // namespace frontend
