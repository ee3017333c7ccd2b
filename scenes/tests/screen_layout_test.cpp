// Every screen of the game fits a landscape phone, an upright one and the
// reference window: each shown button and card lies inside the window, no
// two buttons overlap, and no button lies under the banner the screen shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ads/ad_screen.h"
#include "engine/base/files.h"
#include "engine/base/tests/test_support.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "scenes/gameplay_scene.h"
#include "scenes/gui_scene.h"
#include "scenes/scenes.h"

namespace {

namespace fs = std::filesystem;
using engine::Rect;
using engine::Vec2;
namespace ads = engine::ads;

// One case is a scene to load and the objects to switch before measuring. The `on` objects are
// activated together with all their ancestors and the `off` objects are switched off afterwards,
// so a panel named in `off` ends inactive even if the first step turned it on.
struct Screen {
  const char* name;
  const char* scene;
  std::vector<const char*> on, off;  // objects switched on, then off
  ads::AdSize banner;                // the banner shown top left with it
  const char* card = nullptr;        // a card that must leave every button clear
};
void PrintTo(const Screen& c, std::ostream* os) { *os << c.name; }

// The names become test name suffixes, so GoogleTest needs each to be unique and made of letters,
// digits or underscores only.
const Screen kScreens[] = {
    {"Menu", "GUI", {}, {}, ads::kStandardBanner},
    {"LevelPage", "GUI", {"LevelPanal", "levels"}, {"MainPanel"}, ads::kStandardBanner},
    {"Settings", "GUI", {"SettingsPanel"}, {"MainPanel"}, ads::kStandardBanner},
    {"Quit", "GUI", {"QuitPanel"}, {"MainPanel"}, ads::kMediumRectangle},
    {"Showroom", "GamePlay", {}, {}, ads::kStandardBanner},
    {"Driving", "GamePlay", {"RcPanel"}, {"CarSelectionPanel"}, ads::kStandardBanner},
    {"DrivingHelp",
     "GamePlay",
     {"RcPanel", "DrivingHelp"},
     {"CarSelectionPanel"},
     ads::kStandardBanner,
     "DrivingHelp"},
    {"Pause", "GamePlay", {"PausePanel"}, {"CarSelectionPanel"}, ads::kMediumRectangle},
    {"Fail", "GamePlay", {"FailPanel"}, {"CarSelectionPanel"}, ads::kMediumRectangle},
    {"Complete", "GamePlay", {"CompletePanel"}, {"CarSelectionPanel"}, ads::kMediumRectangle},
};

const Vec2 kSizes[] = {{844, 390}, {390, 844}, {1280, 720}};

bool overlaps(const Rect& a, const Rect& b) {
  constexpr float kSlack = 0.5f;  // shared edges are not overlaps
  return a.x + kSlack < b.x + b.width && b.x + kSlack < a.x + a.width && a.y + kSlack < b.y + b.height &&
         b.y + kSlack < a.y + a.height;
}
// Allows half a unit of rounding at each edge: a left edge at -0.4 still counts as inside, one at
// -0.5 does not.
bool inside(const Rect& r, Vec2 screen) {
  return r.x > -0.5f && r.y > -0.5f && r.x + r.width < screen.x + 0.5f && r.y + r.height < screen.y + 0.5f;
}

// A button inside another (a lock on a level's card) is part of it.
bool below(const engine::SceneObject& o, const engine::SceneObject& ancestor) {
  // The walk starts at the parent, so an object is not below itself.
  for (const engine::SceneObject* p = o.parentObject(); p; p = p->parentObject())
    if (p == &ancestor) return true;
  return false;
}

class ScreenLayout : public ::testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no scene is built without its
    // store.
    ASSERT_TRUE(engine::PreferenceStore::open((tmp_ / "prefs.sqlite").string()));
    engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
    scenes::registerOperations();
    e_.registerScene(scenes::kGamePlayScene, scenes::buildGamePlayScene);
    e_.registerScene(scenes::kGuiScene, scenes::buildGuiScene);
  }
  void TearDown() override { engine::PreferenceStore::close(); }
  engine::Engine e_;
  engine::test::TempFolder tmp_;
};

TEST_P(ScreenLayout, FitsTheWindowWithoutOverlapsOrBanner) {
  const Screen& c = GetParam();
  ASSERT_TRUE(e_.loadSceneNow(c.scene));
  // This is the only frame run. The switches below follow it, so no later update can move or hide
  // what is measured.
  e_.frame(1.0 / 60);
  for (const char* name : c.on) {
    engine::SceneObject* o = e_.scene().findAny(name);
    ASSERT_NE(o, nullptr) << name;
    // An object shows only while its whole parent chain is active, so switching on the named
    // object alone would not be enough.
    for (engine::SceneObject* p = o; p; p = p->parentObject()) p->setActive(true);
  }
  for (const char* name : c.off) e_.scene().findAny(name)->setActive(false);
  // The loaded scene is reused for each size, as the rectangles are computed from the size passed
  // in rather than from a real window.
  for (const Vec2 screen : kSizes) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    ads::Banner banner;
    banner.position = ads::AdPosition::TopLeft;
    banner.frame = ads::bannerFrame(banner.position, c.banner);
    const Rect ad = ads::bannerRect(banner, screen);
    // Holds the buttons already visited at this size, so each pair is compared once.
    std::vector<std::pair<const engine::SceneObject*, Rect>> buttons;
    for (const auto& o : e_.scene().objects()) {
      if (!o->activeInHierarchy()) continue;
      const Rect r = engine::screenRect(*o, screen);
      const bool isButton = o->getComponent<engine::Button>() != nullptr;
      // Cards and buttons; a layer stretched over the whole window is no panel.
      if (!isButton && !o->getComponent<engine::Image>()) continue;
      // Both dimensions must fill the window to be skipped: a bar 844 by 100 on the 844 by 390
      // phone is still checked.
      if (r.width >= screen.x - 0.5f && r.height >= screen.y - 0.5f) continue;
      // Only what lies wholly outside is skipped. A card half off the edge still overlaps the
      // window and goes on to fail the check below.
      if (!overlaps(r, {0, 0, screen.x, screen.y})) continue;  // slid away, as the controls panel waits
      EXPECT_TRUE(inside(r, screen)) << o->name << " at " << r.x << ", " << r.y << " " << r.width << "x"
                                     << r.height;
      if (!isButton) continue;
      EXPECT_FALSE(overlaps(r, ad)) << o->name << " under the banner";
      // Only the later object is tested for lying under the earlier one, so a nested button is
      // exempt when its ancestor comes first in objects().
      for (const auto& [other, rect] : buttons)
        if (!below(*o, *other)) {
          EXPECT_FALSE(overlaps(r, rect)) << o->name << " over " << other->name;
        }
      buttons.emplace_back(o.get(), r);
    }
    // Without this a screen that failed to appear would pass with nothing to compare.
    EXPECT_GE(buttons.size(), 1u);
    if (!c.card) continue;
    // Compared with every button collected, including any that is a child of the card itself.
    const Rect card = engine::screenRect(*e_.scene().findAny(c.card), screen);
    for (const auto& [button, rect] : buttons)
      EXPECT_FALSE(overlaps(card, rect)) << c.card << " over " << button->name;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
