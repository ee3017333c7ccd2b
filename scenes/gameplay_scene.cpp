#include "scenes/gameplay_scene.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "course/boost_effect.h"
#include "course/fail_script.h"
#include "course/finish_orbit.h"
#include "course/level_score.h"
#include "course/parking_bar_script.h"
#include "course/parking_bay.h"
#include "course/player_car.h"
#include "course/spikes_hit.h"
#include "course/stranded_vehicle.h"
#include "course/stunt_camera_follow.h"
#include "course/stunt_viewpoints.h"
#include "course/traffic_cone.h"
#include "driving/camera_views.h"
#include "driving/drive_gauges.h"
#include "driving/follow_driven_vehicle.h"
#include "driving/game_settings.h"
#include "driving/guidance.h"
#include "driving/level_clock.h"
#include "driving/menu_keys.h"
#include "driving/minimap.h"
#include "driving/play_ui.h"
#include "driving/showroom_card.h"
#include "effects/spark_burst.h"
#include "engine/base/assert.h"
#include "engine/base/files.h"
#include "engine/core/application.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/render/graphics_quality.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/animator.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "progress/keys.h"
#include "progress/object_names.h"
#include "scenes/course_loader.h"
#include "scenes/gameplay_ui.h"
#include "scenes/scenery.h"
#include "scenes/sound_wiring.h"
#include "scenes/vehicle_factory.h"
#include "vehicle/autopilot.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_settings.h"
#include "world/scene_look.h"

