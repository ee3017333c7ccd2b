#include "scenes/gui_scene.h"

#include <functional>
#include <string>
#include <vector>

#include "adsdk/mini_ad_hide.h"
#include "adsdk/mini_ad_icon_scripts.h"
#include "adsdk/screen_fader.h"
#include "adsdk/slide_show.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "frontend/guis.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Vec2;
using frontend::GUIs;

constexpr Color kPanelColor{0.12f, 0.16f, 0.24f};
constexpr Color kButtonColor{0.16f, 0.55f, 0.30f};

engine::SceneObject& widget(engine::Scene& s, const std::string& name, engine::SceneObject& parent,
                            Vec2 position, Vec2 size, Color color) {
  auto& o = s.create(name, &parent);
  o.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, position, size);
  o.addComponent<engine::Image>().color = color;
  return o;
}

engine::Text& label(engine::Scene& s, engine::SceneObject& parent, const std::string& text, float fontSize) {
  auto& o = s.create("Label", &parent);
  o.addComponent<engine::RectTransform>().stretch();
  auto& t = o.addComponent<engine::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = Color::white();
  t.alignment = engine::TextAlignment::MiddleCenter;
  return t;
}

engine::Button& button(engine::Scene& s, const std::string& name, engine::SceneObject& parent, Vec2 position,
                       const std::string& text, std::function<void()> onClick, Vec2 size = {240, 72}) {
  auto& o = widget(s, name, parent, position, size, kButtonColor);
  label(s, o, text, 28);
  auto& b = o.addComponent<engine::Button>();
  b.addListener(std::move(onClick));
  return b;
}

engine::SceneObject& panel(engine::Scene& s, const char* name, engine::SceneObject& parent, bool on) {
  auto& o = s.create(name, &parent);
  o.addComponent<engine::RectTransform>().stretch();
  o.addComponent<engine::Image>().color = kPanelColor;
  o.setActive(on);
  return o;
}

// One page of five level buttons, each locked until the menu unlocks it.
void levelPage(engine::Scene& s, engine::SceneObject& page, int firstLevel, GUIs& menu) {
  for (int i = 0; i < 5; ++i) {
    const int level = firstLevel + i;
    auto& b = button(s, "LevelNum" + std::to_string(level), page,
                     {-440.0f + 220.0f * static_cast<float>(i), 40}, "LEVEL " + std::to_string(level + 1),
                     [&menu, level] { menu.LevelSelection(level); }, {180, 180});
    b.interactable = false;
    auto& locked = widget(s, "Locked", b.object(), {0, -50}, {64, 64}, Color{0.30f, 0.30f, 0.32f});
    label(s, locked, "LOCKED", 16);
    menu.LevelNum.push_back(&b);
  }
}

void miniAdPanel(engine::Scene& s, engine::SceneObject& canvas) {
  auto& adPanel = widget(s, "MiniAdPanel", canvas, {470, -230}, {300, 220}, kPanelColor);
  auto& show = adPanel.addComponent<adsdk::SlideShow>();
  show.MiniAdPanel = &adPanel;
  for (int i = 0; i < 5; ++i) {
    auto& picture = widget(s, "MiniAd" + std::to_string(i + 1), adPanel, {0, 0}, {200, 200}, Color::white());
    picture.addComponent<adsdk::ScreenFader>();
    adsdk::CrossPromoIcon* icon = nullptr;
    switch (i) {
      case 0:
        icon = &picture.addComponent<adsdk::MiniADdIcon_script>();
        break;
      case 1:
        icon = &picture.addComponent<adsdk::MiniADdIcon2_script>();
        break;
      case 2:
        icon = &picture.addComponent<adsdk::MiniADdIcon3_script>();
        break;
      case 3:
        icon = &picture.addComponent<adsdk::MiniADdIcon4_script>();
        break;
      default:
        icon = &picture.addComponent<adsdk::MiniADdIcon5_script>();
        break;
    }
    picture.addComponent<engine::Button>().addListener([icon] { icon->OnMiniaddicon(); });
    auto& hide = picture.addComponent<adsdk::MiniAd_Hide>();
    auto& close = widget(s, "CloseButton", picture, {90, 90}, {36, 36}, Color{0.55f, 0.20f, 0.18f});
    label(s, close, "X", 20);
    close.addComponent<engine::Button>().addListener([&hide] { hide.HideMiniAd(); });
    hide.closebtn = &close;
    hide.MiniADPanell = &adPanel;
    show.miniAd[static_cast<size_t>(i)] = &picture;
  }
  button(s, "MiniAdPanelClose", adPanel, {130, -100}, "CLOSE", [&show] { show.HideMiniAd(); }, {100, 36});
}

}  // namespace

