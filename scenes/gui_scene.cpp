/*
 * Builds the menu scene: a canvas with the main page, three pages of five courses, a school page,
 * the loading and quit pages, the coin plate, the promo panel and the settings screen.
 * buildGuiScene creates the GUIs component first, because the button callbacks capture it by
 * reference, and hands it the finished pages only at the end, so nothing during the build may rely
 * on those pointers. What is created later on the canvas lies over what came earlier, so the order
 * of the blocks is part of the layout. levelPage appends each level's button and record to the
 * menu's lists, which makes the order of its calls the order of the levels there.
 */
#include "scenes/gui_scene.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adsdk/mini_ad_hide.h"
#include "adsdk/mini_ad_icon_scripts.h"
#include "adsdk/screen_fader.h"
#include "adsdk/slide_show.h"
#include "driving/game_settings.h"
#include "driving/menu_keys.h"
#include "driving/settings_panel.h"
#include "effects/music_player.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "frontend/guis.h"
#include "scenes/settings_ui.h"
#include "scenes/ui_builders.h"
#include "scenes/ui_style.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Vec2;
using frontend::GUIs;
namespace st = style;
using ui::backdrop;
using ui::label;
using ui::title;
using ui::widget;

// Builds a coloured box with a centred caption and a click callback. The caption is the box's
// first child, and levelPage relies on that when it hangs things under child(0). Text is dark on
// exactly st::kAmber and white on everything else, so a slightly different amber would get white
// text.
engine::Button& button(engine::Scene& s, const std::string& name, engine::SceneObject& parent, Vec2 position,
                       const std::string& text, std::function<void()> onClick, Vec2 size = {240, 72},
                       Color color = st::kBlue, float fontSize = 28) {
  auto& o = widget(s, name, parent, position, size, color);
  label(s, o, text, fontSize, color == st::kAmber ? st::kInk : st::kWhite);
  auto& b = o.addComponent<engine::Button>();
  b.disabledColor = Color{0.55f, 0.55f, 0.55f, 1};
  b.addListener(std::move(onClick));
  return b;
}

// A full-screen page; see-through, so the backdrop shows behind every page.
engine::SceneObject& panel(engine::Scene& s, const char* name, engine::SceneObject& parent, bool on) {
  auto& o = s.create(name, &parent);
  o.addComponent<engine::RectTransform>().stretch();
  // Clear, but present: the loading and quit pages fetch this Image afterwards and give it a
  // colour of their own.
  o.addComponent<engine::Image>().color = Color::clear();
  o.setActive(on);
  return o;
}

// A framed card in the middle of a page.
engine::SceneObject& card(engine::Scene& s, engine::SceneObject& parent, Vec2 position, Vec2 size) {
  // The edge is larger than the card by st::kEdge on each side, and both share a centre. The inner
  // card is returned, so callers place their content from its centre without counting the frame.
  auto& edge =
      widget(s, "CardEdge", parent, position, size + Vec2{2 * st::kEdge, 2 * st::kEdge}, st::kCardEdge);
  edge.getComponent<engine::Image>()->raycastTarget = false;
  auto& inside = widget(s, "Card", edge, {0, 0}, size, st::kCard);
  inside.getComponent<engine::Image>()->raycastTarget = false;
  return inside;
}

