// How fast the game simulates headless: the autopilot drives level 14 from
// the showroom to the parking goal with the null renderer, against the same
// Bullet world stepped bare for the same number of physics steps (no
// behaviours, no routines, no trace).
//
// The baseline is the very world the game built (same bodies, shapes,
// broadphase, solver and world settings, the vehicle's raycast action and its
// wheel raycaster included) stepped with the same fixed step. Its vehicle
// stands at the start with the controls it last had instead of driving the
// course; measured with callgrind, Bullet's own step costs about 7 % more per
// step while driving (more pairs and contacts along the way), so the baseline
// is that much cheaper than a driven one and the ratio errs against us.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_input.h"
#include "scenes/scenes.h"
#include "vehicle/autopilot.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLevel = 14;
constexpr double kFrame = 1.0 / 60;
constexpr double kLimitSeconds = 240;  // of game time

struct Run {
  std::unique_ptr<engine::Engine> e;
  bool parked = false;
};

// Loads the driving scene on level 14 and leaves the showroom with the autopilot driving.
std::unique_ptr<engine::Engine> loadLevel(const fs::path& data) {
  fs::create_directories(data);
  engine::PreferenceStore::open((data / "prefs.sqlite").string());
  engine::PreferenceStore::deleteAll();
  engine::PreferenceStore::setInt("level_number", kLevel);
  auto e = std::make_unique<engine::Engine>();
  scenes::registerOperations();
  scenes::registerScenes(*e);
  e->loadSceneNow("GamePlay");
  e->frame(kFrame);
  e->frame(kFrame);
  if (engine::Button* select = engine::findButton(*e, "Selectbtn")) select->click();
  if (engine::SceneObject* player = e->findWithTag("Player"))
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

long long gSteps = 0;  // physics steps of the last full run, for the baseline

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
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    while (!parked && engine::Time::time() - startTime < kLimitSeconds) e->frame(kFrame);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    simulated += engine::Time::time() - startTime;
    gSteps = static_cast<long long>((engine::Time::time() - startTime) / 0.02);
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
}
BENCHMARK(BM_Level14AutopilotRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Level14AutopilotRun_Baseline(benchmark::State& state) {
  engine::Log::setStderr(false);
  engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
  const long long steps = gSteps > 0 ? gSteps : 5000;
  double wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto e = loadLevel(scratch());
    btDiscreteDynamicsWorld* world = engine::PhysicsWorld::get().native();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (long long i = 0; i < steps; ++i) world->stepSimulation(0.02f, 0);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    e.reset();
    engine::PreferenceStore::close();
    std::error_code ec;
    fs::remove_all(scratch(), ec);
    state.ResumeTiming();
  }
  state.counters["sim_s_per_wall_s"] = wall > 0 ? static_cast<double>(steps) * 0.02 * state.iterations() / wall : 0;
}
BENCHMARK(BM_Level14AutopilotRun_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
