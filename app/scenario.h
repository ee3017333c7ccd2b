// Headless scenarios: a JSON object {"network": "online"|"offline", "steps": [...]}
// run step by step between frames. The whole scenario is checked before its
// first step runs; a bad one is refused with one line naming the step.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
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
// Holds the player's controls as keys and on-screen buttons do, until the
// next controls step; a control left out is let go.
struct ControlsStep {
  float steer = 0;      // -1..1, positive right; eased as the steering keys are
  float throttle = 0;   // -1..1; below 0 brakes, then reverses, as the down key
  float brake = 0;      // 0..1; brakes, then reverses once stopped, as the down key
  float handbrake = 0;  // 0..1; on above 0.5
};
// Runs frames paced to the wall clock until no web request is in flight (at
// least one frame), for at most `seconds` of real time.
struct SettleStep {
  double seconds;
};

using Step = std::variant<PrefsStep, LoadStep, RunStep, FramesStep, CallStep, ClickStep, TeleportStep,
                          AutopilotStep, NetworkStep, DumpStep, SettleStep, ControlsStep>;

struct Scenario {
  std::optional<bool> online;  // the network state at the start, when given
  std::vector<Step> steps;
};

// What the checker needs to know of the game: the scenes it can load, and the
// frame time a "run" step is counted in.
struct ScenarioCatalogue {
  std::function<bool(const std::string& scene)> sceneExists;
  double frameTime = 1.0 / 60.0;
};

// How frames follow each other: as fast as they can (the default, every run
// repeatable), or each at its own moment of the wall clock so that real I/O
// keeps up with the game clock.
enum class Pace { Fixed, Realtime };

// Parses and checks a scenario. On error returns nothing and sets `error` to
// one line such as "step 3 (call): no operation PlayUI.Fly".
std::optional<Scenario> parseScenario(const nlohmann::json& document, const ScenarioCatalogue& catalogue,
                                      std::string* error);
std::optional<Scenario> loadScenario(const std::string& path, const ScenarioCatalogue& catalogue,
                                     std::string* error);
// The same for a scenario file's text; `path` only names it in errors. A key
// given twice in one object is refused, with the step it is in.
std::optional<Scenario> parseScenarioText(std::string_view text, const std::string& path,
                                          const ScenarioCatalogue& catalogue, std::string* error);

// Walks a scenario for a loop that runs the frames itself (the window's):
// runs the steps up to the next frame that is due.
class ScenarioStepper {
 public:
  ScenarioStepper(const Scenario& scenario, engine::Engine& engine, double frameTime, Trace& trace,
                  Pace pace = Pace::Fixed);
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
std::string runScenario(const Scenario& scenario, engine::Engine& engine, double frameTime, Trace& trace,
                        Pace pace = Pace::Fixed);

// The state a "dump" step writes: preferences, time scale, volume, active
// objects, the text of every active label and whether every active button is
// usable,
// and where the player's vehicle shows on the screen ("vehicleOnScreen": left, top,
// right, bottom in pixels) when a camera views it, and the driven vehicle
// ("vehicle": position, heading, speed, steer).
nlohmann::json dumpState(engine::Engine& engine);

}  // namespace app