// One page of level buttons (five courses, or the school's levels), each
// locked until the menu unlocks it. The lock is the button's second child: a
// veil over the card with its caption.
void levelPage(engine::Scene& s, engine::SceneObject& page, int firstLevel, GUIs& menu, bool school = false) {
  // The number of cards sets the spacing below: the row is centred for any count. With five, x
  // runs -440, -220, 0, 220, 440, which leaves 40 units between cards 180 wide.
  const int count = school ? GUIs::kSchoolCount : 5;
  for (int i = 0; i < count; ++i) {
    const int level = firstLevel + i;
    const float x = 220.0f * (static_cast<float>(i) - static_cast<float>(count - 1) / 2);
    // Courses count from 0 inside and from 1 on the card, so course 4 reads "5" while
    // LevelSelection gets 4. School levels start at 1 and are shown as they are. The callback
    // copies level and school, since both are gone once this function returns.
    auto& b = button(
        s, (school ? "SchoolNum" : "LevelNum") + std::to_string(level), page, {x, 70},
        std::to_string(school ? level : level + 1),
        [&menu, level, school] { school ? menu.SchoolSelection(level) : menu.LevelSelection(level); },
        {180, 180}, school ? st::kGreen : st::kAmber, 72);
    // The lock has two halves: this flag stops the press, and the veil built below only hides the
    // card, as it takes no pointer. Unlocking has to deal with both.
    b.interactable = false;
    // Under the number's label, so the veil covers it too.
    auto& tag = s.create("LevelTag", b.object().child(0));
    tag.addComponent<engine::RectTransform>().place({0.5f, 1}, {0, -24}, {180, 30});
    auto& t = tag.addComponent<engine::Text>();
    t.text = school ? "SCHOOL" : "LEVEL";
    t.fontSize = 20;
    t.color = st::kInk;
    t.alignment = engine::TextAlignment::MiddleCenter;

    // The level's record, also under the veil: three stars and the best time.
    GUIs::LevelRecord record;
    // Stars sit at x = -30, 0 and 30 from the bottom centre and go into the record from left to
    // right, so stars[0] is the leftmost. They start as not won.
    for (int k = 0; k < 3; ++k) {
      auto& star = widget(s, "Star" + std::to_string(k + 1), *b.object().child(0),
                          {-30.0f + 30.0f * static_cast<float>(k), 36}, {26, 26},
                          engine::Image::starColour(false, engine::Image::StarGround::Amber), {0.5f, 0});
      star.getComponent<engine::Image>()->raycastTarget = false;
      star.getComponent<engine::Image>()->showStar(false, engine::Image::StarGround::Amber);
      record.stars[static_cast<size_t>(k)] = star.getComponent<engine::Image>();
    }
    // No text is set here; the record carries the pointer so that the menu can fill in the time.
    auto& best = s.create("BestTime", b.object().child(0));
    best.addComponent<engine::RectTransform>().place({0.5f, 0}, {0, 14}, {180, 24});
    record.bestTime = &best.addComponent<engine::Text>();
    record.bestTime->fontSize = 18;
    record.bestTime->color = st::kInk;
    record.bestTime->alignment = engine::TextAlignment::MiddleCenter;
    (school ? menu.schoolRecords : menu.records).push_back(record);

    // Must be the second thing added directly to the button, after the caption, to stay its second
    // child. Anything new that belongs to the card itself should go under child(0), as the tag,
    // stars and time do, or it would shift this index or show over the veil.
    auto& locked = widget(s, "Locked", b.object(), {0, 0}, {180, 180}, st::kSteel);
    locked.getComponent<engine::Image>()->raycastTarget = false;
    // A button that takes no pointer, for the rounded corners buttons are drawn with.
    auto& shape = locked.addComponent<engine::Button>();
    // Off from the start, so the disabled colour is the one that counts. It is set here because
    // this Button is added directly and doesn't come from button() with its grey.
    shape.interactable = false;
    shape.disabledColor = Color::white();
    // The number is repeated on the veil because the veil covers the button's own.
    label(s, locked, std::to_string(school ? level : level + 1), 64, Color{0.45f, 0.50f, 0.60f});
    auto& caption = s.create("LockedCaption", &locked);
    caption.addComponent<engine::RectTransform>().place({0.5f, 0}, {0, 26}, {180, 34});
    auto& c = caption.addComponent<engine::Text>();
    c.text = "LOCKED";
    c.fontSize = 24;
    c.color = Color{0.85f, 0.88f, 0.94f};
    c.alignment = engine::TextAlignment::MiddleCenter;
    (school ? menu.SchoolNum : menu.LevelNum).push_back(&b);
  }
}