namespace scenes {

using driving::PlayUI;
using engine::Color;
using engine::SceneObject;
using engine::Vec3;
using world::CourseData;
using world::coursePath;
using world::CoursePiece;
using world::loadCourse;
using world::Pose;
using world::Stunt;
using world::Volume;

namespace {

// The par time of a level: a steady 7 m/s over its road, and a margin for parking.
constexpr float kParSpeed = 7;    // (m/s)
constexpr float kParMargin = 15;  // (s)

constexpr float kGoalAboveRoad = 1.5f;  // the goal volume's centre above the road (m); the course data agrees
// With the centre 1.5 m up, the height of 4 m reaches from 0.5 m below the road to 3.5 m above it.
const Vec3 kGoalSize{10, 4, 14};        // the parking bay: width, height, length along its heading (m)

// Adds a renderer and no collider, so these boxes are scenery that stops nothing.
SceneObject& staticBox(engine::Scene& s, const std::string& name, SceneObject* parent, Vec3 localPosition,
                       Vec3 size, Color colour) {
  auto& o = s.create(name, parent);
  o.transform.setLocalPosition(localPosition);
  o.addComponent<engine::MeshRenderer>(engine::Primitive::Box, size, colour);
  return o;
}

SceneObject& camera(engine::Scene& s, const std::string& name, SceneObject* parent = nullptr) {
  auto& o = s.create(name, parent);
  o.addComponent<engine::Camera>().farClip = 6000;  // the ground under the course reaches this far
  return o;
}

engine::Quat yaw(float degrees) { return engine::Quat::euler(0, degrees, 0); }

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

SceneObject& buildGoal(engine::Scene& s, const GamePlayUi& ui, SceneObject& rccam, const CourseData* course,
                       int schoolLevel) {
  auto& goal = s.create("Endpoint");
  auto& volume = goal.addComponent<engine::BoxCollider>();
  volume.isTrigger = true;
  // A school level gives its bay's size; the courses share one.
  const world::BaySize size =
      course && course->bay ? *course->bay : world::BaySize{kGoalSize.x, kGoalSize.z, {}};
  const Vec3 goalSize{size.width, kGoalSize.y, size.length};
  volume.size = goalSize;
  // The bay's lines are the painted area; its colour shows how the vehicle stands in it. In a
  // window the bay is painted on the road with a glowing outline seen from down the last
  // straight; headless, a plain square stands in for it.
  auto& bay = goal.addComponent<course::ParkingBay>();
  bay.width = goalSize.x;
  bay.length = goalSize.z;
  bay.stopLine = size.stopLine;
  if (size.stopLine) {
    // The stop line: a white stripe across the bay.
    auto& line = staticBox(s, "StopLine", &goal, {0, -kGoalAboveRoad + 0.03f, *size.stopLine},
                           {goalSize.x, 0.04f, 0.2f}, Color{0.95f, 0.95f, 0.95f});
    line.getComponent<engine::MeshRenderer>()->castShadow = false;
  }
  if (!engine::Application::headless()) {
    bay.glow = &world::showBay(s, goal, goalSize.x, goalSize.z, -kGoalAboveRoad);
  } else {
    auto& paint =
        goal.addComponent<engine::MeshRenderer>(engine::Primitive::Box, Vec3{goalSize.x, 0.06f, goalSize.z},
                                                course::ParkingBay::colourOf(course::BayState::Outside));
    paint.offset = {0, -kGoalAboveRoad + 0.04f, 0};
    bay.outline = &paint;
  }

  auto& score = goal.addComponent<course::LevelScore>();
  if (course) score.parSeconds = kParMargin + course->length / kParSpeed;
  score.timeLabel = ui.completeTime;
  score.starsLabel = ui.completeStars;
  score.starImages = ui.completeStarImages;
  score.accuracyLabel = ui.completeAccuracy;
  score.reasonsLabel = ui.completeReasons;
  score.judgingLabel = ui.completeJudging;
  score.perfectBadge = ui.completePerfect;
  score.schoolLevel = schoolLevel;
  auto& anim = goal.addComponent<engine::Animator>();
  anim.setBool("cal", true);

  auto& effect = s.create("shashka", &goal);
  effect.setActive(false);
  effect.addComponent<engine::ParticleSystem>();
  effect.addComponent<effects::SparkBurst>();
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
  bar.saveFailedText = ui.completeSaveFailed;
  bar.cashText = ui.cash;
  bar.bay = &bay;
  bar.score = &score;
  bar.schoolLevel = schoolLevel;
  return goal;
}

// Loose traffic cones on the ground at `points`, under `parent`; each touch counts on `score`.
void addCones(engine::Scene& s, SceneObject& parent, const std::vector<Vec3>& points,
              course::LevelScore* score) {
  constexpr float kHeight = course::TrafficCone::kHeight, kBase = course::TrafficCone::kBase;
  for (size_t i = 0; i < points.size(); ++i) {
    auto& cone = s.create("Cone " + std::to_string(i), &parent);
    cone.transform.setPosition(points[i] + Vec3{0, kHeight / 2, 0});
    course::TrafficCone::addBody(cone);
    cone.addComponent<engine::MeshRenderer>(engine::Primitive::Cylinder, Vec3{kBase, kHeight, kBase},
                                            Color{0.98f, 0.42f, 0.05f});
    cone.addComponent<course::TrafficCone>().score = score;
  }
}

}  // namespace

void buildGamePlayScene(engine::Scene& s) {
  const std::string assets = engine::Files::assetFolder().string();
  std::vector<CourseData> courses;
  for (int level = 0; level < PlayUI::kLevelCount; ++level)
    courses.push_back(loadCourse(coursePath(assets, level)));
  const std::vector<world::VehicleModel> models = world::loadVehicleModels(assets + "/vehicles.json");
  // A rig for this drive when asked for; the trailers file is not read otherwise.
  std::optional<world::TrailerModel> rig;
  if (const int32_t pick = engine::PreferenceStore::getInt(progress::keys::kTrailer, 0); pick > 0) {
    const std::vector<world::TrailerModel> trailers = world::loadTrailerModels(assets + "/trailers.json");
    if (pick <= static_cast<int32_t>(trailers.size())) rig = trailers[static_cast<size_t>(pick - 1)];
  }

  // The level about to be laid out: vehicles and garage stand at its start.
  const int32_t stored = engine::PreferenceStore::getInt(progress::keys::kLevelNumber, 0);
  const bool hasCourse = stored >= 0 && stored < PlayUI::kLevelCount;
  // A school level, when one is picked, is laid out instead of the course.
  const int32_t schoolPick = engine::PreferenceStore::getInt(progress::keys::kSchoolLevel, 0);
  std::optional<CourseData> school;
  if (schoolPick >= 1 && schoolPick <= world::kSchoolLevelCount)
    school = loadCourse(world::schoolPath(assets, schoolPick));
  const CourseData* course = school ? &*school : hasCourse ? &courses[static_cast<size_t>(stored)] : nullptr;
  const Pose start = course ? course->start : Pose{{0, 1.5f, 0}, 0};

  auto& manager = s.create("GameManager");
  auto& play = manager.addComponent<PlayUI>();
  manager.addComponent<course::newone>();

  const GamePlayUi ui = buildGamePlayUi(s);

  // Cameras: the showroom's, in front of the vehicle; the driving one, off until a model is chosen.
  auto& carscam = camera(s, "carscam");
  {
    const engine::Quat turn = yaw(start.yaw);
    const Vec3 eye = start.position + turn * Vec3{5.5f, 1.8f, 9.5f};
    carscam.transform.setPosition(eye);
    carscam.transform.lookAt(start.position + Vec3{0, 0.5f, 0});
    carscam.getComponent<engine::Camera>()->shadowDistance = 14;  // the garage only: sharp shadows
  }
  auto& rccam = camera(s, progress::names::kDrivingCamera);
  rccam.tag = "MainCamera";
  rccam.transform.setPositionAndRotation(start.position + yaw(start.yaw) * Vec3{0, 8, -24}, yaw(start.yaw));
  rccam.addComponent<vehicle::VehicleCamera>();
  rccam.addComponent<course::SmoothFollow1>().setEnabled(false);
  rccam.addComponent<driving::FollowDrivenVehicle>();
  rccam.addComponent<driving::CameraViews>();
  rccam.setActive(false);
  driving::GameSettings::applyStored();

  auto& garage = buildGarage(s, start);

  auto& goal = buildGoal(s, ui, rccam, course, school ? schoolPick : 0);
  std::vector<SceneObject*> placements;
  for (int i = 0; i < 4; ++i) {
    // Placements 0 and 3 are the goals of levels 0 and 3; the other two mark the goals of levels 1 and 2.
    const Pose& at = courses[static_cast<size_t>(i)].goal;
    auto& p = s.create("Endpos" + std::to_string(i));
    p.transform.setPositionAndRotation(at.position, yaw(at.yaw));
    placements.push_back(&p);
  }
  // Where the goal stays when the stored level has no course: level 0's place. A school level's is its own.
  if (school)
    goal.transform.setPositionAndRotation(school->goal.position, yaw(school->goal.yaw));
  else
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
    fail.FailHint = ui.failHint;
  }

