// How fast the game simulates headless: the autopilot drives level 14 from
// the showroom to the parking goal with the null renderer, against the same
// Bullet world stepped bare for the same number of physics steps (no
// behaviours, no routines, no trace).
//
// The baseline is the very world the game built (same bodies, shapes,
// broadphase, solver and world settings, the vehicle's raycast action and its
// wheel raycaster included) stepped with the same fixed step, as many steps as
// the game's runs took on average. Its vehicle drives the same path by Bullet
// alone: the first game run records, at the start of every physics step, what
// our layer hands Bullet for the chassis (velocities after our pending
// changes, the sum of forces and torques, its activation state) and for each
// wheel (drive force, brake, steering) plus the hold, and the baseline sets
// exactly these at the start of each of its steps; the one change of the
// world between steps, freezing the parked body, it makes through the same
// component call. Bullet then does all the work of the drive itself: wheel
// rays, suspension, tyre friction, contacts along the course. What the
// baseline leaves out is our layer: behaviours, routines, pose mirroring,
// trigger reports, write-back. `drift_m` reports how far the baseline's
// chassis ends from where the recorded run was after as many steps (0: the
// same path to the bit). Run alone (nothing recorded), the vehicle stands.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driving/replay_recorder.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_input.h"
#include "progress/object_names.h"
#include "scenes/scenes.h"
#include "vehicle/autopilot.h"
#include "vehicle/raycast_vehicle.h"
#include "vehicle/trailer.h"
#include "vehicle/vehicle_controller.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLevel = 14;
constexpr double kFrame = 1.0 / 60;
constexpr double kLimitSeconds = 240;  // of game time

struct Run {
  std::unique_ptr<engine::Engine> e;
  bool parked = false;
};

// Loads the driving scene on `level` (14 unless told) and leaves the
// showroom with the autopilot driving; `model` and `trailer` pick the vehicle
// and a rig when not negative.
std::unique_ptr<engine::Engine> loadLevel(const fs::path& data, int level = kLevel, int model = -1,
                                          int trailer = -1) {
  fs::create_directories(data);
  engine::PreferenceStore::open((data / "prefs.sqlite").string());
  engine::PreferenceStore::deleteAll();
  engine::PreferenceStore::setInt("level_number", level);
  if (model >= 0) {
    engine::PreferenceStore::setInt("MNum", model);
    engine::PreferenceStore::setInt("car" + std::to_string(model), 1);
  }
  if (trailer >= 0) engine::PreferenceStore::setInt("trailer", trailer);
  auto e = std::make_unique<engine::Engine>();
  scenes::registerOperations();
  scenes::registerScenes(*e);
  e->loadSceneNow("GamePlay");
  e->frame(kFrame);
  e->frame(kFrame);
  if (engine::Button* select = engine::findButton(*e, "Selectbtn")) select->click();
  if (engine::SceneObject* player = e->findWithTag(progress::names::kPlayerTag))
    if (auto* pilot = player->getComponent<vehicle::Autopilot>()) {
      pilot->setEnabled(true);
      pilot->engage();
    }
  return e;
}

// The run's preference store. The game saves progress durably as the level
// ends (SQLite with fdatasync); on a shared disk one sync can take from
// microseconds to a second, which would swamp the simulation time being
// measured. In memory (/dev/shm) the same writes and syncs are made but cost
// no disk wait; elsewhere the temporary folder is used.
fs::path scratch() {
  std::error_code ec;
  const fs::path shm = "/dev/shm";
  const fs::path base = fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
  return base / ("bench-gameplay-" + std::to_string(::getpid()));
}

// Physics steps per run of the game benchmark, on average, for the baseline.
// The runs in one process differ a little (97.7, 94.7, 95.6 ... simulated
// seconds), as some game state carries over from one run to the next.
long long gSteps = 0;

// What our layer hands Bullet for the vehicle at the start of one step.
struct StepInput {
  btVector3 position;  // of the chassis' centre of mass, as the step starts
  btVector3 linear, angular, force, torque;
  // Drive force, brake and steering per wheel, held in place: recording
  // allocates nothing inside the timed run.
  static constexpr int kMaxWheels = 16;
  std::array<std::array<btScalar, 3>, kMaxWheels> wheels{};
  int wheelCount = 0;
  bool hold = false;
  bool kinematic = false;  // the game froze the body (when parked)
  int activation = 0;      // Bullet's activation state
};

struct Drive {
  engine::Rigidbody* body = nullptr;
  btRigidBody* chassis = nullptr;
  vehicle::HeavyRaycastVehicle* vehicle = nullptr;
  std::vector<StepInput>* steps = nullptr;
  size_t next = 0;  // replay position
};

