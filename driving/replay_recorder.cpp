#include "driving/replay_recorder.h"

#include <cmath>
#include <system_error>
#include <utility>

#include "course/level_score.h"
#include "course/nitro_pickup.h"
#include "course/parking_bay.h"
#include "course/player_car.h"
#include "course/stranded_vehicle.h"
#include "driving/camera_views.h"
#include "driving/play_ui.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "progress/keys.h"
#include "vehicle/autopilot.h"
#include "vehicle/control_axes.h"
#include "vehicle/trailer.h"
#include "vehicle/vehicle_controller.h"
#include "world/course_file.h"

namespace driving {

namespace {

namespace keys = progress::keys;
using engine::PreferenceStore;

constexpr std::size_t kMaxActions = 1u << 20;  // far past any drive; bounds a stuck key

course::LevelScore* driveScore() {
  PlayUI* ui = PlayUI::inst;
  if (!ui || !ui->Endpoint) return nullptr;
  return ui->Endpoint->getComponent<course::LevelScore>();
}

engine::SceneObject* drivenModel() {
  PlayUI* ui = PlayUI::inst;
  if (!ui || ui->ModleNum < 0 || static_cast<std::size_t>(ui->ModleNum) >= ui->CarModle.size())
    return nullptr;
  return ui->CarModle[static_cast<std::size_t>(ui->ModleNum)];
}

engine::BodySnapshot bodyState(const engine::SceneObject& object, const engine::Rigidbody* body) {
  engine::BodySnapshot s;
  const engine::Vec3 p = object.transform.position();
  const engine::Quat q = object.transform.rotation();
  s.position[0] = p.x, s.position[1] = p.y, s.position[2] = p.z;
  s.rotation[0] = q.x, s.rotation[1] = q.y, s.rotation[2] = q.z, s.rotation[3] = q.w;
  if (body) {
    const engine::Vec3 v = body->velocity();
    const engine::Vec3 w = body->angularVelocity();
    s.velocity[0] = v.x, s.velocity[1] = v.y, s.velocity[2] = v.z;
    s.angularVelocity[0] = w.x, s.angularVelocity[1] = w.y, s.angularVelocity[2] = w.z;
  }
  return s;
}

vehicle::Autopilot* drivenAutopilot() {
  engine::SceneObject* model = drivenModel();
  return model ? model->getComponent<vehicle::Autopilot>() : nullptr;
}

// Plays back a recorded button press through the same function the button calls.
void perform(engine::ReplayAction action) {
  PlayUI* ui = PlayUI::inst;
  switch (action) {
    case engine::ReplayAction::Recover:
      if (engine::SceneObject* model = drivenModel())
        if (auto* stranded = model->getComponent<course::StrandedVehicle>()) stranded->recover();
      break;
    case engine::ReplayAction::NextCamera:
      if (CameraViews* views = CameraViews::current()) views->next();
      break;
    case engine::ReplayAction::Pause:
      if (ui) ui->OnPause();
      break;
    case engine::ReplayAction::Resume:
      if (ui) ui->OnResume();
      break;
    case engine::ReplayAction::Retry:
      if (ui) ui->OnRetry();
      break;
  }
}

bool autopilotDrives() {
  const vehicle::Autopilot* pilot = drivenAutopilot();
  return pilot && pilot->isActiveAndEnabled() && pilot->engaged();
}

}  // namespace

engine::ReplayHeader driveHeader(const std::filesystem::path& assetFolder) {
  engine::ReplayHeader h;
  h.level = PreferenceStore::getInt(keys::kLevelNumber, 0);
  h.parkingMode = PreferenceStore::getInt(keys::kParkingMode, 0);
  h.trailer = PreferenceStore::getInt(keys::kTrailer, 0);
  h.vehicleModel = PlayUI::inst ? PlayUI::inst->ModleNum : PreferenceStore::getInt(keys::kModelNumber, 0);
  if (const auto bytes = engine::Files::readText(world::coursePath(assetFolder.string(), h.level)))
    h.courseHash = engine::contentHash(*bytes);
  return h;
}

namespace {

// Whether `found` still describes the current scene with `model` and its trailer body.
bool upToDate(const DriveObjects& found, const engine::Scene& scene, const engine::SceneObject* model,
              const engine::SceneObject* trailerBody) {
  const auto& objects = scene.objects();
  return found.scene == &scene && found.objectCount == objects.size() &&
         found.storage == static_cast<const void*>(objects.data()) && found.model == model &&
         found.trailerBody == trailerBody;
}

DriveObjects findDriveObjects(const engine::Scene& scene, const engine::SceneObject* model,
                              const engine::SceneObject* trailerBody) {
  DriveObjects found;
  const auto& objects = scene.objects();
  found.scene = &scene;
  found.storage = objects.data();
  found.objectCount = objects.size();
  found.model = model;
  found.trailerBody = trailerBody;
  for (const auto& object : objects) {
    if (const auto* pickup = object->getComponent<course::nos>()) found.pickups.push_back(pickup);
    if (const auto* bay = object->getComponent<course::ParkingBay>()) found.bays.push_back(bay);
    if (object.get() == model || object.get() == trailerBody) continue;
    if (auto* body = object->getComponent<engine::Rigidbody>()) found.bodies.emplace_back(object.get(), body);
  }
  return found;
}

}  // namespace

std::optional<engine::ReplaySnapshot> captureDrive(std::uint32_t frame) {
  DriveObjects found;
  return captureDrive(frame, found);
}

std::optional<engine::ReplaySnapshot> captureDrive(std::uint32_t frame, DriveObjects& found) {
  engine::SceneObject* model = drivenModel();
  course::LevelScore* score = driveScore();
  if (!model || !score) return std::nullopt;
  engine::ReplaySnapshot s;
  s.frame = frame;
  auto* body = model->getComponent<engine::Rigidbody>();
  s.vehicle.body = bodyState(*model, body);
  if (auto* controller = model->getComponent<vehicle::VehicleController>())
    for (const vehicle::WheelState& w : controller->wheels())
      s.vehicle.wheels.push_back({w.suspensionLength, w.spin, w.steerAngle});
  // The trailer's body is the rig's, not a loose one, hitched or not yet.
  const auto* trailer = model->getComponent<vehicle::Trailer>();
  const engine::SceneObject* trailerBody = trailer ? trailer->body : nullptr;
  if (trailerBody && trailer->hitched()) {
    s.vehicle.hasTrailer = true;
    s.vehicle.trailer = bodyState(*trailer->body, trailer->body->getComponent<engine::Rigidbody>());
    s.vehicle.hitchAngle = trailer->state().hitchAngle;
  }
  const engine::Scene& scene = engine::Engine::current().scene();
  if (!upToDate(found, scene, model, trailerBody)) found = findDriveObjects(scene, model, trailerBody);
  int nitro = 0;
  for (const course::nos* pickup : found.pickups) nitro += pickup->taken();
  for (const course::ParkingBay* bay : found.bays)
    if (bay->isActiveAndEnabled()) s.bayHold = bay->holdLeft();
  for (const auto& [object, loose] : found.bodies)
    if (object->activeInHierarchy() && !loose->isKinematic())
      s.looseBodies.push_back(bodyState(*object, loose));
  s.nitroTaken = static_cast<std::uint16_t>(nitro);
  if (const auto* stunts = model->getComponent<course::player_Car>())
    s.stunts = static_cast<std::uint16_t>(stunts->stunts);
  s.clock = score->elapsed();
  s.barrierHits = static_cast<std::uint16_t>(score->barrierHits());
  s.recoveries = static_cast<std::uint16_t>(score->recoveries());
  return s;
}

engine::ReplayResult driveResult(std::uint32_t frames) {
  engine::ReplayResult r;
  r.frames = frames;
  if (course::LevelScore* score = driveScore(); score && score->finished()) {
    r.completed = true;
    r.timeMs = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(score->elapsed() * 1000.0)));
    r.stars = score->stars();
    r.barrierHits = score->barrierHits();
    if (const auto accuracy = score->accuracy())
      r.accuracy = static_cast<std::int32_t>(std::lround(*accuracy * 100));
  }
  return r;
}