  BY_ASSERT(goal.getComponent<course::LevelScore>(), "the goal carries the level score");
  const FailWiring wiring{ui.failPanel, ui.failText, ui.rcPanel,
                          &rccam,       ui.failHint, goal.getComponent<course::LevelScore>()};
  std::vector<SceneObject*> roots;
  for (const CourseData& c : courses) {
    char name[16];
    std::snprintf(name, sizeof name, "Course%02d", c.level);
    SceneObject& root = buildCourse(s, c, name, wiring);
    root.setActive(false);
    roots.push_back(&root);
  }
  SceneObject* schoolRoot = nullptr;
  if (school) {
    char name[16];
    std::snprintf(name, sizeof name, "School%02d", school->level);
    schoolRoot = &buildCourse(s, *school, name, wiring);
    addCones(s, *schoolRoot, school->cones, wiring.score);
    schoolRoot->setActive(false);
  }

  // The boost effect newone switches on at the start. It draws nothing: a
  // glowing ball hanging over the start line read as a stray marker.
  auto& boost = s.create("Boost");
  boost.tag = progress::names::kBoostTag;
  auto& flame = s.create("BoostGlow", &boost);
  flame.transform.setPosition(start.position + Vec3{0, 9, 0});
  flame.setActive(false);

  std::vector<SceneObject*> vehicles;
  const Stunt* firstStunt = course && !course->stunts.empty() ? &course->stunts.front() : nullptr;
  for (const world::VehicleModel& model : models) {
    SceneObject& v = buildVehicle(s, model);  // a root: the pickups look for the vehicle at the top
    v.transform.setPositionAndRotation(start.position, yaw(start.yaw));

    auto& blast = s.create("Blast", &v);
    blast.setActive(false);
    blast.addComponent<engine::ParticleSystem>();
    auto& fire = blast.addComponent<effects::SparkBurst>();  // fire and smoke, low and wide
    fire.sparks = 90;
    fire.height = 4;
    fire.outward = 9;
    fire.size = 1.1f;
    fire.lifetime = 1.8f;
    fire.colours = {{255, 140, 30, 255}, {255, 205, 60, 255}, {230, 70, 30, 255}, {90, 85, 80, 255}};
    addBlastSound(blast);

    auto& stunt = v.addComponent<course::player_Car>();
    stunt.Player_Car_Camera = &rccam;
    if (firstStunt) {
      // Each stunt's start volume hands over its own points; these are the first stunt's.
      SceneObject* start0 = roots[static_cast<size_t>(stored)]->findChild("StuntStart 0");
      auto* views = start0 ? start0->getComponent<course::StuntViewpoints>() : nullptr;
      BY_ASSERT(views, "the course's first stunt volume \"StuntStart 0\" carries its viewpoints");
      if (views) {
        stunt.stunt_point_One = views->one;
        stunt.Stunt_Point_Two = views->two;
        stunt.Stunt_Point_Three = views->three;
      }
    }
    auto& spikes = v.addComponent<course::Pplayer>();
    spikes.FailPanel = ui.failPanel;
    spikes.FailText = ui.failText;
    spikes.rcpanel = ui.rcPanel;
    spikes.blastobj = &blast;
    spikes.FailHint = ui.failHint;
    auto& stranded = v.addComponent<course::StrandedVehicle>();
    stranded.FailPanel = ui.failPanel;
    stranded.FailText = ui.failText;
    stranded.FailHint = ui.failHint;
    stranded.rcpanel = ui.rcPanel;
    stranded.score = goal.getComponent<course::LevelScore>();
    if (course) stranded.waypoints = course->waypoints;

    auto& pilot = v.addComponent<vehicle::Autopilot>();
    if (course) pilot.waypoints = course->waypoints;
    if (course) pilot.thenReverse = course->reverseWaypoints;
    pilot.setEnabled(false);
    v.addComponent<course::DirectionWatch>().score = goal.getComponent<course::LevelScore>();
    if (rig && rig->towedBy == static_cast<int>(vehicles.size())) buildTrailer(s, *rig, v);
    v.setActive(false);
    vehicles.push_back(&v);
  }
  // Headless runs draw nothing, and the cloud field would cost them as much as
  // the rest of the game's frame, so they get the sky object alone.
  addCloudySky(s, start.position, /*withCloudField=*/!engine::Application::headless());
  addWindTurbine(s, start.position, start.yaw,
                 course ? course->boundary.value_or(kDefaultBoundaryY) : kDefaultBoundaryY);