std::vector<StepInput> gRecorded;  // of the first full run
btVector3 gRecordedEnd{0, 0, 0};   // where that run's chassis ended

// The player's vehicle as Bullet has it, once the level is loaded.
Drive driveOf(engine::Engine& e) {
  Drive d;
  if (engine::SceneObject* player = e.findWithTag(progress::names::kPlayerTag))
    if (auto* controller = player->getComponent<vehicle::VehicleController>())
      if ((d.vehicle = controller->nativeVehicle())) {
        d.chassis = d.vehicle->getRigidBody();
        d.body = player->getComponent<engine::Rigidbody>();
      }
  return d;
}

void recordStep(btDynamicsWorld* world, btScalar) {
  auto& d = *static_cast<Drive*>(world->getWorldUserInfo());
  StepInput in;
  in.position = d.chassis->getCenterOfMassPosition();
  in.linear = d.chassis->getLinearVelocity();
  in.angular = d.chassis->getAngularVelocity();
  in.force = d.chassis->getTotalForce();
  in.torque = d.chassis->getTotalTorque();
  in.hold = d.vehicle->holding();
  in.kinematic = d.chassis->isKinematicObject();
  in.activation = d.chassis->getActivationState();
  in.wheelCount = std::min(d.vehicle->getNumWheels(), StepInput::kMaxWheels);
  for (int i = 0; i < in.wheelCount; ++i) {
    const btWheelInfo& w = d.vehicle->getWheelInfo(i);
    in.wheels[static_cast<size_t>(i)] = {w.m_engineForce, w.m_brake, w.m_steering};
  }
  d.steps->push_back(in);
}

void replayStep(btDynamicsWorld* world, btScalar) {
  auto& d = *static_cast<Drive*>(world->getWorldUserInfo());
  if (d.next >= d.steps->size()) return;
  const StepInput& in = (*d.steps)[d.next++];
  btRigidBody& r = *d.chassis;
  if (r.getActivationState() != in.activation) r.forceActivationState(in.activation);
  r.setLinearVelocity(in.linear);
  r.setAngularVelocity(in.angular);
  r.clearForces();
  r.applyCentralForce(in.force);
  r.applyTorque(in.torque);
  for (int i = 0; i < d.vehicle->getNumWheels() && i < in.wheelCount; ++i) {
    d.vehicle->applyEngineForce(in.wheels[static_cast<size_t>(i)][0], i);
    d.vehicle->setBrake(in.wheels[static_cast<size_t>(i)][1], i);
    d.vehicle->setSteeringValue(in.wheels[static_cast<size_t>(i)][2], i);
  }
  d.vehicle->setHold(in.hold);
}

