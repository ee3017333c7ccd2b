// brambleyard: the game. In a window by default; `--headless` runs without
// one, either a scenario (`--scenario FILE`) or the demo drive.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/options.h"
#include "app/scenario.h"
#include "app/screenshots.h"
#include "app/session.h"
#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/window/window.h"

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

  app::RunOptions run = *options;
  const bool wantsWindow = !run.headless;
  if (wantsWindow && !engine::displayAvailable()) {
    std::fprintf(stderr, "brambleyard: no display found; running the headless demo instead\n");
    run.headless = true;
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
    app::ScenarioCatalogue catalogue{[&e](const std::string& name) { return e.buildIndexOf(name) >= 0; }};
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

  if (run.headless) {
    if (scenario) {
      const std::string failure = app::runScenario(*scenario, e, run.frameTime, session->trace());
      if (!failure.empty()) {
        std::fprintf(stderr, "scenario: %s\n", failure.c_str());
        return 2;
      }
      return 0;
    }
    return app::runHeadlessDemo(*session);
  }

  engine::WindowOptions window;
  if (!scenario && run.screenshots.empty()) return engine::runWindowed(e, window);

  // A scenario or screenshots in the window: frame by frame at the fixed frame
  // time, as in headless runs, so the same frames are drawn every time.
  window.fixedFrameTime = run.frameTime;
  std::unique_ptr<app::ScenarioStepper> stepper;
  double endAt = 0;
  if (!scenario) {
    for (const auto& shot : run.screenshots) endAt = std::max(endAt, shot.atSeconds);
  } else {
    stepper = std::make_unique<app::ScenarioStepper>(*scenario, e, run.frameTime, session->trace());
  }
  app::ScreenshotTaker* shots = nullptr;
  const int status = engine::runWindowed(e, window, [&](double) {
    // Added at the first frame, once the window's own systems exist: it must draw last.
    if (!shots) shots = &e.addSystem<app::ScreenshotTaker>(e, run.screenshots);
    const bool more = stepper ? stepper->nextFrame() : engine::Time::realtimeSinceStartup() < endAt + 1e-9;
    if (!more) engine::Application::quit();
  });
  if (stepper && !stepper->error().empty()) {
    std::fprintf(stderr, "scenario: %s\n", stepper->error().c_str());
    return 2;
  }
  if (status != 0) return status;
  if (shots) {
    for (const std::string& line : shots->missed()) std::fprintf(stderr, "brambleyard: %s\n", line.c_str());
    if (shots->failed() || !shots->missed().empty()) return 1;
  }
  return 0;
}
