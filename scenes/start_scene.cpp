#include "scenes/start_scene.h"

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

namespace scenes {
namespace {

using engine::Color;
using engine::Vec2;

constexpr const char* kManagerName = "MediationManager";

engine::SceneObject& widget(engine::Scene& s, const char* name, engine::SceneObject& parent, Vec2 position,
                            Vec2 size, Color color) {
  auto& o = s.create(name, &parent);
  o.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, position, size);
  o.addComponent<engine::Image>().color = color;
  return o;
}

void label(engine::Scene& s, engine::SceneObject& parent, const char* text, float fontSize) {
  auto& o = s.create("Label", &parent);
  o.addComponent<engine::RectTransform>().stretch();
  auto& t = o.addComponent<engine::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = Color::white();
  t.alignment = engine::TextAlignment::MiddleCenter;
}

engine::SceneObject& spinner(engine::Scene& s, const char* name, engine::SceneObject& parent, Vec2 position) {
  auto& o = widget(s, name, parent, position, {96, 96}, Color{0.95f, 0.75f, 0.20f});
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
  if (engine::SceneObject* kept = e.persistentScene().findAny(kManagerName)) return *kept;
  auto& o = s.create(kManagerName);
  o.addComponent<engine::ads::MediationManager>();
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
  background.addComponent<engine::Image>().color = Color{0.10f, 0.14f, 0.20f};
  label(s, background, "BRAMBLEYARD", 64);

  auto& spin = spinner(s, "Spinner", canvas, {0, -200});

  // The second promoted game: its store link is what the loading panel waits for.
  auto& icon = widget(s, "MiniAdIcon1", canvas, {-520, 240}, {160, 160}, Color::white());
  icon.addComponent<adsdk::ScreenFader>();
  auto& promo = icon.addComponent<adsdk::MiniADdIcon2_script>();
  icon.addComponent<engine::Button>().addListener([&promo] { promo.OnMiniaddicon(); });

  auto& dialog = widget(s, "DownloadNewGameDialog", canvas, {0, 0}, {640, 360}, Color{0.16f, 0.22f, 0.32f});
  label(s, dialog, "A new version of the game is out. Get it now?", 28);
  auto& open = widget(s, "OpenButton", dialog, {-140, -120}, {220, 72}, Color{0.16f, 0.55f, 0.30f});
  label(s, open, "GET IT", 28);
  auto& cancel = widget(s, "CancelButton", dialog, {140, -120}, {220, 72}, Color{0.55f, 0.20f, 0.18f});
  label(s, cancel, "LATER", 28);
  dialog.setActive(false);

  auto& panel = widget(s, "Loading_Panel_NativeAd", canvas, {0, 0}, {1280, 720}, Color{0.08f, 0.10f, 0.14f});
  label(s, panel, "LOADING", 40);
  spinner(s, "PanelSpinner", panel, {0, -200});
  auto& start = panel.addComponent<frontend::NativeAdScene>();
  start.MiniAdIcon1 = &icon;
  start.MediationManagerObj = &manager;
  start.setEnabled(false);  // until a configuration has arrived or the dialog is answered
  panel.setActive(false);

  s.create("GameStartScript").addComponent<adsdk::GameStartScript>();

  auto& show = s.create("ShowLoadingPanel").addComponent<adsdk::ShowLoadingPanel>();
  show.DownloadNewGameDialog = &dialog;
  show.Loading_Panel_NativeAd = &panel;
  show.Spinner = &spin;
  open.addComponent<engine::Button>().addListener([&show] { show.OpenNewGameStoreLink(); });
  cancel.addComponent<engine::Button>().addListener([&show] { show.CanceledNewGameStoreLink(); });
}

}  // namespace scenes