// Stacks five pictures in one place over a placeholder and registers them with the SlideShow,
// which also gets the panel itself. Each picture carries its own promo script, click handler and
// close button, so those come and go with the picture, while the strip at the bottom closes
// through the SlideShow.
void miniAdPanel(engine::Scene& s, engine::SceneObject& canvas) {
  // Bottom right, inside the screen and clear of the menu buttons: a caption,
  // the pictures, and the panel's close strip below them.
  auto& adPanel = widget(s, "MiniAdPanel", canvas, {520, -212}, {200, 280}, st::kCardEdge);
  // Held to the corner, not the middle: a wide phone's canvas is shorter than
  // 720 and a panel placed from the middle ran off its bottom.
  adPanel.getComponent<engine::RectTransform>()->place({1, 0}, {-120, 148}, {200, 280});
  auto& show = adPanel.addComponent<adsdk::SlideShow>();
  show.MiniAdPanel = &adPanel;
  // 192 by 272 inside 200 by 280 leaves a border of 4 units all round.
  auto& inside = widget(s, "MiniAdCard", adPanel, {0, 0}, {192, 272}, st::kCard);
  inside.getComponent<engine::Image>()->raycastTarget = false;
  auto& caption = s.create("MiniAdCaption", &adPanel);
  caption.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, {0, 118}, {190, 28});
  auto& captionText = caption.addComponent<engine::Text>();
  captionText.text = "MORE GAMES";
  captionText.fontSize = 20;
  captionText.color = st::kAmber;
  captionText.alignment = engine::TextAlignment::MiddleCenter;
  // Under the pictures, in their place: seen only while none has come.
  auto& soon = widget(s, "MiniAdPlaceholder", adPanel, {0, 18}, {164, 164}, Color::clear());
  soon.getComponent<engine::Image>()->raycastTarget = false;
  // The icon is moved up by 22 from the middle to make room for the two lines of text, which are
  // moved down by 50.
  ui::icon(s, soon, engine::Image::Icon::Gamepad, {110, 110}, Color{0.55f, 0.62f, 0.75f})
      .object()
      .getComponent<engine::RectTransform>()
      ->place({0.5f, 0.5f}, {0, 22}, {110, 110});
  auto& soonText = label(s, soon, "NEW GAMES\nCOMING SOON", 18, st::kWhite);
  soonText.object().getComponent<engine::RectTransform>()->place({0.5f, 0.5f}, {0, -50}, {164, 50});
  for (int i = 0; i < 5; ++i) {
    auto& picture = widget(s, "MiniAd" + std::to_string(i + 1), adPanel, {0, 18}, {164, 164}, Color::white());
    picture.addComponent<adsdk::ScreenFader>();
    // The five scripts are separate classes; the shared base pointer lets one click handler serve
    // them all.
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
    // The pointer is captured by value, because the variable icon ends with each pass of the loop
    // while the component it points to stays on the picture.
    picture.addComponent<engine::Button>().addListener([icon] { icon->OnMiniaddicon(); });
    auto& hide = picture.addComponent<adsdk::MiniAd_Hide>();
    // A child of the picture near its top right corner, and built with its own Button, so a press
    // on the X is separate from a press on the picture.
    auto& close = widget(s, "CloseButton", picture, {66, 66}, {36, 36}, st::kRed);
    label(s, close, "X", 22);
    close.addComponent<engine::Button>().addListener([&hide] { hide.HideMiniAd(); });
    // The hide script needs both its own close button and the whole panel, not just the picture it
    // sits on.
    hide.closebtn = &close;
    hide.MiniADPanell = &adPanel;
    show.miniAd[static_cast<size_t>(i)] = &picture;
  }
  // The pictures end at 18 - 82 = -64 and this strip begins at -104 + 19 = -85, so the two don't
  // overlap.
  button(
      s, "MiniAdPanelClose", adPanel, {0, -104}, "CLOSE", [&show] { show.HideMiniAd(); }, {172, 38}, st::kRed,
      22);
}

}  // namespace