void BM_Level14AutopilotRun(benchmark::State& state) {
  engine::Log::setStderr(false);
  engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto e = loadLevel(scratch());
    bool parked = false;
    const int handle = engine::Log::attach([&](std::string_view l) { parked = parked || l == "Successs"; });
    const double startTime = engine::Time::time();
    const long long startFrame = engine::Time::frameCount();
    // The first run records what the baseline replays; the others run untouched.
    btDiscreteDynamicsWorld* world = engine::PhysicsWorld::get().native();
    Drive recording = driveOf(*e);
    const bool record = gRecorded.empty() && recording.chassis;
    std::vector<StepInput> steps;
    if (record) {
      steps.reserve(static_cast<size_t>(kLimitSeconds / 0.02) + 16);  // a whole run, made before timing
      recording.steps = &steps;
      world->setInternalTickCallback(recordStep, &recording, true);
    }
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    while (!parked && engine::Time::time() - startTime < kLimitSeconds) e->frame(kFrame);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    simulated += engine::Time::time() - startTime;
    if (record) {
      world->setInternalTickCallback(nullptr, nullptr, true);
      if (parked) {
        gRecorded = std::move(steps);
        gRecordedEnd = recording.chassis->getCenterOfMassPosition();
      }
    }
    if (!parked) state.SkipWithError("the autopilot did not park within the limit");
    (void)startFrame;
    engine::Log::detach(handle);
    e.reset();
    engine::PreferenceStore::close();
    std::error_code ec;
    fs::remove_all(scratch(), ec);
    state.ResumeTiming();
  }
  state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
  state.counters["sim_s"] = simulated / static_cast<double>(state.iterations());
  gSteps = std::llround(simulated / static_cast<double>(state.iterations()) / 0.02);
}
BENCHMARK(BM_Level14AutopilotRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same drive with the replay recorder on (1) or off (0): the recording's
// share of the frame, and the file's size per minute of driving.
void BM_Level14Recording(benchmark::State& state) {
  engine::Log::setStderr(false);
  engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
  const bool recordOn = state.range(0) != 0;
  double simulated = 0, bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path data = scratch();
    auto e = loadLevel(data);
    if (recordOn)
      e->addSystem<driving::ReplayRecorder>(
          driving::ReplayRecorder::Config{data, engine::Files::assetFolder(), "bench", 1, kFrame});
    bool parked = false;
    const int handle = engine::Log::attach([&](std::string_view l) { parked = parked || l == "Successs"; });
    const double startTime = engine::Time::time();
    state.ResumeTiming();
    while (!parked && engine::Time::time() - startTime < kLimitSeconds) e->frame(kFrame);
    e->frame(kFrame);  // the recorder closes the drive at the next frame's start
    state.PauseTiming();
    simulated += engine::Time::time() - startTime;
    if (!parked) state.SkipWithError("the autopilot did not park within the limit");
    engine::Log::detach(handle);
    e.reset();
    std::error_code ec;
    bytes += static_cast<double>(fs::file_size(data / "replays" / "last.byrp", ec));
    if (recordOn && ec) state.SkipWithError("no replay written");
    engine::PreferenceStore::close();
    fs::remove_all(data, ec);
    state.ResumeTiming();
  }
  state.counters["sim_s"] = simulated / static_cast<double>(state.iterations());
  if (recordOn) state.counters["replay_kib_per_min"] = bytes / 1024 / (simulated / 60);
}
BENCHMARK(BM_Level14Recording)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Level14AutopilotRun_Baseline(benchmark::State& state) {
  engine::Log::setStderr(false);
  engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
  const bool replay = !gRecorded.empty();
  const long long steps = gSteps > 0 ? gSteps : 5000;
  if (!replay) state.SetLabel("vehicle standing: nothing recorded to replay");
  double wall = 0, drift = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto e = loadLevel(scratch());
    btDiscreteDynamicsWorld* world = engine::PhysicsWorld::get().native();
    Drive drive = driveOf(*e);
    drive.steps = &gRecorded;
    if (replay && drive.chassis) world->setInternalTickCallback(replayStep, &drive, true);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (long long i = 0; i < steps; ++i) {
      // Freezing the body changes the world between steps, as the game's layer
      // does it (once a run, when parked): through the same component call.
      if (replay && drive.body && static_cast<size_t>(i) < gRecorded.size() &&
          gRecorded[static_cast<size_t>(i)].kinematic != drive.body->isKinematic())
        drive.body->setKinematic(gRecorded[static_cast<size_t>(i)].kinematic);
      world->stepSimulation(0.02f, 0);
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    if (replay && drive.chassis) {
      world->setInternalTickCallback(nullptr, nullptr, true);
      // Where the recorded run was after as many steps (beyond its end, the
      // baseline coasts on with the last inputs).
      const size_t n = static_cast<size_t>(steps);
      const btVector3 there = n < gRecorded.size() ? gRecorded[n].position : gRecordedEnd;
      drift = std::max(drift, static_cast<double>(drive.chassis->getCenterOfMassPosition().distance(there)));
    }
    e.reset();
    engine::PreferenceStore::close();
    std::error_code ec;
    fs::remove_all(scratch(), ec);
    state.ResumeTiming();
  }
  state.counters["sim_s_per_wall_s"] =
      wall > 0 ? static_cast<double>(steps) * 0.02 * state.iterations() / wall : 0;
  if (replay) state.counters["drift_m"] = drift;
}
BENCHMARK(BM_Level14AutopilotRun_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a trailer adds to a step: the Heavy Hauler on level 1 under the
// autopilot for a fixed number of frames, alone (0) or towing the box
// semi-trailer (1). Compare the two by time or, under callgrind with
// --toggle-collect='engine::Engine::frame(double)', by instructions.
constexpr int kHeavyHauler = 9;
constexpr int kRigFrames = 900;
void BM_RigFrames(benchmark::State& state) {
  engine::Log::setStderr(false);
  engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
  const int trailer = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto e = loadLevel(scratch(), 1, kHeavyHauler, trailer);
    engine::SceneObject* player = e->findWithTag(progress::names::kPlayerTag);
    const bool rig = player && player->getComponent<vehicle::Trailer>();
    if (rig != (trailer > 0)) state.SkipWithError("the rig was not built as asked");
    state.ResumeTiming();
    for (int i = 0; i < kRigFrames; ++i) e->frame(kFrame);
    state.PauseTiming();
    const auto* controller = player ? player->getComponent<vehicle::VehicleController>() : nullptr;
    state.counters["end_kmh"] = controller ? std::abs(controller->speedKmh()) : 0;
    e.reset();
    engine::PreferenceStore::close();
    std::error_code ec;
    fs::remove_all(scratch(), ec);
    state.ResumeTiming();
  }
  state.counters["frames"] = kRigFrames;
}
BENCHMARK(BM_RigFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
