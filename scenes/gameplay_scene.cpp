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
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs.h"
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
#include "scenes/vehicle_factory.h"
#include "vehicle/autopilot.h"
#include "vehicle/vehicle_camera.h"

namespace scenes {

using driving::PlayUI;
using engine::Color;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

void FollowDrivenVehicle::update() {
  auto* follow = object().getComponent<vehicle::VehicleCamera>();
  if (!follow) return;
  if (follow->target && follow->target->object().activeInHierarchy()) return;
  SceneObject* driven = engine::Engine::current().findWithTag("Player");
  follow->target = driven ? &driven->transform : nullptr;
}

void HoldAxisButton::update() {
  auto* button = object().getComponent<engine::Button>();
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
                    Color colour = Color{0.16f, 0.50f, 0.78f}) {
  auto& o = widget(s, name, parent, anchor, position, size);
  o.addComponent<engine::Image>().color = colour;
  auto& b = o.addComponent<engine::Button>();
  if (action) b.addListener(std::move(action));
  auto& text = label(s, "Label", o, {0.5f, 0.5f}, {0, 0}, size, caption, 24);
  text.object().getComponent<engine::RectTransform>()->stretch();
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

  auto& coins = widget(s, "CoinBox", canvas, {0, 1}, {130, -40}, {220, 56});
  coins.addComponent<engine::Image>().color = Color{0, 0, 0, 0.45f};
  ui.cash = &label(s, "cash", coins, {0.5f, 0.5f}, {0, 0}, {220, 56}, " 0");

  // Showroom: paging, price, lock, buy and select.
  auto& room = s.create("CarSelectionPanel", &canvas);
  room.addComponent<engine::RectTransform>().stretch();
  ui.selectionPanel = &room;
  button(s, "previousbtn", room, {0, 0.5f}, {90, 0}, {120, 120}, "<",
         onController(&PlayUI::PreviousModleBtn));
  button(s, "nextbtn", room, {1, 0.5f}, {-90, 0}, {120, 120}, ">", onController(&PlayUI::NextModleBtn));
  ui.buyButton = &button(s, "buybtn", room, {0.5f, 0}, {-160, 80}, {260, 80}, "BUY",
                         onController(&PlayUI::buyCars), Color{0.85f, 0.55f, 0.10f});
  ui.buyButton->setActive(false);  // the stored model is always an owned one
  ui.selectButton = &button(s, "Selectbtn", room, {0.5f, 0}, {160, 80}, {260, 80}, "SELECT",
                            onController(&PlayUI::ModleSelctionBtn), Color{0.16f, 0.62f, 0.30f});
  ui.cashRequired = &label(s, "CashRequired", room, {0.5f, 0}, {-160, 150}, {260, 48}, "");
  auto& lock = widget(s, "LockImage", room, {0.5f, 0.5f}, {0, 40}, {140, 140});
  lock.addComponent<engine::Image>().color = Color{0.1f, 0.1f, 0.1f, 0.75f};
  label(s, "LockLabel", lock, {0.5f, 0.5f}, {0, 0}, {140, 140}, "LOCKED", 26);
  lock.setActive(false);
  ui.lockImage = &lock;
  ui.purchasedText = &label(s, "PurchasedText", room, {0.5f, 1}, {0, -120}, {600, 60}, "Purchased!").object();
  ui.purchasedText->setActive(false);
  ui.lowCashText =
      &label(s, "LowCashText", room, {0.5f, 1}, {0, -120}, {600, 60}, "Not enough coins").object();
  ui.lowCashText->setActive(false);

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
  };
  std::vector<SceneObject*> steerButtons;
  for (const Pedal& p : {Pedal{"SteerLeftbtn", {0, 0}, {90, 90}, "<", "Steer", -1},
                         Pedal{"SteerRightbtn", {0, 0}, {230, 90}, ">", "Steer", 1},
                         Pedal{"Throttlebtn", {1, 0}, {-90, 110}, "GO", "Throttle", 1},
                         Pedal{"Brakebtn", {1, 0}, {-230, 90}, "BRAKE", "Throttle", -1},
                         Pedal{"Handbrakebtn", {1, 0}, {-230, 220}, "P", "Handbrake", 1}}) {
    auto& b =
        button(s, p.name, rc, p.anchor, p.position, {120, 120}, p.caption, nullptr, Color{1, 1, 1, 0.35f});
    auto& hold = b.addComponent<HoldAxisButton>();
    hold.axis = p.axis;
    hold.value = p.value;
    if (std::string_view(p.axis) == "Steer") steerButtons.push_back(&b);
  }
  // The other steering layout: a wheel in the bottom-left corner.
  auto& wheel = button(s, "SteeringWheel", rc, {0, 0}, {160, 130}, {220, 220}, "( O )", nullptr,
                       Color{1, 1, 1, 0.35f});
  wheel.addComponent<SteeringWheel>();
  canvas.addComponent<PauseKey>();
  auto& layout = rc.addComponent<ControlLayout>();
  layout.buttonsLayout = steerButtons;
  layout.wheelLayout = {&wheel};
  button(s, "pausebtn", rc, {1, 1}, {-60, -50}, {90, 70}, "II", onController(&PlayUI::OnPause));
  button(s, "camreversebtn", rc, {1, 1}, {-170, -50}, {110, 70}, "CAM", onController(&PlayUI::cameraReverse));
  ui.carPanelButton = &button(s, "CarcPanellbtn", rc, {0, 1}, {90, -130}, {140, 70}, "TRUCK",
                              onController(&PlayUI::ShowCarCpanel), Color{0.85f, 0.55f, 0.10f});
  ui.carPanelButton->addComponent<engine::ScalePulse>();
  rc.setActive(false);

