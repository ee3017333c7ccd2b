/*
 * Runs a recorded drive again and decides whether it comes out the same. The file is decoded and
 * its version compared before a session starts with the recorded seed and frame time; the course
 * content is compared after that. A small scenario then leads to the recorded vehicle while
 * ReplayPlayer takes part in the engine's frames. The player's findings are read once the loop has
 * ended.
 */
#include "app/replay_check.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/scenario.h"
#include "app/session.h"
#include "brambleyard_version.h"
#include "driving/replay_recorder.h"
#include "engine/base/files.h"
#include "engine/base/replay_file.h"
#include "progress/keys.h"
#include "world/course_file.h"

namespace app {

namespace {

namespace keys = progress::keys;

// Writes the replayed and the claimed result in the same form. 83460 ms shows as "83.5 s", so two
// results can print alike and still differ. A negative accuracy is left out.
std::string resultText(const engine::ReplayResult& r) {
  if (!r.completed) return "not completed after " + std::to_string(r.frames) + " frames";
  char time[32];
  std::snprintf(time, sizeof time, "%.1f s", r.timeMs / 1000.0);
  std::string text =
      std::string("completed: time ") + time + ", barrier hits " + std::to_string(r.barrierHits);
  if (r.accuracy >= 0) text += ", accuracy " + std::to_string(r.accuracy) + "%";
  return text + ", stars " + std::to_string(r.stars) + ", frames " + std::to_string(r.frames);
}

}  // namespace

int verifyReplay(const RunOptions& options) {
  const std::string& path = options.verifyReplayPath;
  std::string error;
  const auto refuse = [&](const std::string& line) {
    std::fprintf(stderr, "replay %s: %s\n", path.c_str(), line.c_str());
    return 2;
  };
  const auto bytes = engine::Files::readFile(path, engine::kMaxReplayBytes, "replay", &error);
  if (!bytes) return refuse(error);
  const auto replay = engine::decodeReplay(*bytes, &error);
  if (!replay) return refuse(error);
  const engine::ReplayHeader& h = replay->header;
  if (h.gameVersion != brambleyard::kVersion)
    return refuse("recorded by version " + h.gameVersion + ", this is " + brambleyard::kVersion);

  // The run the drive had: its seed and frame time, headless.
  RunOptions run = options;
  // The copy keeps the caller's other options, such as --set overrides.
  run.headless = true;
  // Without --data the check keeps to a scratch folder: the player's own saves stay as they are.
  std::unique_ptr<std::filesystem::path, void (*)(std::filesystem::path*)> scratch(nullptr, [](auto* p) {
    // The error_code form keeps a failed clean-up from throwing inside the deleter.
    std::error_code ec;
    std::filesystem::remove_all(*p, ec);
    delete p;
  });
  // `scratch` is declared before `session` and so destroyed after it: the folder goes once the
  // session is gone. With --data it stays null and nothing is removed.
  if (run.dataFolder.empty()) {
    // The process id keeps two checks running at once out of each other's folder.
    scratch.reset(new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            ("brambleyard-verify-" + std::to_string(::getpid()))));
    run.dataFolder = scratch->string();
  }
  run.seed = h.seed;
  run.frameTime = h.frameTime;
  auto session = Session::start(run, &error);
  if (!session) {
    std::fprintf(stderr, "brambleyard: %s\n", error.c_str());
    return 1;
  }
  const auto course =
      engine::Files::readText(world::coursePath(engine::Files::assetFolder().string(), h.level));
  if (!course || engine::contentHash(*course) != h.courseHash)
    return refuse("level " + std::to_string(h.level) + " has other course content than the one recorded");

  // From the start screen into the showroom of the recorded level, mode and
  // model, then the select button, as the drive began.
  Scenario start;
  start.online = false;
  PrefsStep prefs;
  prefs.values = {{keys::kLevelNumber, h.level},
                  {keys::kParkingMode, h.parkingMode},
                  {keys::kModelNumber, h.vehicleModel},
                  {keys::kTrailer, h.trailer}};
  // Model 3 also gets "car3" set to 1; model 0 has no such key.
  if (h.vehicleModel > 0) prefs.values.emplace_back("car" + std::to_string(h.vehicleModel), 1);
  // The last step bounds the replay: a drive recorded over 600 frames gets 602 after the click,
  // then the stepper ends even if the player is not done.
  start.steps = {prefs, LoadStep{"GamePlay"}, FramesStep{2}, ClickStep{"Selectbtn"},
                 FramesStep{static_cast<long long>(replay->result.frames) + 2}};
  engine::Engine& e = session->engine();
  e.loadSceneNow(0);
  auto& player = e.addSystem<driving::ReplayPlayer>(*replay);
  ScenarioStepper stepper(start, e, h.frameTime, session->trace());
  while (!player.done() && stepper.nextFrame()) e.frame(h.frameTime);
  // Asked before the player's findings, because a failed step, such as a missing button, explains
  // a drive that did not start.
  if (!stepper.error().empty()) {
    std::fprintf(stderr, "replay %s: %s\n", path.c_str(), stepper.error().c_str());
    return 1;
  }
  std::string traceError;
  // A trace that cannot be written is reported but does not change the verdict.
  if (!session->trace().close(&traceError)) std::fprintf(stderr, "brambleyard: %s\n", traceError.c_str());
  if (!player.started()) {
    std::printf("diverged at frame 0: the drive did not start\n");
    return 1;
  }
  if (!player.divergence().empty()) {
    std::printf("diverged at frame %d: %s\n", player.divergedAt(), player.divergence().c_str());
    return 1;
  }
  std::printf("%s\n", resultText(player.outcome()).c_str());
  // The whole result is compared, not its printed form, and a player that ran out of frames does
  // not pass.
  if (!player.done() || !(player.outcome() == replay->result)) {
    std::printf("the recording claims %s\n", resultText(replay->result).c_str());
    return 1;
  }
  return 0;
}

}  // namespace app
