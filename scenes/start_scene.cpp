/*
 * Builds the start scene's objects and ties its scripts together. The mediation manager is found
 * or made first, then the canvas with its spinner, promotion icon, dialog and loading panel. The
 * scripts that steer them come last, because they are handed pointers to those widgets. The dialog
 * and the loading panel are built switched off, and ShowLoadingPanel receives both.
 */
#include "scenes/start_scene.h"

#include <string>

#include "adsdk/game_start_script.h"
#include "adsdk/mini_ad_icon_scripts.h"
#include "adsdk/screen_fader.h"
#include "adsdk/show_loading_panel.h"
#include "effects/spinner_script.h"
#include "engine/ads/mediation_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "frontend/native_ad_scene.h"
#include "scenes/ui_builders.h"
#include "scenes/ui_style.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Vec2;

using ui::backdrop;
using ui::label;
using ui::title;
using ui::widget;

// Used both to make the manager and to find it again; were the two names to differ, each visit
// would make another one.
constexpr const char* kManagerName = "MediationManager";

engine::SceneObject& spinner(engine::Scene& s, const char* name, engine::SceneObject& parent, Vec2 position) {
  auto& o = widget(s, name, parent, position, {96, 96}, Color{0.95f, 0.75f, 0.20f});
  // Dereferenced without a check, so this relies on widget() having put an Image on the object.
  auto& image = *o.getComponent<engine::Image>();
  image.fillMethod = engine::Image::FillMethod::Radial360;
  image.shape = engine::Image::Shape::Ring;  // a loading ring, not a pie
  image.ringThickness = 0.3f;
  auto& spin = o.addComponent<effects::SpinnerScript>();
  spin.circularSilder = &image;
  spin.time = 1.5f;
  return o;
}

// The SDK's manager lives for the whole process: the first visit of the
// start scene makes it, later visits find it.
engine::SceneObject& mediationManager(engine::Scene& s) {
  engine::Engine& e = s.engine();
  // Looks in the persistent scene and not in `s`, which is being built afresh and does not hold
  // the kept manager.
  if (engine::SceneObject* kept = e.persistentScene().findAny(kManagerName)) return *kept;
  auto& o = s.create(kManagerName);
  o.addComponent<engine::ads::MediationManager>();
  // Without this the manager would go away with the start scene, and the next visit would make a
  // new one.
  e.keepAcrossLoads(o);
  return o;
}

}  // namespace

void buildStartScene(engine::Scene& s) {
  engine::SceneObject& manager = mediationManager(s);

  auto& canvas = s.create("Canvas");
  canvas.addComponent<engine::Canvas>();
  canvas.addComponent<engine::RectTransform>().stretch();
  auto& background = s.create("Background", &canvas);
  background.addComponent<engine::RectTransform>().stretch();
  background.addComponent<engine::Image>().color = style::kNight;
  backdrop(s, background);
  title(s, background, "Title", {0, 150}, {1000, 100}, "BRAMBLEYARD", 88, style::kAmber);
  title(s, background, "Subtitle", {0, 72}, {1000, 50}, "HEAVY PARKING", 36, style::kWhite);

  auto& spin = spinner(s, "Spinner", canvas, {0, -200});

  // The second promoted game: its store link is what the loading panel waits for.
  auto& icon = widget(s, "MiniAdIcon1", canvas, {-520, 240}, {160, 160}, Color::white());
  icon.addComponent<adsdk::ScreenFader>();
  auto& promo = icon.addComponent<adsdk::MiniADdIcon2_script>();
  icon.addComponent<engine::Button>().addListener([&promo] { promo.OnMiniaddicon(); });

  // Title, question and buttons are children of the dialog, not of the card, so their positions
  // count from the dialog's centre. The buttons, 240 wide at -140 and 140, leave a gap of 40
  // between them and end at 260, inside the card's half width of 324.
  auto& dialog = widget(s, "DownloadNewGameDialog", canvas, {0, 0}, {1280, 720}, style::kDim);
  auto& frame = widget(s, "CardEdge", dialog, {0, 0}, {648 + 2 * style::kEdge, 360 + 2 * style::kEdge},
                       style::kCardEdge);
  widget(s, "Card", frame, {0, 0}, {648, 360}, style::kCard);
  title(s, dialog, "Title", {0, 110}, {600, 60}, "UPDATE AVAILABLE", 40, style::kAmber);
  auto& question = s.create("Question", &dialog);
  question.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, {0, 20}, {600, 90});
  auto& q = question.addComponent<engine::Text>();
  q.text = "A new version of the game is out.\nGet it now?";
  q.fontSize = 30;
  q.color = style::kWhite;
  q.alignment = engine::TextAlignment::MiddleCenter;
  // The two buttons get their listeners only at the end of the function, since those call
  // ShowLoadingPanel, which does not exist yet.
  auto& open = widget(s, "OpenButton", dialog, {-140, -110}, {240, 76}, style::kAmber);
  label(s, open, "GET IT", 30, style::kInk);
  auto& cancel = widget(s, "CancelButton", dialog, {140, -110}, {240, 76}, style::kBlue);
  label(s, cancel, "LATER", 30);
  dialog.setActive(false);

  auto& panel = widget(s, "Loading_Panel_NativeAd", canvas, {0, 0}, {1280, 720}, style::kNight);
  title(s, panel, "Title", {0, 40}, {800, 80}, "LOADING", 52, style::kAmber);
  spinner(s, "PanelSpinner", panel, {0, -200});
  // Two switches hold this script back: its own enabled flag and the panel's active flag.
  // Switching the panel on is therefore not enough to start it; the component has to be enabled as
  // well.
  auto& start = panel.addComponent<frontend::NativeAdScene>();
  start.MiniAdIcon1 = &icon;
  start.MediationManagerObj = &manager;
  start.setEnabled(false);  // until a configuration has arrived or the dialog is answered
  panel.setActive(false);

  // This script and ShowLoadingPanel sit on objects of their own outside the canvas, so switching
  // the dialog or the panel on and off does not touch them.
  s.create("GameStartScript").addComponent<adsdk::GameStartScript>();

  auto& show = s.create("ShowLoadingPanel").addComponent<adsdk::ShowLoadingPanel>();
  show.DownloadNewGameDialog = &dialog;
  show.Loading_Panel_NativeAd = &panel;
  show.AdSdkStartUp = &start;
  show.Spinner = &spin;
  // Capturing `show` by reference binds to the component itself, not to the local name, so the
  // listener stays valid after this function returns, for as long as the component lives.
  open.addComponent<engine::Button>().addListener([&show] { show.OpenNewGameStoreLink(); });
  cancel.addComponent<engine::Button>().addListener([&show] { show.CanceledNewGameStoreLink(); });
}

}  // namespace scenes