// The callbacks hold references to objects and components made here, so the code counts on these
// keeping their addresses while more are created, and on their living as long as the buttons do.
void buildGuiScene(engine::Scene& s) {
  auto& menu = s.create("GUIs").addComponent<GUIs>();

  auto& canvas = s.create("Canvas");
  canvas.addComponent<engine::Canvas>();
  canvas.addComponent<engine::RectTransform>().stretch();
  auto& background = s.create("Background", &canvas);
  background.addComponent<engine::RectTransform>().stretch();
  background.addComponent<engine::Image>().color = st::kNight;
  backdrop(s, background);

  auto& main = panel(s, "MainPanel", canvas, true);
  title(s, main, "Title", {0, 250}, {1000, 90}, "BRAMBLEYARD", 80, st::kAmber);
  title(s, main, "Subtitle", {0, 180}, {1000, 50}, "HEAVY PARKING", 34, st::kWhite);
  button(
      s, "PlayButton", main, {0, 50}, "PLAY", [&menu] { menu.OnPlay(); }, {340, 100}, st::kAmber, 44);
  button(s, "RateUsButton", main, {-270, -90}, "RATE US", [&menu] { menu.rateUs(); });
  button(s, "MoreAppsButton", main, {0, -90}, "MORE GAMES", [&menu] { menu.moreApps(); });
  button(
      s, "QuitButton", main, {270, -90}, "QUIT", [&menu] { menu.OnQuit(); }, {240, 72}, st::kRed);
  // The settings screen is built last, over everything; the button finds it through this slot.
  auto settingsSlot = std::make_shared<driving::SettingsPanel*>(nullptr);
  // The slot is a shared pointer copied into the callback, so it outlives this function. It holds
  // null until the settings panel is built near the end, hence the test before opening; main is
  // passed as the page the screen was opened from.
  button(s, "SettingsButton", main, {0, -170}, "SETTINGS",
         [settingsSlot, &main] {
           if (*settingsSlot) (*settingsSlot)->open(&main);
         },
         {240, 60});

  const Vec2 pageButton{170, 68};
  auto& page1 = panel(s, "LevelPanal", canvas, false);
  // The three course pages must be filled in the order 0, 5, 10: then an entry's index in LevelNum
  // and records equals its course number.
  levelPage(s, page1, 0, menu);
  button(
      s, "LevelPanalNext", page1, {110, -110}, "NEXT", [&menu] { menu.levelp2(); }, pageButton);
  button(
      s, "LevelPanalBack", page1, {-110, -110}, "BACK", [&menu] { menu.LevelBackbtn(); }, pageButton);
  auto& page2 = panel(s, "LevelPanel2", canvas, false);
  levelPage(s, page2, 5, menu);
  button(
      s, "LevelPanel2Prev", page2, {-110, -110}, "BACK", [&menu] { menu.levelp1(); }, pageButton);
  button(
      s, "LevelPanel2Next", page2, {110, -110}, "NEXT", [&menu] { menu.levelp3(); }, pageButton);
  auto& page3 = panel(s, "levelPanel3", canvas, false);
  levelPage(s, page3, 10, menu);
  button(
      s, "levelPanel3Prev", page3, {-110, -110}, "BACK", [&menu] { menu.levelp3back(); }, pageButton);

  auto& schoolPage = panel(s, "SchoolPanel", canvas, false);
  // School levels start at 1, so level 1 is entry 0 of SchoolNum and schoolRecords, one less than
  // its number.
  levelPage(s, schoolPage, 1, menu, /*school=*/true);
  button(
      s, "SchoolPanelBack", schoolPage, {0, -110}, "BACK", [&menu] { menu.LevelBackbtn(); }, pageButton);

  auto& levels = s.create("levels", &canvas);
  levels.addComponent<engine::RectTransform>().place({0.5f, 1}, {0, -90}, {700, 90});
  title(s, levels, "Title", {0, 0}, {700, 90}, "SELECT LEVEL", 56, st::kAmber);
  // Shown with every level page: how the bay must be parked in. Built after
  // the pages so that it lies over them and its button takes the pointer.
  auto& mode = button(
      s, "ParkingModebtn", levels, {0, -480}, "PARKING: ARCADE", [&menu] { menu.ToggleParkingMode(); },
      {420, 60}, st::kBlue, 26);
  // button() returns the Button and not its caption, so the caption is looked up among the
  // children.
  menu.ParkingModeText = mode.object().getComponentInChildren<engine::Text>();
  // The two sets, as tabs beside the title and below the coin box: the courses' pages and the school's.
  button(
      s, "CoursesTab", levels, {-520, -40}, "COURSES", [&menu] { menu.ShowCourses(); }, {220, 60}, st::kAmber,
      26);
  button(
      s, "SchoolTab", levels, {520, -40}, "SCHOOL", [&menu] { menu.ShowSchool(); }, {220, 60}, st::kGreen,
      26);
  // A sibling of the level pages and not their parent, so hiding a page leaves this heading, with
  // its tabs and mode button, as it was; it has to be switched separately.
  levels.setActive(false);

  auto& loading = panel(s, "LoadingPanel", canvas, false);
  loading.getComponent<engine::Image>()->color = st::kNight;
  title(s, loading, "Title", {0, 40}, {800, 80}, "LOADING", 52, st::kAmber);
  auto& bar = s.create("loadingbar", &loading);
  bar.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, {0, -60}, {720, 32});
  auto& slider = bar.addComponent<engine::Slider>();
  // The range is set before the value, so that the 0 at the end is judged against the final
  // limits. The player can't drag this bar, as it only shows progress.
  slider.minValue = 0;
  slider.maxValue = GUIs::kLoadingBarFull;
  slider.interactable = false;
  slider.backgroundColor = st::kCard;
  slider.fillColor = st::kAmber;
  slider.setValue(0);

  auto& quit = panel(s, "QuitPanel", canvas, false);
  quit.getComponent<engine::Image>()->color = st::kDim;
  auto& quitCard = card(s, quit, {0, 0}, {640, 340});
  title(s, quitCard, "Title", {0, 70}, {600, 80}, "Leave the yard?", 44, st::kWhite);
  // YES and NO hang on the page and not on the card; being created after the card, they lie over
  // it. The card is centred on the page, so the offsets are the same either way.
  auto& yes = button(
      s, "QuitYesButton", quit, {-140, -80}, "YES", [&menu] { menu.OnQuitYes(); }, {240, 72}, st::kRed);
  auto& no = button(
      s, "QuitNoButton", quit, {140, -80}, "NO", [&menu] { menu.OnQuitNo(); }, {240, 72}, st::kGreen);
  auto& quitKeys = quit.addComponent<driving::DialogKeys>();
  // The two lists run in parallel: entry 0 is YES and entry 1 is NO in both, and defaultChoice is
  // an index into them. Reordering one means changing all three.
  quitKeys.buttons = {&yes, &no};
  quitKeys.focusMarks = {&focusFrame(s, yes.object(), {240, 72}), &focusFrame(s, no.object(), {240, 72})};
  quitKeys.defaultChoice = 1;  // staying is the safe answer

  // The balance, top right, on a framed plate with a coin.
  auto& plate = widget(s, "CoinPlate", canvas, {-150, -50}, {240, 64}, st::kCardEdge, {1, 1});
  plate.getComponent<engine::Image>()->raycastTarget = false;
  widget(s, "CoinPlateInside", plate, {0, 0}, {232, 56}, st::kCard)
      .getComponent<engine::Image>()
      ->raycastTarget = false;
  auto& coin = widget(s, "Coin", plate, {-88, 0}, {40, 40}, Color::clear());
  coin.getComponent<engine::Image>()->raycastTarget = false;
  ui::icon(s, coin, engine::Image::Icon::Coin, {40, 40}, st::kAmber);
  auto& coins = s.create("Cashin", &plate);
  // The text box spans x = -65 to 105 and the coin ends at -68, so they just clear each other.
  // Aligned right, a longer balance grows towards the coin.
  coins.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, {20, 0}, {170, 56});
  auto& cashText = coins.addComponent<engine::Text>();
  cashText.fontSize = 36;
  cashText.color = st::kAmber;
  cashText.alignment = engine::TextAlignment::MiddleRight;

  miniAdPanel(s, canvas);

  *settingsSlot = &buildSettingsPanel(s, canvas);
  driving::GameSettings::applyStored();
  // One music player for the whole run, kept across scene loads.
  engine::Scene& kept = s.engine().persistentScene();
  // This build can run again when the menu is loaded anew, while the persistent scene still holds
  // the first player; without the test a second one would be added.
  if (!kept.findAny("Music")) kept.create("Music").addComponent<effects::MusicPlayer>();

  // The menu gets plain pointers to objects the scene has created. A new page needs its line here
  // as well, or the menu has no way to switch it.
  menu.MainPanel = &main;
  menu.LevelPanal = &page1;
  menu.LevelPanel2 = &page2;
  menu.levelPanel3 = &page3;
  menu.SchoolPanel = &schoolPage;
  menu.levels = &levels;
  menu.LoadingPanel = &loading;
  menu.QuitPanel = &quit;
  menu.loadingbar = &slider;
  menu.Cashin = &cashText;
}

}  // namespace scenes