  // Vehicle-control panel: slides in from the left (time stops), out again.
  auto& carPanel = widget(s, "CarcPanell", canvas, {0, 0.5f}, {-300, 0}, {560, 420});
  carPanel.addComponent<engine::Image>().color = Color{0.1f, 0.12f, 0.16f, 0.92f};
  label(s, "Title", carPanel, {0.5f, 1}, {0, -40}, {500, 50}, "VEHICLE");
  label(s, "ControlsHelp", carPanel, {0.5f, 1}, {0, -130}, {520, 120},
        "Arrows or WASD drive, Space is the handbrake, Esc pauses.\n"
        "A game controller: triggers drive, left stick steers.\n"
        "On screen, steer with buttons or with a wheel:",
        20);
  auto* controls = &layout;
  button(s, "ButtonsLayoutbtn", carPanel, {0.5f, 0.5f}, {-120, -40}, {200, 70}, "BUTTONS",
         [controls] { controls->useButtons(); });
  button(s, "WheelLayoutbtn", carPanel, {0.5f, 0.5f}, {120, -40}, {200, 70}, "WHEEL",
         [controls] { controls->useWheel(); });
  button(s, "CarcPanelClosebtn", carPanel, {0.5f, 0}, {0, 60}, {200, 70}, "CLOSE",
         onController(&PlayUI::HideCarCpanel));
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

  auto& pause = panel(s, "PausePanel", outer, Color{0, 0, 0, 0.6f});
  label(s, "Title", pause, {0.5f, 0.5f}, {0, 150}, {600, 80}, "PAUSED", 48);
  button(s, "resumebtn", pause, {0.5f, 0.5f}, {0, 30}, {300, 80}, "RESUME", onController(&PlayUI::OnResume));
  button(s, "restartbtn", pause, {0.5f, 0.5f}, {0, -70}, {300, 80}, "RESTART",
         onController(&PlayUI::OnRestart));
  button(s, "homebtn", pause, {0.5f, 0.5f}, {0, -170}, {300, 80}, "HOME", onController(&PlayUI::OnHome));
  pause.setActive(false);
  ui.pausePanel = &pause;

