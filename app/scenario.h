// Headless scenarios: a JSON object {"network": "online"|"offline", "steps": [...]}
// run step by step between frames. The whole scenario is checked before its
// first step runs; a bad one is refused with one line naming the step.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/reflection.h"

namespace engine {
class Engine;
}

namespace app {

class Trace;

struct PrefsStep {
  std::vector<std::pair<std::string, std::variant<int, std::string>>> values;
};
struct LoadStep {
  std::string scene;
};
struct RunStep {
  double seconds;
};
struct FramesStep {
  long long frames;
};
struct CallStep {
  std::string className;
  std::string operation;
  engine::OperationArg arg;
};
struct ClickStep {
  std::string object;
};
struct TeleportStep {
  std::string object;
  std::string to;
};
struct AutopilotStep {
  bool on;
};
struct NetworkStep {
  bool online;
};
struct DumpStep {
  std::string label;
};

using Step = std::variant<PrefsStep, LoadStep, RunStep, FramesStep, CallStep, ClickStep, TeleportStep,
                          AutopilotStep, NetworkStep, DumpStep>;

struct Scenario {
  std::optional<bool> online;  // the network state at the start, when given
  std::vector<Step> steps;
};

// What the checker needs to know of the game: the scenes it can load.
struct ScenarioCatalogue {
  std::function<bool(const std::string& scene)> sceneExists;
};

// Parses and checks a scenario. On error returns nothing and sets `error` to
// one line such as "step 3 (call): no operation PlayUI.Fly".
std::optional<Scenario> parseScenario(const nlohmann::json& document, const ScenarioCatalogue& catalogue,
                                      std::string* error);
std::optional<Scenario> loadScenario(const std::string& path, const ScenarioCatalogue& catalogue,
                                     std::string* error);

// Walks a scenario for a loop that runs the frames itself (the window's):
// runs the steps up to the next frame that is due.
class ScenarioStepper {
 public:
  ScenarioStepper(const Scenario& scenario, engine::Engine& engine, double frameTime, Trace& trace);
  ~ScenarioStepper();
  // True: run one frame now. False: the scenario is over, or the game quit;
  // error() then holds the line that ended it, if a step failed.
  bool nextFrame();
  const std::string& error() const { return error_; }

 private:
  struct State;
  const Scenario& scenario_;
  std::unique_ptr<State> state_;
  bool started_ = false;
  std::string error_;
};

// Runs the steps on `engine`, `frameTime` real seconds a frame. Returns an
// empty string when every step ran, or the one line that ended the run.
std::string runScenario(const Scenario& scenario, engine::Engine& engine, double frameTime, Trace& trace);

// The state a "dump" step writes: preferences, time scale, volume, active
// objects, and where the player's vehicle shows on the screen ("vehicleOnScreen":
// left, top, right, bottom in pixels) when a camera views it.
nlohmann::json dumpState(engine::Engine& engine);

}  // namespace app
