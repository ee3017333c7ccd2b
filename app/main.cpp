// brambleyard: the game. In a window by default; `--headless` runs without
// one, either a scenario (`--scenario FILE`) or the demo drive.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/demo.h"
#include "app/options.h"
#include "app/replay_check.h"
#include "app/scenario.h"
#include "app/screenshots.h"
#include "app/session.h"
#include "engine/base/log.h"
#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

namespace {

// What a run in the window holds while its frames run.
struct WindowedRun {
  app::RunOptions options;
  std::unique_ptr<app::Session> session;
  std::optional<app::Scenario> scenario;
  std::unique_ptr<app::ScenarioStepper> stepper;
  app::ScreenshotTaker* shots = nullptr;
  double endAt = 0;  // screenshots without a scenario: the run's length (s)
  app::Pace pace = app::Pace::Fixed;
  int status = 0;
};

// A trace that could not be written is a failed run whatever else happened.
int traceClosed(app::Session& session, int status) {
  std::string traceError;
  if (session.trace().close(&traceError)) return status;
  std::fprintf(stderr, "brambleyard: %s\n", traceError.c_str());
  return status == 0 ? 1 : status;
}

// The exit status once the window's loop ended with `windowStatus`, with a
// line for each scenario error or screenshot not taken.
int windowedExitStatus(const WindowedRun& w, int windowStatus) {
  if (w.stepper && !w.stepper->error().empty()) {
    std::fprintf(stderr, "scenario: %s\n", w.stepper->error().c_str());
    return 2;
  }
  if (windowStatus != 0) return windowStatus;
  if (w.shots) {
    for (const std::string& line : w.shots->missed()) std::fprintf(stderr, "brambleyard: %s\n", line.c_str());
    if (w.shots->failed() || !w.shots->missed().empty()) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = app::parseOptions(args, &error);
  if (!options) {
    std::fprintf(stderr, "brambleyard: %s\n%s", error.c_str(), app::usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(app::help().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::fputs(app::versionLine().c_str(), stdout);
    return 0;
  }

  if (!options->verifyReplayPath.empty()) return app::verifyReplay(*options);

  app::RunOptions run = *options;
  // Whether there is a display is learnt from opening the window itself, so
  // SDL's video starts once. Its warnings (vertical sync, controllers) are
  // held until the session's log and trace are there, as when the loop opened it.
  const engine::WindowOptions windowOptions;
  std::unique_ptr<engine::Window> opened;
  std::vector<std::string> windowWarnings;
  if (!run.headless) {
    bool noDisplay = false;
    engine::Log::setStderr(false);
    const int held =
        engine::Log::attach([&windowWarnings](std::string_view line) { windowWarnings.emplace_back(line); });
    opened = engine::Window::open(windowOptions, &error, &noDisplay);
    engine::Log::detach(held);
    engine::Log::setStderr(true);
    if (!opened && noDisplay) {
      std::fprintf(
          stderr,
          "brambleyard: no display found; running the headless demo instead (to see the game, run it "
          "in a desktop session, or over ssh -X)\n");
      run.headless = true;
    } else if (!opened) {
      std::fprintf(stderr, "brambleyard: no window: %s\n", error.c_str());
      return 1;
    }
  }

  if (run.headless && !run.screenshots.empty()) {
    std::fprintf(stderr, "brambleyard: --screenshot-at needs a window, and this run has none\n");
    return 2;
  }

  auto session = app::Session::start(run, &error);
  if (!session) {
    std::fprintf(stderr, "brambleyard: %s\n", error.c_str());
    return 1;
  }
  engine::Engine& e = session->engine();

  std::optional<app::Scenario> scenario;
  if (!run.scenarioPath.empty()) {
    app::ScenarioCatalogue catalogue{[&e](const std::string& name) { return e.buildIndexOf(name) >= 0; },
                                     run.frameTime};
    scenario = app::loadScenario(run.scenarioPath, catalogue, &error);
    if (!scenario) {
      std::fprintf(stderr, "scenario: %s\n", error.c_str());
      return 2;
    }
  }

  // A run starts at the first scene of the build, as the game does.
  if (e.sceneCount() == 0) {
    std::fprintf(stderr, "brambleyard: no scenes are registered\n");
    return 1;
  }
  if (run.startScene.empty()) {
    e.loadSceneNow(0);
  } else if (!e.loadSceneNow(run.startScene)) {
    std::fprintf(stderr, "brambleyard: no scene \"%s\"\n", run.startScene.c_str());
    return 2;
  }

  const app::Pace pace = run.realtimePace ? app::Pace::Realtime : app::Pace::Fixed;
  if (run.headless) {
    if (scenario) {
      const std::string failure = app::runScenario(*scenario, e, run.frameTime, session->trace(), pace);
      if (!failure.empty()) {
        std::fprintf(stderr, "scenario: %s\n", failure.c_str());
        return traceClosed(*session, 2);
      }
      return traceClosed(*session, 0);
    }
    return traceClosed(*session, app::runHeadlessDemo(*session));
  }

  // The window's frames use the session, the scenario and what they record
  // from here on. In the browser they run after main() returns (one per
  // animation frame of the page), so all of it lives on the heap.
  auto windowed = std::make_unique<WindowedRun>();
  WindowedRun& w = *windowed;
  w.options = run;
  w.session = std::move(session);
  w.scenario = std::move(scenario);
  w.pace = pace;
  engine::WindowOptions window = windowOptions;
  std::function<void(double)> beforeFrame;
  if (w.scenario || !run.screenshots.empty()) {
    // A scenario or screenshots in the window: frame by frame at the fixed frame
    // time, as in headless runs, so the same frames are drawn every time.
    window.fixedFrameTime = run.frameTime;
    if (!w.scenario) {
      for (const auto& shot : run.screenshots) w.endAt = std::max(w.endAt, shot.atSeconds);
    } else {
      w.stepper =
          std::make_unique<app::ScenarioStepper>(*w.scenario, e, run.frameTime, w.session->trace(), w.pace);
    }
    beforeFrame = [&w, engine = &e](double seconds) {
      // Added at the first frame, once the window's own systems exist: it must draw last.
      if (!w.shots) w.shots = &engine->addSystem<app::ScreenshotTaker>(*engine, w.options.screenshots);
      // Only the scene of a shot's frame: it comes out as in a run that draws them all.
      if (w.options.drawOnlyShots)
        if (auto* renderer = engine->system<engine::Renderer>())
          renderer->drawsScene = w.shots->dueBy(engine::Time::realtimeSinceStartup() + seconds);
      const bool more =
          w.stepper ? w.stepper->nextFrame() : engine::Time::realtimeSinceStartup() < w.endAt + 1e-9;
      if (!more) engine::Application::quit();
    };
  }
  for (const std::string& line : windowWarnings) engine::Log::warning(line);
  engine::runWindowed(e, std::move(opened), window, beforeFrame, [&w](int status) {
    w.status = traceClosed(*w.session, windowedExitStatus(w, status));
#ifdef __EMSCRIPTEN__
    // A page has no exit status; the console shows how the run ended.
    std::fprintf(stderr, "brambleyard: finished with status %d\n", w.status);
#endif
  });
#ifdef __EMSCRIPTEN__
  windowed.release();  // lives as long as the page
  return 0;
#else
  return w.status;
#endif
}