ReplayRecorder::ReplayRecorder(Config config) : config_(std::move(config)) {
  vehicle::setPlayerControlsObserver([this](const vehicle::PlayerControlReading& r) {
    if (recording_) heard_ = r;
  });
  engine::setReplayActionObserver([this](engine::ReplayAction action) {
    if (recording_ && replay_.actions.size() < kMaxActions) replay_.actions.push_back({frame_, action});
  });
}

ReplayRecorder::~ReplayRecorder() {
  engine::setReplayActionObserver({});
  vehicle::setPlayerControlsObserver({});
  if (recording_) end(false);
}

void ReplayRecorder::frameStart() {
  if (!recording_) {
    const course::LevelScore* score = driveScore();
    if (score && score->running() && !score->finished() && drivenModel()) begin();
    return;
  }
  recordFrame();
}

void ReplayRecorder::begin() {
  replay_ = {};
  replay_.header = driveHeader(config_.assetFolder);
  replay_.header.gameVersion = config_.gameVersion;
  replay_.header.seed = config_.seed;
  replay_.header.frameTime = config_.frameTime;
  frame_ = 0;
  found_ = {};
  held_ = {};
  heard_.reset();
  recording_ = true;
  autopilotAt_ = autopilotDrives();
  if (auto s = captureDrive(0, found_)) replay_.snapshots.push_back(std::move(*s));
}