  auto& fail = panel(s, "FailPanel", outer, Color{0.3f, 0, 0, 0.6f});
  label(s, "Title", fail, {0.5f, 0.5f}, {0, 150}, {600, 80}, "LEVEL FAILED", 48);
  button(s, "FailRestartbtn", fail, {0.5f, 0.5f}, {-170, -60}, {300, 80}, "RESTART",
         onController(&PlayUI::OnRestart));
  button(s, "FailHomebtn", fail, {0.5f, 0.5f}, {170, -60}, {300, 80}, "HOME", onController(&PlayUI::OnHome));
  fail.setActive(false);
  ui.failPanel = &fail;
  ui.failText = &label(s, "FailText", canvas, {0.5f, 0.5f}, {0, 200}, {800, 90}, "CRASHED!", 56).object();
  ui.failText->setActive(false);

  auto& points = panel(s, "PointsPanel", canvas, Color{0, 0, 0, 0.6f});
  label(s, "Title", points, {0.5f, 0.5f}, {0, 200}, {600, 70}, "RESULTS", 44);
  label(s, "TimeLabel", points, {0.5f, 0.5f}, {-300, 90}, {160, 40}, "TIME");
  label(s, "StuntsLabel", points, {0.5f, 0.5f}, {-300, 20}, {160, 40}, "STUNTS");
  label(s, "BonusLabel", points, {0.5f, 0.5f}, {-300, -50}, {160, 40}, "BONUS");
  ui.timeBar = &tallyBar(s, "TimeSlider", points, 90, 100);
  ui.stuntsBar = &tallyBar(s, "StuntsSlider", points, 20, 149);
  ui.bonusBar = &tallyBar(s, "BonusSlider", points, -50, 49);
  ui.timeText = &label(s, "TTimeText", points, {0.5f, 0.5f}, {320, 90}, {140, 40}, "+0");
  ui.stuntsText = &label(s, "SStuntsText", points, {0.5f, 0.5f}, {320, 20}, {140, 40}, "+0");
  ui.bonusText = &label(s, "BBonusText", points, {0.5f, 0.5f}, {320, -50}, {140, 40}, "+0");
  points.setActive(false);
  ui.pointsPanel = &points;

  auto& complete = panel(s, "CompletePanel", outer, Color{0, 0.2f, 0, 0.6f});
  label(s, "Title", complete, {0.5f, 0.5f}, {0, 170}, {700, 80}, "LEVEL COMPLETE", 48);
  ui.cashEarned = &label(s, "cashEarned", complete, {0.5f, 0.5f}, {0, 80}, {400, 60}, "", 40);
  button(s, "CompleteRestartbtn", complete, {0.5f, 0.5f}, {-340, -80}, {300, 80}, "RESTART",
         onController(&PlayUI::OnCompleteRestart));
  button(s, "CompleteHomebtn", complete, {0.5f, 0.5f}, {0, -80}, {300, 80}, "HOME",
         onController(&PlayUI::OnHome));
  button(s, "Nextlevelbtn", complete, {0.5f, 0.5f}, {340, -80}, {300, 80}, "NEXT",
         onController(&PlayUI::OnNext));
  complete.setActive(false);
  ui.completePanel = &complete;

  auto& bar = widget(s, "ParkingBar", canvas, {0.5f, 1}, {0, -60}, {360, 24});
  ui.parkingSlider = &bar.addComponent<engine::Slider>();
  bar.setActive(false);
  ui.parkingBar = &bar;

  auto& loading = panel(s, "Loadingg", canvas, Color{0.05f, 0.05f, 0.08f, 1});
  label(s, "Text", loading, {0.5f, 0.5f}, {0, 0}, {600, 80}, "LOADING...", 44);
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
  staticBox(s, "GarageRoof", &garage, {0, 7.6f, -2}, {16, 0.3f, 12}, concrete);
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
  addCloudySky(s, start.position);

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
