#include "scenes/gameplay_ui.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "course/stranded_vehicle.h"
#include "driving/camera_views.h"
#include "driving/drive_gauges.h"
#include "driving/driving_controls.h"
#include "driving/guidance.h"
#include "driving/level_clock.h"
#include "driving/menu_keys.h"
#include "driving/minimap.h"
#include "driving/play_ui.h"
#include "driving/settings_panel.h"
#include "driving/showroom_card.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scale_pulse.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "progress/object_names.h"
#include "progress/player_settings.h"
#include "scenes/settings_ui.h"
#include "scenes/ui_builders.h"
#include "scenes/ui_style.h"
#include "vehicle/control_axes.h"

namespace scenes {
namespace {

// The notices that something went wrong, and the one said when progress was not stored.
const engine::Color kWarningColour{1, 0.55f, 0.48f};
constexpr const char* kSaveFailed = "PROGRESS COULD NOT BE SAVED";

using driving::PlayUI;
using engine::Color;
using engine::SceneObject;
using Icon = engine::Image::Icon;
using engine::Vec2;
using engine::Vec3;
namespace st = style;
namespace axes = vehicle::axes;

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

// A star of the one shape, unearned until told otherwise; decoration only.
engine::Image& star(engine::Scene& s, const std::string& name, SceneObject& parent, Vec2 anchor,
                    Vec2 position, float size) {
  auto& image = widget(s, name, parent, anchor, position, {size, size}).addComponent<engine::Image>();
  image.showStar(false);
  image.raycastTarget = false;
  return image;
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

// A dialog's buttons answer Enter, Space and the controller's A, the arrows
// moving the choice; each gets a frame that shows when it is chosen.
void dialogKeys(engine::Scene& s, SceneObject& panel, const std::vector<SceneObject*>& buttons,
                int defaultChoice, Vec2 buttonSize) {
  auto& keys = panel.addComponent<driving::DialogKeys>();
  for (SceneObject* b : buttons) {
    keys.buttons.push_back(b->getComponent<engine::Button>());
    keys.focusMarks.push_back(&focusFrame(s, *b, buttonSize));
  }
  keys.defaultChoice = defaultChoice;
}

// The first drive's help card, over the course; decoration only, so the
// press that dismisses it also reaches the control under it. It sits between
// the minimap and the pedals' column (HANDBRAKE tops out 440 down) so that
// none of the controls it names is hidden.
SceneObject& drivingHelpCard(engine::Scene& s, SceneObject& canvas, GamePlayUi& ui) {
  auto& help = card(s, "DrivingHelp", canvas, {0.5f, 0.5f}, {0, 95}, {790, 350}, st::kCard.withAlpha(0.94f));
  SceneObject& edge = *help.parentObject();
  ui.helpTitle = &title(s, "Title", help, {0.5f, 1}, {0, -36}, {760, 56}, "HOW TO DRIVE", 40);
  ui.helpText = &label(s, "Keys", help, {0.5f, 0.5f}, {0, 6}, {770, 220},
                       "Keyboard: arrows or WASD drive and steer, Space is the handbrake,\n"
                       "C changes the camera, Esc pauses.\n"
                       "Controller: right trigger drives, left trigger brakes and reverses,\n"
                       "left stick steers, A is the handbrake, Y changes the camera.\n"
                       "On screen: GO and BRAKE, the arrows or the wheel to steer,\n"
                       "HANDBRAKE, CAM, and II to pause.\n"
                       "Follow the arrow to the yellow bay; the map shows the way.",
                       22);
  label(s, "Dismiss", help, {0.5f, 0}, {0, 30}, {760, 40}, "Press any key or tap to start", 24).color =
      st::kAmber;
  edge.setActive(false);
  return edge;
}

// RECOVER, beside the camera button, in Arcade parking only: puts the driven
// vehicle back on the road (StrandedVehicle::recover), as R does.
void addRecoverButton(engine::Scene& s, SceneObject& rc) {
  auto& recover = button(
      s, "Recoverbtn", rc, {1, 1}, {-300, -50}, {130, 70}, "RECOVER",
      [] {
        SceneObject* vehicle = engine::Engine::current().findWithTag(progress::names::kPlayerTag);
        if (auto* stranded = vehicle ? vehicle->getComponent<course::StrandedVehicle>() : nullptr)
          stranded->recover();
      },
      st::kAmber, 22);
  recover.setActive(progress::PlayerSettings::parkingMode() == progress::ParkingMode::Arcade);
}

// The balance, top left, on a framed plate with a coin: below the standard
// banner, which the ads put in the top left corner (320 x 50).
void coinBox(engine::Scene& s, SceneObject& canvas, GamePlayUi& ui) {
  auto& coins = card(s, "CoinBox", canvas, {0, 1}, {140, -92}, {232, 56});
  ui::icon(s, widget(s, "Coin", coins, {0.5f, 0.5f}, {-88, 0}, {40, 40}), Icon::Coin, {40, 40}, st::kAmber);
  ui.cash = &label(s, "cash", coins, {0.5f, 0.5f}, {20, 0}, {170, 56}, " 0", 34);
  ui.cash->color = st::kAmber;
}

// Buy and select share one place: only one of them shows at a time. The
// price rides on the buy button, so it goes with it.
void showroomButtons(engine::Scene& s, SceneObject& room, GamePlayUi& ui) {
  title(s, "RoomTitle", room, {0.5f, 1}, {0, -48}, {800, 70}, "CHOOSE YOUR TRUCK", 48);
  button(s, "previousbtn", room, {0, 0.5f}, {90, 0}, {110, 110}, "<", onController(&PlayUI::PreviousModleBtn),
         st::kAmber, 56);
  button(s, "nextbtn", room, {1, 0.5f}, {-90, 0}, {110, 110}, ">", onController(&PlayUI::NextModleBtn),
         st::kAmber, 56);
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
}

// The model's name and its three bars, left of the buy and select place.
void modelCard(engine::Scene& s, SceneObject& room, GamePlayUi& ui) {
  auto& modelCard = card(s, "ModelCard", room, {0, 0}, {220, 120}, {340, 170}, st::kCard.withAlpha(0.9f));
  auto& showroomCard = modelCard.addComponent<driving::ShowroomCard>();
  showroomCard.name = &label(s, "ModelName", modelCard, {0.5f, 1}, {0, -24}, {330, 40}, "", 28);
  showroomCard.name->color = st::kAmber;
  struct StatBar {
    const char* name;
    const char* caption;
    float y;
    engine::Slider** slot;
  };
  for (const StatBar& b : {StatBar{"SpeedBar", "SPEED", 20, &showroomCard.speed},
                           StatBar{"GripBar", "GRIP", -18, &showroomCard.grip},
                           StatBar{"WeightBar", "WEIGHT", -56, &showroomCard.weight}}) {
    label(s, std::string(b.name) + "Label", modelCard, {0.5f, 0.5f}, {-105, b.y}, {110, 30}, b.caption, 20)
        .alignment = engine::TextAlignment::MiddleLeft;
    auto& bar = widget(s, b.name, modelCard, {0.5f, 0.5f}, {50, b.y}, {200, 16});
    auto& slider = bar.addComponent<engine::Slider>();
    slider.backgroundColor = st::kNight;
    slider.fillColor = st::kAmber;
    slider.interactable = false;
    *b.slot = &slider;
  }
  ui.showroomCard = &showroomCard;
}

// The purchase notices: a dark plate under the lock badge, the text in the notice's colour.
void purchaseNotices(engine::Scene& s, SceneObject& room, GamePlayUi& ui) {
  struct Notice {
    SceneObject** slot;
    const char* name;
    const char* text;
    Color colour;
  };
  for (const Notice& n :
       {Notice{&ui.purchasedText, "PurchasedText", "PURCHASED!", Color{0.45f, 0.92f, 0.55f}},
        Notice{&ui.lowCashText, "LowCashText", "NOT ENOUGH COINS", kWarningColour},
        Notice{&ui.saveFailedText, "SaveFailedText", kSaveFailed, kWarningColour}}) {
    auto& notice = label(s, n.name, room, {0.5f, 0.5f}, {0, 150}, {560, 70}, n.text, 36);
    notice.color = n.colour;
    auto& plate = notice.object().addComponent<engine::Image>();
    plate.color = st::kNight.withAlpha(0.88f);
    plate.raycastTarget = false;
    *n.slot = &notice.object();
    notice.object().setActive(false);
  }
}

// Showroom: paging, price, lock, buy and select, the model card, the notices.
void showroom(engine::Scene& s, SceneObject& canvas, GamePlayUi& ui) {
  auto& room = s.create("CarSelectionPanel", &canvas);
  room.addComponent<engine::RectTransform>().stretch();
  ui.selectionPanel = &room;
  showroomButtons(s, room, ui);
  modelCard(s, room, ui);
  room.addComponent<driving::ShowroomKeys>();
  purchaseNotices(s, room, ui);
}

// Dark glass with white marks reads over the sky and the road alike; the
// pedals keep their colours.
const Color kGlass{0.04f, 0.06f, 0.11f, 0.5f};

// Pedals and steering: hold buttons, or a wheel in the bottom-left corner.
driving::ControlLayout& pedalsAndSteering(engine::Scene& s, SceneObject& canvas, SceneObject& rc) {
  struct Pedal {
    const char* name;
    Vec2 anchor, position;
    const char* caption;
    const char* axis;
    float value;
    Color colour;
  };
  std::vector<SceneObject*> steerButtons;
  for (const Pedal& p :
       {Pedal{"SteerLeftbtn", {0, 0}, {90, 90}, "<", axes::kSteer, -1, kGlass},
        Pedal{"SteerRightbtn", {0, 0}, {230, 90}, ">", axes::kSteer, 1, kGlass},
        Pedal{"Throttlebtn", {1, 0}, {-90, 110}, "GO", axes::kThrottle, 1, st::kGreen.withAlpha(0.8f)},
        Pedal{"Brakebtn", {1, 0}, {-230, 90}, "BRAKE", axes::kBrake, 1, st::kRed.withAlpha(0.8f)},
        Pedal{"Handbrakebtn", {1, 0}, {-230, 220}, "HAND\nBRAKE", axes::kHandbrake, 1, kGlass}}) {
    auto& b = button(s, p.name, rc, p.anchor, p.position, {120, 120}, p.caption, nullptr, p.colour,
                     p.caption[1] ? 24 : 44);
    auto& hold = b.addComponent<driving::HoldAxisButton>();
    hold.axis = p.axis;
    hold.value = p.value;
    if (std::string_view(p.axis) == axes::kSteer) steerButtons.push_back(&b);
  }
  auto& wheel = button(s, "SteeringWheel", rc, {0, 0}, {160, 130}, {220, 220}, "", nullptr,
                       Color{0.86f, 0.88f, 0.92f, 0.95f});
  wheel.getComponent<engine::Image>()->icon = Icon::SteeringWheel;
  wheel.addComponent<driving::SteeringWheel>();
  canvas.addComponent<driving::PauseKey>();
  auto& layout = rc.addComponent<driving::ControlLayout>();
  layout.buttonsLayout = steerButtons;
  layout.wheelLayout = {&wheel};
  return layout;
}

// Pause, the camera button (it cycles the views, as C and the controller's
// Y do) and the button that opens the vehicle-control panel.
void topButtons(engine::Scene& s, SceneObject& rc, GamePlayUi& ui) {
  ui::icon(s, button(s, "pausebtn", rc, {1, 1}, {-60, -50}, {90, 70}, "", onController(&PlayUI::OnPause)),
           Icon::Pause, {54, 54});
  ui::icon(s,
           button(s, "camreversebtn", rc, {1, 1}, {-170, -50}, {110, 70}, "",
                  [] {
                    if (driving::CameraViews* views = driving::CameraViews::current()) views->next();
                  }),
           Icon::Camera, {60, 60});
  addRecoverButton(s, rc);
  ui.carPanelButton = &button(s, "CarcPanellbtn", rc, {0, 1}, {94, -176}, {148, 70}, "CONTROLS",
                              onController(&PlayUI::ShowCarCpanel), st::kAmber, 24);
}

// The HUD's top bar: the level time and stars beside the balance, right of
// the banner the ads put top left.
driving::LevelClock& hudTopBar(engine::Scene& s, SceneObject& rc, GamePlayUi& ui) {
  auto& clockText = label(s, "LevelTime", rc, {0, 1}, {430, -44}, {150, 50}, "0:00.0", 32);
  auto& clock = rc.addComponent<driving::LevelClock>();
  clock.text = &clockText;
  auto& row = widget(s, "Stars", rc, {0, 1}, {580, -44}, {140, 50});
  auto& stars = row.addComponent<driving::StarRow>();
  for (size_t i = 0; i < stars.images.size(); ++i)
    stars.images[i] = &star(s, "Star" + std::to_string(i + 1), row, {0.5f, 0.5f},
                            {-44.0f + 44.0f * static_cast<float>(i), 0}, 40);
  stars.show(0);
  ui.stars = &stars;
  return clock;
}

// The speed and the parking mode on a glass plate in the top bar, over the
// sky; the hold ring in the middle of the view, over the bay the vehicle
// stands in, on only while the hold counts.
void gauges(engine::Scene& s, SceneObject& rc, GamePlayUi& ui) {
  auto& plate = widget(s, "Speedometer", rc, {0, 1}, {790, -52}, {190, 84});
  auto& glass = plate.addComponent<engine::Image>();
  glass.color = kGlass;
  glass.raycastTarget = false;
  auto& hud = plate.addComponent<driving::DriveGauges>();
  hud.speed = &label(s, "Speed", plate, {0.5f, 1}, {0, -28}, {180, 48}, "0 km/h", 36);
  hud.mode = &label(s, "ParkingMode", plate, {0.5f, 0}, {0, 16}, {180, 28}, "", 20);
  hud.mode->color = st::kAmber;

  auto& hold = widget(s, "HoldRing", rc, {0.5f, 0.5f}, {0, 120}, {132, 132});
  auto& back = hold.addComponent<engine::Image>();
  back.shape = engine::Image::Shape::Circle;
  back.color = st::kNight.withAlpha(0.6f);
  back.raycastTarget = false;
  auto& ring = widget(s, "HoldFill", hold, {0.5f, 0.5f}, {0, 0}, {124, 124}).addComponent<engine::Image>();
  ring.shape = engine::Image::Shape::Ring;
  ring.fillMethod = engine::Image::FillMethod::Radial360;
  ring.ringThickness = 0.2f;
  ring.color = st::kGreen;
  ring.raycastTarget = false;
  ring.setFillAmount(0);
  hud.hold = &hold;
  hud.holdRing = &ring;
  hud.holdLabel = &label(s, "HoldText", hold, {0.5f, 0.5f}, {0, 0}, {110, 40}, "HOLD 0%", 22);
  hold.setActive(false);
  ui.gauges = &hud;
}

// Under the top bar beside the speedometer, on only while a trailer is
// hitched: the hitch angle in words over a bar whose mark swings with the
// trailer (centre straight, the ends the hitch's stops), and under it the
// amber warning while reversing at a dangerous angle.
void hitchGauge(engine::Scene& s, SceneObject& rc, driving::DriveGauges& hud) {
  auto& plate = widget(s, "HitchGauge", rc, {0, 1}, {930, -150}, {190, 70});
  auto& glass = plate.addComponent<engine::Image>();
  glass.color = kGlass;
  glass.raycastTarget = false;
  hud.hitchLabel = &label(s, "HitchAngle", plate, {0.5f, 1}, {0, -22}, {180, 36}, "HITCH 0\u00B0", 26);
  auto& bar = widget(s, "HitchBar", plate, {0.5f, 0}, {0, 18}, {2 * hud.hitchBarHalfWidth, 8});
  auto& track = bar.addComponent<engine::Image>();
  track.color = st::kNight;
  track.raycastTarget = false;
  auto& centre = widget(s, "HitchCentre", bar, {0.5f, 0.5f}, {0, 0}, {2, 14}).addComponent<engine::Image>();
  centre.color = st::kWhite.withAlpha(0.6f);
  centre.raycastTarget = false;
  auto& mark = widget(s, "HitchMark", bar, {0.5f, 0.5f}, {0, 0}, {10, 18});
  auto& markImage = mark.addComponent<engine::Image>();
  markImage.color = st::kAmber;
  markImage.raycastTarget = false;
  hud.hitch = &plate;
  hud.hitchMark = &mark;
  auto& warning = label(s, "JackknifeWarning", rc, {0, 1}, {930, -210}, {190, 40}, "JACKKNIFE!", 28);
  warning.color = st::kInk;
  auto& warningPlate = warning.object().addComponent<engine::Image>();
  warningPlate.color = st::kAmber;
  warningPlate.raycastTarget = false;
  hud.jackknife = &warning.object();
  plate.setActive(false);
  warning.object().setActive(false);
}

// The guidance arrow and the distance to the goal under the controls
// button; the map top right.
void guidanceAndMap(engine::Scene& s, SceneObject& rc, GamePlayUi& ui) {
  auto& dial = widget(s, "GuideArrow", rc, {0, 1}, {94, -284}, {92, 92});
  auto& dialImage = dial.addComponent<engine::Image>();
  dialImage.color = kGlass;
  dialImage.shape = engine::Image::Shape::Circle;
  dialImage.raycastTarget = false;
  auto& guidance = dial.addComponent<driving::GuidanceHud>();
  auto& arrow = widget(s, "GuideArrowIcon", dial, {0.5f, 0.5f}, {0, 0}, {66, 66});
  auto& arrowImage = arrow.addComponent<engine::Image>();
  arrowImage.icon = engine::Image::Icon::Arrow;
  arrowImage.raycastTarget = false;
  guidance.arrow = &arrow;
  guidance.distanceText = &label(s, "GoalDistance", rc, {0, 1}, {94, -344}, {180, 36}, "", 26);
  ui.guidance = &guidance;
  auto& map = card(s, "Minimap", rc, {1, 1}, {-130, -215}, {220, 220}, st::kNight);
  ui.minimap = &map.addComponent<driving::Minimap>();
}

// Driving controls and the HUD, off until the showroom's select.
driving::LevelClock& drivingControls(engine::Scene& s, SceneObject& canvas, GamePlayUi& ui) {
  auto& rc = s.create("RcPanel", &canvas);
  rc.addComponent<engine::RectTransform>().stretch();
  ui.rcPanel = &rc;
  pedalsAndSteering(s, canvas, rc);
  topButtons(s, rc, ui);
  auto& clock = hudTopBar(s, rc, ui);
  gauges(s, rc, ui);
  hitchGauge(s, rc, *ui.gauges);
  guidanceAndMap(s, rc, ui);
  SceneObject& help = drivingHelpCard(s, canvas, ui);
  ui.help = &rc.addComponent<driving::DrivingHelp>();
  ui.help->overlay = &help;
  // The clock stands still while the player cannot drive yet: loading, then reading the help.
  clock.holdWhileShown = {&help};
  ui.carPanelButton->addComponent<engine::ScalePulse>();
  rc.setActive(false);
  return clock;
}

// Vehicle-control panel: slides in from the left (time stops) to stand beside
// its button, top aligned with it, out again. Its layout buttons switch the
// driving controls' steering layout.
constexpr Vec2 kCarPanelSize{540, 400};
constexpr Vec2 kCarPanelIn{190 + kCarPanelSize.x / 2, -141 - kCarPanelSize.y / 2};  // right of the button
constexpr Vec2 kCarPanelOut{-kCarPanelSize.x / 2 - 20, kCarPanelIn.y};              // off the left edge
void carControlPanel(engine::Scene& s, SceneObject& canvas, GamePlayUi& ui) {
  auto& carPanel = widget(s, "CarcPanell", canvas, {0, 1}, kCarPanelOut, kCarPanelSize);
  carPanel.addComponent<engine::Image>().color = st::kCard;
  title(s, "Title", carPanel, {0.5f, 1}, {0, -36}, {500, 50}, "CONTROLS", 36);
  label(s, "ControlsHelp", carPanel, {0.5f, 1}, {0, -128}, {kCarPanelSize.x - 60, 120},
        "Arrows or WASD drive, Space is the handbrake,\n"
        "C the camera. A game controller: triggers drive,\n"
        "the left stick steers, Y the camera.\n"
        "On screen, steer with buttons or with a wheel:",
        20);
  auto* controls = ui.rcPanel->getComponent<driving::ControlLayout>();
  button(s, "ButtonsLayoutbtn", carPanel, {0.5f, 0.5f}, {-120, -40}, {200, 70}, "BUTTONS",
         [controls] { controls->useButtons(); });
  button(s, "WheelLayoutbtn", carPanel, {0.5f, 0.5f}, {120, -40}, {200, 70}, "WHEEL",
         [controls] { controls->useWheel(); });
  button(s, "CarcPanelClosebtn", carPanel, {0.5f, 0}, {0, 60}, {200, 70}, "CLOSE",
         onController(&PlayUI::HideCarCpanel), st::kRed);
  auto& slide = carPanel.addComponent<engine::Animator>();
  slide.unscaledTime = true;  // the panel stops game time while it is open
  engine::AnimatorState in;
  in.anchoredPosition = engine::Track<Vec2>{kCarPanelOut, kCarPanelIn};
  engine::AnimatorState out;
  out.anchoredPosition = engine::Track<Vec2>{kCarPanelIn, kCarPanelOut};
  slide.addState("CntPanel2", in);
  slide.addState("CntPanel3", out);
  ui.carPanel = &carPanel;
}

// Dialogs live under "Outer", whose animator (off until a dialog asks for the
// delay) pops them in after a moment. Real time: dialogs come up with the
// world slowed or stopped.
SceneObject& dialogLayer(engine::Scene& s, SceneObject& canvas) {
  auto& outer = s.create(progress::names::kOuter, &canvas);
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
  return outer;
}

// The settings screen is built last, to lie over everything; the pause
// card's button finds it through this slot.
using SettingsSlot = std::shared_ptr<driving::SettingsPanel*>;

void pauseCard(engine::Scene& s, SceneObject& outer, const SettingsSlot& settingsSlot, GamePlayUi& ui) {
  auto& pause = panel(s, "PausePanel", outer, st::kDim);
  card(s, "PauseCard", pause, {0.5f, 0.5f}, {0, -35}, {460, 600});
  title(s, "Title", pause, {0.5f, 0.5f}, {0, 195}, {440, 80}, "PAUSED", 56);
  const Vec2 pauseButton{320, 76};
  auto& resume = button(s, "resumebtn", pause, {0.5f, 0.5f}, {0, 95}, pauseButton, "RESUME",
                        onController(&PlayUI::OnResume), st::kGreen, 32);
  auto& retry = button(s, "retrybtn", pause, {0.5f, 0.5f}, {0, 5}, pauseButton, "RETRY",
                       onController(&PlayUI::OnRetry), st::kAmber, 32);
  auto& restart = button(s, "restartbtn", pause, {0.5f, 0.5f}, {0, -85}, pauseButton, "RESTART",
                         onController(&PlayUI::OnRestart), st::kBlue, 32);
  auto& home = button(s, "homebtn", pause, {0.5f, 0.5f}, {0, -175}, pauseButton, "HOME",
                      onController(&PlayUI::OnHome), st::kRed, 32);
  auto& pauseSettings = button(s, "pauseSettingsbtn", pause, {0.5f, 0.5f}, {0, -265}, pauseButton, "SETTINGS",
                               [settingsSlot, &pause] {
                                 if (*settingsSlot) (*settingsSlot)->open(&pause);
                               });
  dialogKeys(s, pause, {&resume, &retry, &restart, &home, &pauseSettings}, 0, pauseButton);
  pause.setActive(false);
  ui.pausePanel = &pause;
}

void failCard(engine::Scene& s, SceneObject& canvas, SceneObject& outer, GamePlayUi& ui) {
  auto& fail = panel(s, "FailPanel", outer, Color{0.20f, 0.02f, 0.02f, 0.55f});
  card(s, "FailCard", fail, {0.5f, 0.5f}, {0, -30}, {780, 300});
  title(s, "Title", fail, {0.5f, 0.5f}, {0, 60}, {700, 80}, "LEVEL FAILED", 56, st::kRed);
  ui.failHint = &label(s, "FailHint", fail, {0.5f, 0.5f}, {0, 0}, {720, 40}, "Keep to the road", 26);
  const Vec2 failButton{230, 84};
  auto& failRetry = button(s, "FailRetrybtn", fail, {0.5f, 0.5f}, {-250, -95}, failButton, "RETRY",
                           onController(&PlayUI::OnRetry), st::kAmber, 32);
  auto& failRestart = button(s, "FailRestartbtn", fail, {0.5f, 0.5f}, {0, -95}, failButton, "RESTART",
                             onController(&PlayUI::OnRestart), st::kBlue, 32);
  auto& failHome = button(s, "FailHomebtn", fail, {0.5f, 0.5f}, {250, -95}, failButton, "HOME",
                          onController(&PlayUI::OnHome), st::kRed, 32);
  dialogKeys(s, fail, {&failRetry, &failRestart, &failHome}, 0, failButton);
  fail.setActive(false);
  ui.failPanel = &fail;
  // Shown at the touch, before the panel comes: a red plate above where the panel's card will be.
  auto& failText = label(s, "FailText", canvas, {0.5f, 0.5f}, {0, 245}, {520, 90}, "CRASHED!", 60);
  auto& failPlate = failText.object().addComponent<engine::Image>();
  failPlate.color = st::kRed;
  failPlate.raycastTarget = false;
  ui.failText = &failText.object();
  ui.failText->setActive(false);
}

// The tally bars that count up before the complete dialog.
void pointsCard(engine::Scene& s, SceneObject& canvas, GamePlayUi& ui) {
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
}

void completeCard(engine::Scene& s, SceneObject& outer, GamePlayUi& ui) {
  auto& complete = panel(s, "CompletePanel", outer, st::kDim);
  card(s, "CompleteCard", complete, {0.5f, 0.5f}, {0, 0}, {1020, 500});
  title(s, "Title", complete, {0.5f, 0.5f}, {0, 195}, {900, 80}, "LEVEL COMPLETE", 60);
  for (size_t i = 0; i < ui.completeStarImages.size(); ++i)
    ui.completeStarImages[i] = &star(s, "Star" + std::to_string(i + 1), complete, {0.5f, 0.5f},
                                     {-170.0f + 60.0f * static_cast<float>(i), 128}, 52);
  ui.completeStars = &label(s, "StarsText", complete, {0.5f, 0.5f}, {90, 128}, {300, 44}, "", 30);
  ui.completeStars->color = st::kAmber;
  ui.completeTime = &label(s, "TimeText", complete, {0.5f, 0.5f}, {0, 80}, {900, 36}, "", 26);
  ui.completeAccuracy = &label(s, "AccuracyText", complete, {0.5f, 0.5f}, {0, 46}, {900, 32}, "", 24);
  ui.completeReasons = &label(s, "StarReasons", complete, {0.5f, 0.5f}, {0, 12}, {980, 32}, "", 22);
  ui.completeReasons->color = Color{1, 0.72f, 0.62f};
  label(s, "EarnedLabel", complete, {0.5f, 0.5f}, {0, -28}, {500, 32}, "COINS EARNED", 24);
  ui.cashEarned = &label(s, "cashEarned", complete, {0.5f, 0.5f}, {0, -68}, {400, 48}, "", 44);
  ui.cashEarned->color = st::kAmber;
  // Off unless the completion could not be stored; under the buttons.
  auto& saveFailed =
      label(s, "CompleteSaveFailedText", complete, {0.5f, 0.5f}, {0, -226}, {900, 32}, kSaveFailed, 24);
  saveFailed.color = kWarningColour;
  saveFailed.object().setActive(false);
  ui.completeSaveFailed = &saveFailed.object();
  ui.completeJudging = &label(s, "JudgingText", complete, {0.5f, 0.5f}, {0, -102}, {980, 26}, "", 20);
  auto& perfect = title(s, "PerfectBadge", complete, {0.5f, 0.5f}, {360, 195}, {220, 60}, "PERFECT", 40);
  perfect.color = st::kGreen;
  ui.completePerfect = &perfect.object();
  ui.completePerfect->setActive(false);
  auto& completeRestart = button(s, "CompleteRestartbtn", complete, {0.5f, 0.5f}, {-330, -160}, {300, 84},
                                 "RESTART", onController(&PlayUI::OnCompleteRestart), st::kBlue, 32);
  auto& completeHome = button(s, "CompleteHomebtn", complete, {0.5f, 0.5f}, {0, -160}, {300, 84}, "HOME",
                              onController(&PlayUI::OnHome), st::kRed, 32);
  auto& completeNext = button(s, "Nextlevelbtn", complete, {0.5f, 0.5f}, {330, -160}, {300, 84}, "NEXT",
                              onController(&PlayUI::OnNext), st::kGreen, 32);
  dialogKeys(s, complete, {&completeRestart, &completeHome, &completeNext}, 2, {300, 84});
  complete.setActive(false);
  ui.completePanel = &complete;
}

void parkingBar(engine::Scene& s, SceneObject& canvas, GamePlayUi& ui) {
  auto& bar = widget(s, "ParkingBar", canvas, {0.5f, 1}, {0, -122}, {360, 24});  // under the top bar
  ui.parkingSlider = &bar.addComponent<engine::Slider>();
  bar.setActive(false);
  ui.parkingBar = &bar;
}

void loadingOverlay(engine::Scene& s, SceneObject& canvas, GamePlayUi& ui) {
  auto& loading = panel(s, "Loadingg", canvas, st::kNight);
  title(s, "Text", loading, {0.5f, 0.5f}, {0, 30}, {600, 80}, "LOADING...", 56);
  label(s, "Hint", loading, {0.5f, 0.5f}, {0, -50}, {900, 50}, "Drive to the yellow bay and park inside it",
        28);
  loading.setActive(false);
  ui.loading = &loading;
}

}  // namespace

GamePlayUi buildGamePlayUi(engine::Scene& s) {
  GamePlayUi ui;
  auto& canvas = s.create("Canvas");
  canvas.addComponent<engine::Canvas>();
  canvas.addComponent<engine::RectTransform>().stretch();
  ui.canvas = &canvas;

  coinBox(s, canvas, ui);
  showroom(s, canvas, ui);
  driving::LevelClock& clock = drivingControls(s, canvas, ui);
  carControlPanel(s, canvas, ui);
  SceneObject& outer = dialogLayer(s, canvas);
  auto settingsSlot = std::make_shared<driving::SettingsPanel*>(nullptr);
  pauseCard(s, outer, settingsSlot, ui);
  failCard(s, canvas, outer, ui);
  // Backspace retries while driving, paused or failed.
  canvas.addComponent<driving::RetryKey>().whileShown = {ui.rcPanel, ui.pausePanel, ui.failPanel,
                                                         ui.failText};
  pointsCard(s, canvas, ui);
  completeCard(s, outer, ui);
  parkingBar(s, canvas, ui);
  loadingOverlay(s, canvas, ui);
  clock.holdWhileShown.push_back(ui.loading);

  ui.settings = &buildSettingsPanel(s, canvas);
  *settingsSlot = ui.settings;
  return ui;
}

}  // namespace scenes
