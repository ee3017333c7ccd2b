// The driving scene's buttons reach the controller: each one, clicked in the
// panel that shows it, has its operation's effect (a scene load, a time scale).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "driving/play_ui.h"
#include "engine/base/files.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_input.h"
#include "progress/scene_flags.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scenes.h"

namespace {

namespace fs = std::filesystem;

struct Click {
  const char* panel;  // switched on first (the dialog showing the button); null: none
  const char* button;
  const char* loads;  // scene loaded by the click; null: none
  float timeScale;    // the time scale after the click when nothing loads
  int level = 2;      // "level_number" after the click (2 is stored)
  bool next = false;  // the main menu is to open on its level page
};
void PrintTo(const Click& c, std::ostream* os) { *os << c.button; }

const Click kClicks[] = {
    {"RcPanel", "pausebtn", nullptr, 0.0001f},
    {"PausePanel", "resumebtn", nullptr, 1},
    {"PausePanel", "restartbtn", "GamePlay", 0},
    {"PausePanel", "homebtn", "GUI", 0},
    {"FailPanel", "FailRestartbtn", "GamePlay", 0},
    {"FailPanel", "FailHomebtn", "GUI", 0},
    {"CompletePanel", "CompleteRestartbtn", "GamePlay", 0, 1},
    {"CompletePanel", "CompleteHomebtn", "GUI", 0},
    {"CompletePanel", "Nextlevelbtn", "GUI", 0, 2, true},
    {"RcPanel", "CarcPanellbtn", nullptr, 0},
    {nullptr, "CarcPanelClosebtn", nullptr, 1},
};

class GamePlayButton : public ::testing::TestWithParam<Click> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/brambleyard-buttons-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(engine::PreferenceStore::open((dir_ / "prefs.sqlite").string()));
    engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
    scenes::registerOperations();
    // The driving scene, and a stand-in for the main menu it leads to.
    e_.registerScene(scenes::kGamePlayScene, scenes::buildGamePlayScene);
    e_.registerScene("GUI", [](engine::Scene&) {});
    e_.onSceneLoaded = [this](const engine::Scene& s) { loaded_ = s.name(); };
    engine::PreferenceStore::setInt("level_number", 2);
    ASSERT_TRUE(e_.loadSceneNow(scenes::kGamePlayScene));
    e_.frame(1.0 / 60);
    loaded_.reset();
  }
  void TearDown() override {
    engine::PreferenceStore::close();
    fs::remove_all(dir_);
  }

  engine::Engine e_;
  fs::path dir_;
  std::optional<std::string> loaded_;
};

TEST_P(GamePlayButton, ReachesItsOperation) {
  const Click& c = GetParam();
  progress::SceneFlags::isnextClick = false;
  if (c.panel) e_.scene().findAny(c.panel)->setActive(true);
  engine::Button* button = engine::findButton(e_, c.button);
  ASSERT_NE(button, nullptr) << c.button;
  ASSERT_TRUE(button->click());
  e_.frame(1.0 / 60);
  if (c.loads) {
    EXPECT_EQ(loaded_, std::optional<std::string>(c.loads));
  } else {
    EXPECT_FALSE(loaded_.has_value());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.timeScale);
  }
  EXPECT_EQ(engine::PreferenceStore::getInt("level_number"), c.level);
  EXPECT_EQ(progress::SceneFlags::isnextClick, c.next);
}

INSTANTIATE_TEST_SUITE_P(Buttons, GamePlayButton, ::testing::ValuesIn(kClicks),
                         [](const auto& info) { return std::string(info.param.button); });

// The showroom's buttons: paging shows the next and previous models, select drives the one shown.
TEST(GamePlayShowroom, PagesAndSelects) {
  char pattern[] = "/tmp/brambleyard-showroom-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  ASSERT_TRUE(engine::PreferenceStore::open((dir / "prefs.sqlite").string()));
  engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
  scenes::registerOperations();
  {
    engine::Engine e;
    e.registerScene(scenes::kGamePlayScene, scenes::buildGamePlayScene);
    engine::PreferenceStore::setInt("car1", 1);
    ASSERT_TRUE(e.loadSceneNow(scenes::kGamePlayScene));
    e.frame(1.0 / 60);
    driving::PlayUI* ui = driving::PlayUI::inst;
    ASSERT_NE(ui, nullptr);

    ASSERT_TRUE(engine::findButton(e, "nextbtn")->click());
    e.runFor(0.1);
    EXPECT_EQ(ui->ModleNum, 1);
    EXPECT_EQ(e.findWithTag("Player"), ui->CarModle[1]);
    ASSERT_TRUE(engine::findButton(e, "previousbtn")->click());
    ASSERT_TRUE(engine::findButton(e, "previousbtn")->click());
    e.runFor(0.1);
    EXPECT_EQ(ui->ModleNum, 9);
    EXPECT_TRUE(e.find("buybtn") != nullptr) << "model 9 is not owned";
    ASSERT_TRUE(engine::findButton(e, "nextbtn")->click());  // wraps to 0
    ASSERT_TRUE(engine::findButton(e, "nextbtn")->click());
    e.runFor(0.1);
    EXPECT_EQ(ui->ModleNum, 1);

    ASSERT_TRUE(engine::findButton(e, "Selectbtn")->click());
    e.frame(1.0 / 60);
    EXPECT_EQ(engine::PreferenceStore::getInt("MNum"), 1);
    EXPECT_NE(e.find("RcPanel"), nullptr);
    EXPECT_NE(e.find("rccam"), nullptr);
    EXPECT_EQ(e.find("CarSelectionPanel"), nullptr);
    EXPECT_EQ(e.find("garage"), nullptr);
  }
  engine::PreferenceStore::close();
  fs::remove_all(dir);
}

}  // namespace