void buildGuiScene(engine::Scene& s) {
  auto& menu = s.create("GUIs").addComponent<GUIs>();

  auto& canvas = s.create("Canvas");
  canvas.addComponent<engine::Canvas>();
  canvas.addComponent<engine::RectTransform>().stretch();
  auto& background = s.create("Background", &canvas);
  background.addComponent<engine::RectTransform>().stretch();
  background.addComponent<engine::Image>().color = Color{0.10f, 0.14f, 0.20f};

  auto& main = panel(s, "MainPanel", canvas, true);
  label(s, main, "BRAMBLEYARD HEAVY PARKING", 56).alignment = engine::TextAlignment::UpperCenter;
  button(s, "PlayButton", main, {0, 60}, "PLAY", [&menu] { menu.OnPlay(); });
  button(s, "RateUsButton", main, {-260, -60}, "RATE US", [&menu] { menu.rateUs(); });
  button(s, "MoreAppsButton", main, {0, -60}, "MORE GAMES", [&menu] { menu.moreApps(); });
  button(s, "QuitButton", main, {260, -60}, "QUIT", [&menu] { menu.OnQuit(); });

  auto& levels = s.create("levels", &canvas);
  levels.addComponent<engine::RectTransform>().place({0.5f, 1}, {0, -60}, {600, 80});
  label(s, levels, "SELECT LEVEL", 40);
  levels.setActive(false);

  auto& page1 = panel(s, "LevelPanal", canvas, false);
  levelPage(s, page1, 0, menu);
  button(s, "LevelPanalNext", page1, {520, -200}, "NEXT", [&menu] { menu.levelp2(); }, {160, 64});
  button(s, "LevelPanalBack", page1, {-520, -200}, "BACK", [&menu] { menu.LevelBackbtn(); }, {160, 64});
  auto& page2 = panel(s, "LevelPanel2", canvas, false);
  levelPage(s, page2, 5, menu);
  button(s, "LevelPanel2Prev", page2, {-520, -200}, "BACK", [&menu] { menu.levelp1(); }, {160, 64});
  button(s, "LevelPanel2Next", page2, {520, -200}, "NEXT", [&menu] { menu.levelp3(); }, {160, 64});
  auto& page3 = panel(s, "levelPanel3", canvas, false);
  levelPage(s, page3, 10, menu);
  button(s, "levelPanel3Prev", page3, {-520, -200}, "BACK", [&menu] { menu.levelp3back(); }, {160, 64});

  auto& loading = panel(s, "LoadingPanel", canvas, false);
  label(s, loading, "LOADING", 40);
  auto& bar = s.create("loadingbar", &loading);
  bar.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, {0, -120}, {720, 32});
  auto& slider = bar.addComponent<engine::Slider>();
  slider.minValue = 0;
  slider.maxValue = GUIs::kLoadingBarFull;
  slider.interactable = false;
  slider.setValue(0);

  auto& quit = panel(s, "QuitPanel", canvas, false);
  label(s, quit, "Leave the yard?", 40);
  button(s, "QuitYesButton", quit, {-140, -120}, "YES", [&menu] { menu.OnQuitYes(); });
  button(s, "QuitNoButton", quit, {140, -120}, "NO", [&menu] { menu.OnQuitNo(); });

  auto& coins = s.create("Cashin", &canvas);
  coins.addComponent<engine::RectTransform>().place({1, 1}, {-140, -40}, {240, 56});
  auto& cashText = coins.addComponent<engine::Text>();
  cashText.fontSize = 36;
  cashText.color = Color{0.98f, 0.84f, 0.25f};
  cashText.alignment = engine::TextAlignment::MiddleRight;

  miniAdPanel(s, canvas);

  menu.MainPanel = &main;
  menu.LevelPanal = &page1;
  menu.LevelPanel2 = &page2;
  menu.levelPanel3 = &page3;
  menu.levels = &levels;
  menu.LoadingPanel = &loading;
  menu.QuitPanel = &quit;
  menu.loadingbar = &slider;
  menu.Cashin = &cashText;
}

}  // namespace scenes
