// Fuzz entry: a scenario file as the game binary reads it (parseScenarioText),
// checked against the game's own classes and scenes.
//
// Any text must give either a scenario every step of which can run (a run of
// a frame count that fits, no negative frames) or one error line naming what
// is wrong; nothing may throw. A broken promise aborts, so it is reported like
// a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/scenario.h"
#include "engine/base/log.h"
#include "scenes/scenes.h"

namespace {

const app::ScenarioCatalogue kCatalogue{
    [](const std::string& scene) { return scene == "Start" || scene == "GUI" || scene == "GamePlay"; },
    1.0 / 60};

bool runnable(const app::Step& step) {
  if (const auto* run = std::get_if<app::RunStep>(&step))
    return run->seconds >= 0 && run->seconds / kCatalogue.frameTime <= 9.0e18;
  if (const auto* frames = std::get_if<app::FramesStep>(&step)) return frames->frames >= 0;
  if (const auto* settle = std::get_if<app::SettleStep>(&step)) return settle->seconds > 0;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  engine::Log::setStderr(false);
  scenes::registerOperations();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<app::Scenario> scenario = app::parseScenarioText(text, "fuzz.json", kCatalogue, &error);
  if (!scenario) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  for (const app::Step& step : scenario->steps)
    if (!runnable(step)) std::abort();
  return 0;
}
