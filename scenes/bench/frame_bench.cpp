// A whole frame of the driving scene with its clouds and their shadow, in a
// 1280 x 720 window (Xvfb and Mesa's software renderer in CI), against a frame
// of an empty scene in the same window. Each frame is split into simulation
// (everything before the renderer), draw submission (the renderer's calls)
// and the rest (the UI layers, finishing the picture: resolving the
// multisampled target and the rasterising a software renderer defers to
// then, and showing it), as counters in milliseconds. Each runs at low and at
// high graphics quality (the argument). Without a display both cases skip themselves.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_input.h"
#include "engine/window/imgui_layer.h"
#include "engine/window/ui_painter.h"
#include "engine/window/window.h"
#include "progress/object_names.h"
#include "scenes/scenes.h"
#include "vehicle/autopilot.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60;
constexpr int kWidth = 1280, kHeight = 720;

// Notes the time when its turn to render comes; one is added before the
// renderer and one right after it.
class FrameMark : public engine::System {
 public:
  void render() override { at = Clock::now(); }
  Clock::time_point at;
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A window with the game's systems in the order the window loop adds them, the marks round the renderer.
struct Windowed {
  std::unique_ptr<engine::Engine> e;
  std::unique_ptr<engine::Window> window;
  engine::GlRenderer* renderer = nullptr;
  engine::ImGuiLayer* gui = nullptr;
  FrameMark* beforeDraw = nullptr;
  FrameMark* afterDraw = nullptr;
  std::string error;

  explicit Windowed(engine::GraphicsQuality quality) {
    if (!engine::displayAvailable()) {
      error = "no display: skipped";
      return;
    }
    engine::Log::setStderr(false);
    e = std::make_unique<engine::Engine>(
        engine::EngineOptions{.headless = false, .screenWidth = kWidth, .screenHeight = kHeight});
    window =
        engine::Window::open({.width = kWidth, .height = kHeight, .vsync = false, .title = "bench"}, &error);
    if (!window) return;
    window->pumpEvents(*e);
    beforeDraw = &e->addSystem<FrameMark>();
    renderer = &e->addSystem<engine::GlRenderer>(*e);
    afterDraw = &e->addSystem<FrameMark>();
    if (!renderer->initGpu(&error)) {
      window.reset();
      return;
    }
    renderer->setQuality(quality);
    gui = &e->addSystem<engine::ImGuiLayer>(*e);
    e->addSystem<engine::UiPainter>(*e, *gui);
    e->addSystem<engine::UiInput>(*e);
    gui->attach(*window, &error);
    error.clear();
  }
  ~Windowed() {
    if (gui) gui->detach();
    if (renderer) renderer->releaseGpu();
    engine::Log::setStderr(true);
  }
  bool ready() const { return window && renderer && renderer->gpuReady(); }

  // One frame as the window loop runs it, with glFinish so the picture is done when the time is taken.
  void frame(double& sim, double& draw, double& rest) {
    window->pumpEvents(*e);
    const Clock::time_point start = Clock::now();
    e->frame(kFrame);
    renderer->finishFrame();
    glFinish();
    window->swap();
    renderer->presented();
    const Clock::time_point end = Clock::now();
    sim += ms(beforeDraw->at - start);
    draw += ms(afterDraw->at - beforeDraw->at);
    rest += ms(end - afterDraw->at);
  }
};

void runFrames(benchmark::State& state, Windowed& w) {
  double sim = 0, draw = 0, rest = 0;
  for (auto _ : state) w.frame(sim, draw, rest);
  const double n = static_cast<double>(state.iterations());
  state.counters["sim_ms"] = sim / n;
  state.counters["draw_submit_ms"] = draw / n;
  state.counters["rest_ms"] = rest / n;
  state.counters["particles_drawn"] = w.renderer->lastParticleCount();
  state.counters["meshes_drawn"] = w.renderer->lastDrawCount();
  state.counters["shadow_casters"] = w.renderer->lastShadowCasterCount();
}

// Level 0 from the showroom with the autopilot driving, two seconds in, the clouds overhead.
engine::GraphicsQuality qualityOf(const benchmark::State& state) {
  return static_cast<engine::GraphicsQuality>(state.range(0));
}

void BM_DrivingFrameWithClouds(benchmark::State& state) {
  Windowed w(qualityOf(state));
  if (!w.ready()) {
    state.SkipWithError(w.error.c_str());
    return;
  }
  const fs::path data = fs::temp_directory_path() / ("bench-render-" + std::to_string(::getpid()));
  fs::create_directories(data);
  engine::PreferenceStore::open((data / "prefs.sqlite").string());
  engine::PreferenceStore::deleteAll();
  engine::PreferenceStore::setInt("level_number", 0);
  engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
  scenes::registerOperations();
  scenes::registerScenes(*w.e);
  w.e->loadSceneNow("GamePlay");
  double sim = 0, draw = 0, rest = 0;
  for (int i = 0; i < 2; ++i) w.frame(sim, draw, rest);
  if (engine::Button* select = engine::findButton(*w.e, "Selectbtn")) select->click();
  if (engine::SceneObject* player = w.e->findWithTag(progress::names::kPlayerTag))
    if (auto* pilot = player->getComponent<vehicle::Autopilot>()) {
      pilot->setEnabled(true);
      pilot->engage();
    }
  for (int i = 0; i < 120; ++i) w.frame(sim, draw, rest);
  runFrames(state, w);
  engine::PreferenceStore::close();
  std::error_code ec;
  fs::remove_all(data, ec);
}
BENCHMARK(BM_DrivingFrameWithClouds)
    ->ArgName("quality")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

// The same window and systems with only a camera: clearing, the empty UI pass and showing the picture.
void BM_DrivingFrameWithClouds_Baseline(benchmark::State& state) {
  Windowed w(qualityOf(state));
  if (!w.ready()) {
    state.SkipWithError(w.error.c_str());
    return;
  }
  auto& camera = w.e->scene().create("Camera");
  camera.tag = "MainCamera";
  camera.addComponent<engine::Camera>();
  double sim = 0, draw = 0, rest = 0;
  for (int i = 0; i < 10; ++i) w.frame(sim, draw, rest);
  runFrames(state, w);
}
BENCHMARK(BM_DrivingFrameWithClouds_Baseline)
    ->ArgName("quality")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

}  // namespace