// Closes the frame just run (its controls) and opens the next one.
void ReplayRecorder::recordFrame() {
  // A frame the vehicle read no controls in (the autopilot drove) holds the last ones.
  engine::ReplayControls c = held_;
  if (heard_) c = {heard_->throttle, heard_->steerEased, heard_->steerDirect, heard_->handbrake, false};
  c.autopilot = autopilotAt_;
  if (!(c == held_)) replay_.inputs.push_back({frame_, c});
  held_ = c;
  heard_.reset();
  ++frame_;
  autopilotAt_ = autopilotDrives();
  const course::LevelScore* score = driveScore();
  if (!score || frame_ >= engine::kMaxReplayFrames) {
    end(false);
    return;
  }
  if (score->finished()) {
    if (auto s = captureDrive(frame_, found_)) replay_.snapshots.push_back(std::move(*s));
    newBest_ = score->newBest();
    end(true);
    return;
  }
  if (frame_ % engine::kSnapshotInterval == 0)
    if (auto s = captureDrive(frame_, found_)) replay_.snapshots.push_back(std::move(*s));
}

void ReplayRecorder::sceneUnloading(engine::Scene& /*scene*/) {
  if (recording_) end(false);
}

void ReplayRecorder::end(bool completed) {
  recording_ = false;
  replay_.result = completed ? driveResult(frame_) : engine::ReplayResult{frame_};
  const std::filesystem::path folder = config_.dataFolder / "replays";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string bytes = engine::encodeReplay(replay_);
  if (!engine::Files::writeTextAtomic(folder / "last.byrp", bytes)) return;
  // The completion's records are stored later, with the rest of the tally: ask the score.
  const int level = replay_.header.level;
  if (completed && newBest_)
    engine::Files::writeTextAtomic(folder / ("level_" + std::to_string(level) + "_best.byrp"), bytes);
}

ReplayPlayer::ReplayPlayer(const engine::Replay& replay, float tolerance)
    : replay_(replay), tolerance_(tolerance) {}

ReplayPlayer::~ReplayPlayer() = default;

void ReplayPlayer::apply(const engine::ReplayControls& c) {
  const std::pair<const char*, std::pair<float, float>> axes[] = {
      {vehicle::axes::kThrottle, {onAxes_.throttle, c.throttle}},
      {vehicle::axes::kSteer, {onAxes_.steerEased, c.steerEased}},
      {vehicle::axes::kSteerDirect, {onAxes_.steerDirect, c.steerDirect}},
      {vehicle::axes::kHandbrake, {onAxes_.handbrake ? 1.0f : 0.0f, c.handbrake ? 1.0f : 0.0f}}};
  for (const auto& [axis, change] : axes)
    if (change.first != change.second)
      engine::Input::setVirtualAxis(axis, engine::Input::virtualAxis(axis) - change.first + change.second);
  onAxes_ = c;
  if (c.autopilot == autopilotOn_) return;
  autopilotOn_ = c.autopilot;
  if (vehicle::Autopilot* pilot = drivenAutopilot()) {
    if (c.autopilot) {
      pilot->setEnabled(true);
      pilot->engage();
    } else {
      pilot->release();
    }
  }
}

void ReplayPlayer::frameStart() {
  if (done_) return;
  if (!started_) {
    const course::LevelScore* score = driveScore();
    if (!score || !score->running() || !drivenModel()) return;
    started_ = true;
    frame_ = 0;
  } else {
    ++frame_;
  }
  // Presses taken after the physics of an earlier frame, before this frame's physics.
  while (nextAction_ < replay_.actions.size() && replay_.actions[nextAction_].frame < frame_)
    perform(replay_.actions[nextAction_++].action);
  const auto& snapshots = replay_.snapshots;
  if (nextSnapshot_ < snapshots.size() && snapshots[nextSnapshot_].frame == frame_) {
    const auto now = captureDrive(frame_);
    const std::string what =
        now ? engine::compareSnapshots(snapshots[nextSnapshot_], *now, tolerance_) : "the drive is over";
    ++nextSnapshot_;
    if (!what.empty()) {
      divergence_ = what;
      divergedAt_ = static_cast<int>(frame_);
      done_ = true;
      outcome_ = driveResult(frame_);
      apply({});
      return;
    }
  }
  if (frame_ >= replay_.result.frames) {
    done_ = true;
    outcome_ = driveResult(frame_);
    apply({});
    return;
  }
  while (nextInput_ < replay_.inputs.size() && replay_.inputs[nextInput_].frame == frame_)
    apply(replay_.inputs[nextInput_++].controls);
}

}  // namespace driving