  // The HUD's guidance and map follow this course; the showroom's card shows the models.
  if (course) {
    ui.guidance->path.push_back(course->start.position);
    ui.guidance->path.insert(ui.guidance->path.end(), course->waypoints.begin(), course->waypoints.end());
    for (const CoursePiece& piece : course->pieces)
      if (piece.kind != "wall")
        ui.minimap->road.push_back({piece.position, piece.euler.y, piece.size.z, piece.size.x});
    for (const Volume& spike : course->spikes) ui.minimap->hazards.push_back(spike.position);
    ui.minimap->upYaw = course->start.yaw;
    ui.minimap->startPoint = course->start.position;
  }
  ui.guidance->viewer = ui.minimap->viewer = &rccam;
  ui.guidance->goal = ui.minimap->goal = &goal;
  ui.gauges->goal = goal.getComponent<course::ParkingbarScript>();
  if (school && school->lesson) {
    // The lesson comes before every drive of the level, in place of the driving help.
    ui.help->everyDrive = true;
    ui.helpTitle->text = school->lesson->title;
    ui.helpText->text = school->lesson->text;
  }
  ui.stars->level = stored;
  std::vector<vehicle::VehicleSettings> fleet;
  for (const world::VehicleModel& model : models) fleet.push_back(model.settings);
  ui.showroomCard->models = driving::showroomStats(fleet);

  play.RcPanel = ui.rcPanel;
  play.PausePanel = ui.pausePanel;
  play.CarSelectionPanel = ui.selectionPanel;
  play.rccam = &rccam;
  play.carscam = &carscam;
  play.buybtn = ui.buyButton;
  play.Selectbtn = ui.selectButton;
  play.PurchasedText = ui.purchasedText;
  play.LowCashText = ui.lowCashText;
  play.SaveFailedText = ui.saveFailedText;
  play.LockImage = ui.lockImage;
  play.CarcPanell = ui.carPanel;
  play.CarcPanellbtn = ui.carPanelButton;
  play.Endpoint = &goal;
  play.boundery = &boundary;
  play.garage = &garage;
  play.Loadingg = ui.loading;
  play.levels = roots;
  play.school = schoolRoot;
  play.CarModle = vehicles;
  play.Endposes = placements;
  play.cash = ui.cash;
  play.CashRequired = ui.cashRequired;
}

}  // namespace scenes
