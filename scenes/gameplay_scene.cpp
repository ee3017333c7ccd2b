#include "scenes/gameplay_scene.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "course/camorbit.h"
#include "course/fail_script.h"
#include "course/newone.h"
#include "course/parking_bar_script.h"
#include "course/player_car.h"
#include "course/pplayer.h"
#include "course/smooth_follow1.h"
#include "driving/play_ui.h"
#include "driving/progress_keys.h"
#include "engine/base/files.h"
#include "engine/core/application.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs.h"
#include "engine/render/graphics_quality.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scale_pulse.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "scenes/course_loader.h"
#include "scenes/driving_controls.h"
#include "scenes/scenery.h"
#include "scenes/sound_wiring.h"
#include "scenes/ui_builders.h"
#include "scenes/ui_style.h"
#include "scenes/vehicle_factory.h"
#include "vehicle/autopilot.h"
#include "vehicle/vehicle_camera.h"

namespace scenes {

using driving::PlayUI;
using engine::Color;
using engine::SceneObject;
using Icon = engine::Image::Icon;
using engine::Vec2;
using engine::Vec3;
namespace st = style;

void FollowDrivenVehicle::update() {
  // The common frame, a camera that follows a vehicle still switched on, returns
  // here before the rest is set up.
  if (camera_ && camera_->target && camera_->target->object().activeInHierarchy()) return;
  retarget();
}

void FollowDrivenVehicle::retarget() {
  if (!camera_) camera_ = object().getComponent<vehicle::VehicleCamera>();
  vehicle::VehicleCamera* follow = camera_;
  if (!follow) return;
  if (follow->target && follow->target->object().activeInHierarchy()) return;
  SceneObject* driven = engine::Engine::current().findWithTag("Player");
  follow->target = driven ? &driven->transform : nullptr;
}

void HoldAxisButton::update() {
  // The common frame, a found button that is up while nothing is added, returns
  // here before the rest is set up.
  if (button_ && !button_->pressed && !holding_) return;
  follow();
}

void HoldAxisButton::follow() {
  if (!button_) button_ = object().getComponent<engine::Button>();
  const engine::Button* button = button_;
  const bool held = button && button->pressed && button->usable();
  if (held == holding_) return;
  holding_ = held;
  engine::Input::setVirtualAxis(axis, engine::Input::virtualAxis(axis) + (held ? value : -value));
}

void HoldAxisButton::onDisable() {
  if (!holding_) return;
  holding_ = false;
  engine::Input::setVirtualAxis(axis, engine::Input::virtualAxis(axis) - value);
}

namespace {

constexpr float kGoalAboveRoad = 1.5f;  // the goal volume's centre above the road (m); the course data agrees
const Vec3 kGoalSize{10, 4, 14};        // the parking bay: width, height, length along its heading (m)

// ---- widgets ----------------------------------------------------------------

SceneObject& widget(engine::Scene& s, const std::string& name, SceneObject& parent, Vec2 anchor,
                    Vec2 position, Vec2 size) {
  auto& o = s.create(name, &parent);
  o.addComponent<engine::RectTransform>().place(anchor, position, size);
  return o;
}

SceneObject& panel(engine::Scene& s, const std::string& name, SceneObject& parent, Color colour) {
  auto& o = s.create(name, &parent);
  o.addComponent<engine::RectTransform>().stretch();
  o.addComponent<engine::Image>().color = colour;
  return o;
}

engine::Text& label(engine::Scene& s, const std::string& name, SceneObject& parent, Vec2 anchor,
                    Vec2 position, Vec2 size, const std::string& text, float fontSize = 28) {
  auto& o = widget(s, name, parent, anchor, position, size);
  auto& t = o.addComponent<engine::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = Color::white();
  t.alignment = engine::TextAlignment::MiddleCenter;
  return t;
}

SceneObject& button(engine::Scene& s, const std::string& name, SceneObject& parent, Vec2 anchor,
                    Vec2 position, Vec2 size, const std::string& caption, std::function<void()> action,
                    Color colour = st::kBlue, float fontSize = 28) {
  auto& o = widget(s, name, parent, anchor, position, size);
  o.addComponent<engine::Image>().color = colour;
  auto& b = o.addComponent<engine::Button>();
  if (action) b.addListener(std::move(action));
  auto& text = label(s, "Label", o, {0.5f, 0.5f}, {0, 0}, size, caption, fontSize);
  text.color = colour == st::kAmber ? st::kInk : st::kWhite;
  text.object().getComponent<engine::RectTransform>()->stretch();
  return o;
}

// A text with a soft shadow a few pixels down and right.
engine::Text& title(engine::Scene& s, const std::string& name, SceneObject& parent, Vec2 anchor,
                    Vec2 position, Vec2 size, const std::string& text, float fontSize,
                    Color colour = st::kAmber) {
  label(s, name + "Shadow", parent, anchor, position + Vec2{3, -3}, size, text, fontSize).color = st::kShadow;
  auto& t = label(s, name, parent, anchor, position, size, text, fontSize);
  t.color = colour;
  return t;
}

// A framed card: an amber edge round a plain inside. Decoration only: it takes no pointer.
SceneObject& card(engine::Scene& s, const std::string& name, SceneObject& parent, Vec2 anchor, Vec2 position,
                  Vec2 size, Color inside = st::kCard) {
  auto& edge = widget(s, name + "Edge", parent, anchor, position, size + Vec2{2 * st::kEdge, 2 * st::kEdge});
  auto& edgeImage = edge.addComponent<engine::Image>();
  edgeImage.color = st::kCardEdge;
  edgeImage.raycastTarget = false;
  auto& o = widget(s, name, edge, {0.5f, 0.5f}, {0, 0}, size);
  auto& image = o.addComponent<engine::Image>();
  image.color = inside;
  image.raycastTarget = false;
  return o;
}

// A call to the controller of the running scene, for a button.
std::function<void()> onController(void (PlayUI::*operation)()) {
  return [operation] {
    if (PlayUI::inst) (PlayUI::inst->*operation)();
  };
}

engine::Slider& tallyBar(engine::Scene& s, const std::string& name, SceneObject& parent, float y, float max) {
  auto& o = widget(s, name, parent, {0.5f, 0.5f}, {40, y}, {420, 28});
  auto& bar = o.addComponent<engine::Slider>();
  bar.backgroundColor = st::kNight;
  bar.fillColor = st::kAmber;
  bar.minValue = 0;
  bar.maxValue = max;
  bar.wholeNumbers = false;  // counting steps below one half must not be swallowed
  bar.interactable = false;
  bar.setValue(0);
  return bar;
}

SceneObject& staticBox(engine::Scene& s, const std::string& name, SceneObject* parent, Vec3 localPosition,
                       Vec3 size, Color colour) {
  auto& o = s.create(name, parent);
  o.transform.setLocalPosition(localPosition);
  o.addComponent<engine::MeshRenderer>(engine::Primitive::Box, size, colour);
  return o;
}

SceneObject& camera(engine::Scene& s, const std::string& name, SceneObject* parent = nullptr) {
  auto& o = s.create(name, parent);
  o.addComponent<engine::Camera>().farClip = 1500;
  return o;
}

engine::Quat yaw(float degrees) { return engine::Quat::euler(0, degrees, 0); }

struct Ui {
  SceneObject* canvas = nullptr;
  SceneObject* rcPanel = nullptr;
  SceneObject* pausePanel = nullptr;
  SceneObject* selectionPanel = nullptr;
  SceneObject* buyButton = nullptr;
  SceneObject* selectButton = nullptr;
  SceneObject* purchasedText = nullptr;
  SceneObject* lowCashText = nullptr;
  SceneObject* lockImage = nullptr;
  SceneObject* carPanel = nullptr;
  SceneObject* carPanelButton = nullptr;
  SceneObject* loading = nullptr;
  SceneObject* failPanel = nullptr;
  SceneObject* failText = nullptr;
  SceneObject* pointsPanel = nullptr;
  SceneObject* completePanel = nullptr;
  SceneObject* parkingBar = nullptr;
  engine::Slider* parkingSlider = nullptr;
  engine::Slider* timeBar = nullptr;
  engine::Slider* stuntsBar = nullptr;
  engine::Slider* bonusBar = nullptr;
  engine::Text* timeText = nullptr;
  engine::Text* stuntsText = nullptr;
  engine::Text* bonusText = nullptr;
  engine::Text* cashEarned = nullptr;
  engine::Text* cash = nullptr;
  engine::Text* cashRequired = nullptr;
};

Ui buildUi(engine::Scene& s) {
  Ui ui;
  auto& canvas = s.create("Canvas");
  canvas.addComponent<engine::Canvas>();
  canvas.addComponent<engine::RectTransform>().stretch();
  ui.canvas = &canvas;

  // The balance, top left, on a framed plate with a coin.
  auto& coins = card(s, "CoinBox", canvas, {0, 1}, {140, -44}, {232, 56});
  ui::icon(s, widget(s, "Coin", coins, {0.5f, 0.5f}, {-88, 0}, {40, 40}), Icon::Coin, {40, 40}, st::kAmber);
  ui.cash = &label(s, "cash", coins, {0.5f, 0.5f}, {20, 0}, {170, 56}, " 0", 34);
  ui.cash->color = st::kAmber;

  // Showroom: paging, price, lock, buy and select.
  auto& room = s.create("CarSelectionPanel", &canvas);
  room.addComponent<engine::RectTransform>().stretch();
  ui.selectionPanel = &room;
  title(s, "RoomTitle", room, {0.5f, 1}, {0, -48}, {800, 70}, "CHOOSE YOUR TRUCK", 48);
  button(s, "previousbtn", room, {0, 0.5f}, {90, 0}, {110, 110}, "<", onController(&PlayUI::PreviousModleBtn),
         st::kAmber, 56);
  button(s, "nextbtn", room, {1, 0.5f}, {-90, 0}, {110, 110}, ">", onController(&PlayUI::NextModleBtn),
         st::kAmber, 56);
  // Buy and select share one place: only one of them shows at a time. The
  // price rides on the buy button, so it goes with it.
  ui.buyButton = &button(s, "buybtn", room, {0.5f, 0}, {0, 80}, {300, 84}, "BUY",
                         onController(&PlayUI::buyCars), st::kAmber, 36);
  auto& tag = card(s, "PriceTag", *ui.buyButton, {0.5f, 1}, {0, 42}, {220, 52});
  ui::icon(s, widget(s, "Coin", tag, {0.5f, 0.5f}, {-80, 0}, {36, 36}), Icon::Coin, {36, 36}, st::kAmber);
  ui.cashRequired = &label(s, "CashRequired", tag, {0.5f, 0.5f}, {16, 0}, {170, 52}, "", 32);
  ui.cashRequired->color = st::kAmber;
  ui.buyButton->setActive(false);  // the stored model is always an owned one
  ui.selectButton = &button(s, "Selectbtn", room, {0.5f, 0}, {0, 80}, {300, 84}, "SELECT",
                            onController(&PlayUI::ModleSelctionBtn), st::kGreen, 36);
  auto& lock = widget(s, "LockImage", room, {0.5f, 1}, {0, -130}, {280, 64});
  lock.addComponent<engine::Image>().color = st::kRed;
  label(s, "LockLabel", lock, {0.5f, 0.5f}, {0, 0}, {280, 64}, "LOCKED", 34);
  lock.setActive(false);
  ui.lockImage = &lock;
  // The purchase notices: a dark plate under the lock badge, the text in the notice's colour.
  struct Notice {
    SceneObject** slot;
    const char* name;
    const char* text;
    Color colour;
  };
  for (const Notice& n :
       {Notice{&ui.purchasedText, "PurchasedText", "PURCHASED!", Color{0.45f, 0.92f, 0.55f}},
        Notice{&ui.lowCashText, "LowCashText", "NOT ENOUGH COINS", Color{1, 0.55f, 0.48f}}}) {
    auto& notice = label(s, n.name, room, {0.5f, 0.5f}, {0, 150}, {560, 70}, n.text, 36);
    notice.color = n.colour;
    auto& plate = notice.object().addComponent<engine::Image>();
    plate.color = st::kNight.withAlpha(0.88f);
    plate.raycastTarget = false;
    *n.slot = &notice.object();
    notice.object().setActive(false);
  }

  // Driving controls: pedals, steering, pause, the camera pull-in, the vehicle-control button.
  auto& rc = s.create("RcPanel", &canvas);
  rc.addComponent<engine::RectTransform>().stretch();
  ui.rcPanel = &rc;
  struct Pedal {
    const char* name;
    Vec2 anchor, position;
    const char* caption;
    const char* axis;
    float value;
    Color colour;
  };
  std::vector<SceneObject*> steerButtons;
  // Dark glass with white marks reads over the sky and the road alike; the
  // pedals keep their colours.
  const Color glass{0.04f, 0.06f, 0.11f, 0.5f};
  for (const Pedal& p :
       {Pedal{"SteerLeftbtn", {0, 0}, {90, 90}, "<", "Steer", -1, glass},
        Pedal{"SteerRightbtn", {0, 0}, {230, 90}, ">", "Steer", 1, glass},
        Pedal{"Throttlebtn", {1, 0}, {-90, 110}, "GO", "Throttle", 1, st::kGreen.withAlpha(0.8f)},
        Pedal{"Brakebtn", {1, 0}, {-230, 90}, "BRAKE", "Throttle", -1, st::kRed.withAlpha(0.8f)},
        Pedal{"Handbrakebtn", {1, 0}, {-230, 220}, "P", "Handbrake", 1, glass}}) {
    auto& b = button(s, p.name, rc, p.anchor, p.position, {120, 120}, p.caption, nullptr, p.colour,
                     p.caption[1] ? 26 : 44);
    auto& hold = b.addComponent<HoldAxisButton>();
    hold.axis = p.axis;
    hold.value = p.value;
    if (std::string_view(p.axis) == "Steer") steerButtons.push_back(&b);
  }
  // The other steering layout: a wheel in the bottom-left corner.
  auto& wheel = button(s, "SteeringWheel", rc, {0, 0}, {160, 130}, {220, 220}, "", nullptr,
                       Color{0.86f, 0.88f, 0.92f, 0.95f});
  wheel.getComponent<engine::Image>()->icon = Icon::SteeringWheel;
  wheel.addComponent<SteeringWheel>();
  canvas.addComponent<PauseKey>();
  auto& layout = rc.addComponent<ControlLayout>();
  layout.buttonsLayout = steerButtons;
  layout.wheelLayout = {&wheel};
  ui::icon(s, button(s, "pausebtn", rc, {1, 1}, {-60, -50}, {90, 70}, "", onController(&PlayUI::OnPause)),
           Icon::Pause, {54, 54});
  ui::icon(s,
           button(s, "camreversebtn", rc, {1, 1}, {-170, -50}, {110, 70}, "",
                  onController(&PlayUI::cameraReverse)),
           Icon::Camera, {60, 60});
  ui.carPanelButton = &button(s, "CarcPanellbtn", rc, {0, 1}, {94, -130}, {148, 70}, "TRUCK",
                              onController(&PlayUI::ShowCarCpanel), st::kAmber);
  ui.carPanelButton->addComponent<engine::ScalePulse>();
  rc.setActive(false);

  // Vehicle-control panel: slides in from the left (time stops), out again.
  auto& carPanel = widget(s, "CarcPanell", canvas, {0, 0.5f}, {-300, 0}, {560, 380});
  carPanel.addComponent<engine::Image>().color = st::kCard;
  title(s, "Title", carPanel, {0.5f, 1}, {0, -36}, {500, 50}, "VEHICLE", 36);
  label(s, "ControlsHelp", carPanel, {0.5f, 1}, {0, -120}, {520, 120},
        "Arrows or WASD drive, Space is the handbrake, Esc pauses.\n"
        "A game controller: triggers drive, left stick steers.\n"
        "On screen, steer with buttons or with a wheel:",
        20);
  auto* controls = &layout;
  button(s, "ButtonsLayoutbtn", carPanel, {0.5f, 0.5f}, {-120, -40}, {200, 70}, "BUTTONS",
         [controls] { controls->useButtons(); });
  button(s, "WheelLayoutbtn", carPanel, {0.5f, 0.5f}, {120, -40}, {200, 70}, "WHEEL",
         [controls] { controls->useWheel(); });
  button(s, "CarcPanelClosebtn", carPanel, {0.5f, 0}, {-120, 60}, {200, 70}, "CLOSE",
         onController(&PlayUI::HideCarCpanel), st::kRed);
  // The graphics quality, stored at once; the renderer applies it from the next frame.
  auto& graphics = button(s, "GraphicsQualitybtn", carPanel, {0.5f, 0}, {120, 60}, {200, 70}, "", nullptr);
  engine::Text* graphicsText = graphics.transform.child(0)->object().getComponent<engine::Text>();
  graphicsText->fontSize = 22;
  graphicsText->text = std::string("GRAPHICS ") + engine::qualityName(engine::activeQuality());
  graphics.getComponent<engine::Button>()->addListener([graphicsText] {
    const engine::GraphicsQuality next = engine::nextQuality(engine::activeQuality());
    engine::storeQuality(next);
    graphicsText->text = std::string("GRAPHICS ") + engine::qualityName(next);
  });
  auto& slide = carPanel.addComponent<engine::Animator>();
  slide.unscaledTime = true;  // the panel stops game time while it is open
  engine::AnimatorState in;
  in.anchoredPosition = engine::Track<Vec2>{{-300, 0}, {300, 0}};
  engine::AnimatorState out;
  out.anchoredPosition = engine::Track<Vec2>{{300, 0}, {-300, 0}};
  slide.addState("CntPanel2", in);
  slide.addState("CntPanel3", out);
  ui.carPanel = &carPanel;

  // Dialogs live under "Outer", whose animator (off until a dialog asks for the
  // delay) pops them in after a moment. Real time: dialogs come up with the
  // world slowed or stopped.
  auto& outer = s.create("Outer", &canvas);
  outer.addComponent<engine::RectTransform>().stretch();
  auto& delay = outer.addComponent<engine::Animator>();
  delay.unscaledTime = true;
  engine::AnimatorState popIn;
  popIn.delay = 1.5f;
  popIn.duration = 0.3f;
  popIn.ease = engine::Ease::EaseOut;
  popIn.localScale = engine::Track<Vec3>{{0.01f, 0.01f, 1}, {1, 1, 1}};
  delay.addState("ButtonsIn", popIn);
  delay.defaultState = "ButtonsIn";
  delay.setEnabled(false);

  auto& pause = panel(s, "PausePanel", outer, st::kDim);
  card(s, "PauseCard", pause, {0.5f, 0.5f}, {0, 0}, {460, 480});
  title(s, "Title", pause, {0.5f, 0.5f}, {0, 170}, {440, 80}, "PAUSED", 56);
  button(s, "resumebtn", pause, {0.5f, 0.5f}, {0, 50}, {320, 84}, "RESUME", onController(&PlayUI::OnResume),
         st::kGreen, 32);
  button(s, "restartbtn", pause, {0.5f, 0.5f}, {0, -55}, {320, 84}, "RESTART",
         onController(&PlayUI::OnRestart), st::kBlue, 32);
  button(s, "homebtn", pause, {0.5f, 0.5f}, {0, -160}, {320, 84}, "HOME", onController(&PlayUI::OnHome),
         st::kRed, 32);
  pause.setActive(false);
  ui.pausePanel = &pause;

  auto& fail = panel(s, "FailPanel", outer, Color{0.20f, 0.02f, 0.02f, 0.55f});
  card(s, "FailCard", fail, {0.5f, 0.5f}, {0, -30}, {740, 300});
  title(s, "Title", fail, {0.5f, 0.5f}, {0, 60}, {700, 80}, "LEVEL FAILED", 56, st::kRed);
  label(s, "FailHint", fail, {0.5f, 0.5f}, {0, 0}, {700, 40}, "Mind the spikes and keep to the road", 26);
  button(s, "FailRestartbtn", fail, {0.5f, 0.5f}, {-170, -95}, {300, 84}, "RESTART",
         onController(&PlayUI::OnRestart), st::kBlue, 32);
  button(s, "FailHomebtn", fail, {0.5f, 0.5f}, {170, -95}, {300, 84}, "HOME", onController(&PlayUI::OnHome),
         st::kRed, 32);
  fail.setActive(false);
  ui.failPanel = &fail;
  // Shown at the touch, before the panel comes: a red plate above where the panel's card will be.
  auto& failText = label(s, "FailText", canvas, {0.5f, 0.5f}, {0, 245}, {520, 90}, "CRASHED!", 60);
  auto& failPlate = failText.object().addComponent<engine::Image>();
  failPlate.color = st::kRed;
  failPlate.raycastTarget = false;
  ui.failText = &failText.object();
  ui.failText->setActive(false);

  auto& points = panel(s, "PointsPanel", canvas, st::kDim);
  card(s, "PointsCard", points, {0.5f, 0.5f}, {0, -10}, {840, 380});
  title(s, "Title", points, {0.5f, 0.5f}, {0, 125}, {600, 70}, "RESULTS", 56);
  struct Row {
    const char* label;
    const char* caption;
    const char* bar;
    const char* count;
    float y, max;
    engine::Slider** slider;
    engine::Text** text;
  };
  for (const Row& r :
       {Row{"TimeLabel", "TIME", "TimeSlider", "TTimeText", 40, 100, &ui.timeBar, &ui.timeText},
        Row{"StuntsLabel", "STUNTS", "StuntsSlider", "SStuntsText", -40, 149, &ui.stuntsBar, &ui.stuntsText},
        Row{"BonusLabel", "BONUS", "BonusSlider", "BBonusText", -120, 49, &ui.bonusBar, &ui.bonusText}}) {
    auto& name = label(s, r.label, points, {0.5f, 0.5f}, {-310, r.y}, {180, 44}, r.caption, 30);
    name.alignment = engine::TextAlignment::MiddleLeft;
    *r.slider = &tallyBar(s, r.bar, points, r.y, r.max);
    auto& count = label(s, r.count, points, {0.5f, 0.5f}, {330, r.y}, {140, 44}, "+0", 32);
    count.color = st::kAmber;
    count.alignment = engine::TextAlignment::MiddleRight;
    *r.text = &count;
  }
  points.setActive(false);
  ui.pointsPanel = &points;

  auto& complete = panel(s, "CompletePanel", outer, st::kDim);
  card(s, "CompleteCard", complete, {0.5f, 0.5f}, {0, 0}, {1020, 420});
  title(s, "Title", complete, {0.5f, 0.5f}, {0, 140}, {900, 80}, "LEVEL COMPLETE", 60);
  label(s, "EarnedLabel", complete, {0.5f, 0.5f}, {0, 70}, {500, 40}, "COINS EARNED", 26);
  ui.cashEarned = &label(s, "cashEarned", complete, {0.5f, 0.5f}, {0, 20}, {400, 64}, "", 52);
  ui.cashEarned->color = st::kAmber;
  button(s, "CompleteRestartbtn", complete, {0.5f, 0.5f}, {-330, -110}, {300, 84}, "RESTART",
         onController(&PlayUI::OnCompleteRestart), st::kBlue, 32);
  button(s, "CompleteHomebtn", complete, {0.5f, 0.5f}, {0, -110}, {300, 84}, "HOME",
         onController(&PlayUI::OnHome), st::kRed, 32);
  button(s, "Nextlevelbtn", complete, {0.5f, 0.5f}, {330, -110}, {300, 84}, "NEXT",
         onController(&PlayUI::OnNext), st::kGreen, 32);
  complete.setActive(false);
  ui.completePanel = &complete;

  auto& bar = widget(s, "ParkingBar", canvas, {0.5f, 1}, {0, -60}, {360, 24});
  ui.parkingSlider = &bar.addComponent<engine::Slider>();
  bar.setActive(false);
  ui.parkingBar = &bar;

  auto& loading = panel(s, "Loadingg", canvas, st::kNight);
  title(s, "Text", loading, {0.5f, 0.5f}, {0, 30}, {600, 80}, "LOADING...", 56);
  label(s, "Hint", loading, {0.5f, 0.5f}, {0, -50}, {900, 50}, "Drive to the yellow bay and park inside it",
        28);
  loading.setActive(false);
  ui.loading = &loading;
  return ui;
}

// ---- world ----------------------------------------------------------------

// The showroom set, built round the start: floor, back wall, two pillars and a roof.
SceneObject& buildGarage(engine::Scene& s, const Pose& start) {
  auto& garage = s.create("garage");
  garage.transform.setPositionAndRotation(start.position, yaw(start.yaw));
  const Color concrete{0.62f, 0.62f, 0.60f};
  staticBox(s, "GarageFloor", &garage, {0, -1.48f, 0}, {16, 0.04f, 16}, Color{0.35f, 0.36f, 0.40f});
  staticBox(s, "GarageBack", &garage, {0, 3, -8}, {16, 9, 0.4f}, concrete);
  staticBox(s, "GarageLeft", &garage, {-8, 3, 0}, {0.4f, 9, 16}, concrete);
  staticBox(s, "GarageRight", &garage, {8, 3, 0}, {0.4f, 9, 16}, concrete);
  // Lamps inside light the showroom: its roof throws no shadow on the model.
  staticBox(s, "GarageRoof", &garage, {0, 7.6f, -2}, {16, 0.3f, 12}, concrete)
      .getComponent<engine::MeshRenderer>()
      ->castShadow = false;
  return garage;
}

SceneObject& buildGoal(engine::Scene& s, const Ui& ui, SceneObject& rccam) {
  auto& goal = s.create("Endpoint");
  auto& volume = goal.addComponent<engine::BoxCollider>();
  volume.isTrigger = true;
  volume.size = kGoalSize;
  goal.addComponent<engine::MeshRenderer>(engine::Primitive::Box, Vec3{kGoalSize.x, 0.06f, kGoalSize.z},
                                          Color{0.95f, 0.82f, 0.12f})
      .offset = {0, -kGoalAboveRoad + 0.04f, 0};
  auto& anim = goal.addComponent<engine::Animator>();
  anim.setBool("cal", true);

  auto& effect = s.create("shashka", &goal);
  effect.addComponent<engine::MeshRenderer>(engine::Primitive::Sphere, Vec3{6, 6, 6},
                                            Color{1, 0.9f, 0.3f, 0.5f});
  effect.setActive(false);
  addArrivalSound(effect);

  auto& finish = camera(s, "finalCam", &goal);
  finish.transform.setLocalPosition({14, 8, 14});
  finish.addComponent<course::camorbit>().target = &goal;
  finish.setActive(false);

  auto& bar = goal.addComponent<course::ParkingbarScript>();
  bar.ParkingBar = ui.parkingBar;
  bar.CompletePanel = ui.completePanel;
  bar.rcpanel = ui.rcPanel;
  bar.PointsPanel = ui.pointsPanel;
  bar.PBar = ui.parkingSlider;
  bar.TimeSlider = ui.timeBar;
  bar.BonusSlider = ui.bonusBar;
  bar.StuntsSlider = ui.stuntsBar;
  bar.anim = &anim;
  bar.rccam = &rccam;
  bar.finalCam = &finish;
  bar.shashka = &effect;
  bar.BBonusText = ui.bonusText;
  bar.SStuntsText = ui.stuntsText;
  bar.TTimeText = ui.timeText;
  bar.cashEarned = ui.cashEarned;
  return goal;
}

}  // namespace

void buildGamePlayScene(engine::Scene& s) {
  const std::string assets = engine::Files::assetFolder().string();
  std::vector<CourseData> courses;
  for (int level = 0; level < PlayUI::kLevelCount; ++level)
    courses.push_back(loadCourse(coursePath(assets, level)));
  const std::vector<VehicleModel> models = loadVehicleModels(assets + "/vehicles.json");

  // The level about to be laid out: vehicles and garage stand at its start.
  const int32_t stored = engine::PreferenceStore::getInt(driving::keys::kLevelNumber, 0);
  const bool hasCourse = stored >= 0 && stored < PlayUI::kLevelCount;
  const CourseData* course = hasCourse ? &courses[static_cast<size_t>(stored)] : nullptr;
  const Pose start = course ? course->start : Pose{{0, 1.5f, 0}, 0};

  auto& manager = s.create("GameManager");
  auto& play = manager.addComponent<PlayUI>();
  manager.addComponent<course::newone>();

  Ui ui = buildUi(s);

  // Cameras: the showroom's, in front of the vehicle; the driving one, off until a model is chosen.
  auto& carscam = camera(s, "carscam");
  {
    const engine::Quat turn = yaw(start.yaw);
    const Vec3 eye = start.position + turn * Vec3{5.5f, 1.8f, 9.5f};
    carscam.transform.setPosition(eye);
    carscam.transform.lookAt(start.position + Vec3{0, 0.5f, 0});
  }
  auto& rccam = camera(s, "rccam");
  rccam.tag = "MainCamera";
  rccam.transform.setPositionAndRotation(start.position + yaw(start.yaw) * Vec3{0, 8, -24}, yaw(start.yaw));
  rccam.addComponent<vehicle::VehicleCamera>();
  rccam.addComponent<course::SmoothFollow1>().setEnabled(false);
  rccam.addComponent<FollowDrivenVehicle>();
  rccam.setActive(false);

  auto& garage = buildGarage(s, start);

  auto& goal = buildGoal(s, ui, rccam);
  std::vector<SceneObject*> placements;
  for (int i = 0; i < 4; ++i) {
    // Placements 0 and 3 are the goals of levels 0 and 3; the other two mark the goals of levels 1 and 2.
    const Pose& at = courses[static_cast<size_t>(i)].goal;
    auto& p = s.create("Endpos" + std::to_string(i));
    p.transform.setPositionAndRotation(at.position, yaw(at.yaw));
    placements.push_back(&p);
  }
  // Where the goal stays when the stored level has no course: level 0's place.
  goal.transform.setPositionAndRotation(placements[0]->transform.position(), yaw(180));

  auto& boundary = s.create("boundery");
  boundary.transform.setPosition({0, kDefaultBoundaryY, 0});
  {
    auto& volume = boundary.addComponent<engine::BoxCollider>();
    volume.isTrigger = true;
    volume.size = {40000, 20, 40000};
    volume.center = {0, -10, 0};  // the volume's top is the boundary's height
    auto& fail = boundary.addComponent<course::FailScript>();
    fail.FailPanel = ui.failPanel;
    fail.FailText = ui.failText;
    fail.rcpanel = ui.rcPanel;
    fail.rccam = &rccam;
  }

  const FailWiring wiring{ui.failPanel, ui.failText, ui.rcPanel, &rccam};
  std::vector<SceneObject*> roots;
  for (const CourseData& c : courses) {
    char name[16];
    std::snprintf(name, sizeof name, "Course%02d", c.level);
    SceneObject& root = buildCourse(s, c, name, wiring);
    root.setActive(false);
    roots.push_back(&root);
  }

  // The boost effect newone switches on.
  auto& boost = s.create("Boost");
  boost.tag = "booost";
  auto& flame = s.create("BoostGlow", &boost);
  flame.transform.setPosition(start.position + Vec3{0, 9, 0});
  flame.addComponent<engine::MeshRenderer>(engine::Primitive::Sphere, Vec3{0.6f, 0.6f, 0.6f},
                                           Color{0.3f, 0.9f, 1.0f});
  flame.setActive(false);

  std::vector<SceneObject*> vehicles;
  const Stunt* firstStunt = course && !course->stunts.empty() ? &course->stunts.front() : nullptr;
  for (const VehicleModel& model : models) {
    SceneObject& v = buildVehicle(s, model);  // a root: the pickups look for the vehicle at the top
    v.transform.setPositionAndRotation(start.position, yaw(start.yaw));

    auto& blast = s.create("Blast", &v);
    blast.addComponent<engine::MeshRenderer>(engine::Primitive::Sphere, Vec3{5, 5, 5},
                                             Color{1, 0.45f, 0.1f, 0.6f});
    blast.setActive(false);
    addBlastSound(blast);

    auto& stunt = v.addComponent<course::player_Car>();
    stunt.Player_Car_Camera = &rccam;
    if (firstStunt) {
      // Each stunt's start volume hands over its own points; these are the first stunt's.
      auto* views =
          roots[static_cast<size_t>(stored)]->findChild("StuntStart 0")->getComponent<StuntViewpoints>();
      stunt.stunt_point_One = views->one;
      stunt.Stunt_Point_Two = views->two;
      stunt.Stunt_Point_Three = views->three;
    }
    auto& spikes = v.addComponent<course::Pplayer>();
    spikes.FailPanel = ui.failPanel;
    spikes.FailText = ui.failText;
    spikes.rcpanel = ui.rcPanel;
    spikes.blastobj = &blast;

    auto& pilot = v.addComponent<vehicle::Autopilot>();
    if (course) pilot.waypoints = course->waypoints;
    pilot.setEnabled(false);
    v.setActive(false);
    vehicles.push_back(&v);
  }
  // Headless runs draw nothing, and the cloud field would cost them as much as
  // the rest of the game's frame, so they get the sky object alone.
  addCloudySky(s, start.position, /*withCloudField=*/!engine::Application::headless());
  addWindTurbine(s, start.position, start.yaw);

  play.RcPanel = ui.rcPanel;
  play.PausePanel = ui.pausePanel;
  play.CarSelectionPanel = ui.selectionPanel;
  play.rccam = &rccam;
  play.carscam = &carscam;
  play.buybtn = ui.buyButton;
  play.Selectbtn = ui.selectButton;
  play.PurchasedText = ui.purchasedText;
  play.LowCashText = ui.lowCashText;
  play.LockImage = ui.lockImage;
  play.CarcPanell = ui.carPanel;
  play.CarcPanellbtn = ui.carPanelButton;
  play.Endpoint = &goal;
  play.boundery = &boundary;
  play.garage = &garage;
  play.Loadingg = ui.loading;
  play.levels = roots;
  play.CarModle = vehicles;
  play.Endposes = placements;
  play.cash = ui.cash;
  play.CashRequired = ui.cashRequired;
}

}  // namespace scenes
