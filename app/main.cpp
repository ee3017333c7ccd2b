// brambleyard: the game. In a window by default; `--headless` runs without
// one, either a scenario (`--scenario FILE`) or the demo drive.
#include <cstdio>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/options.h"
#include "app/scenario.h"
#include "app/session.h"
#include "engine/core/application.h"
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
    std::fputs(app::usage().c_str(), stdout);
    return 0;
  }

  app::RunOptions run = *options;
  const bool wantsWindow = !run.headless;
  if (wantsWindow && !engine::displayAvailable()) {
    std::fprintf(stderr, "brambleyard: no display found; running the headless demo instead\n");
    run.headless = true;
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
  return engine::runWindowed(e, window);
}
