/*
 * Builds one run of the game and takes it down again. start() sets up process-wide services
 * (folders, publisher settings, log file, random seed), then the engine, the trace hooks, the
 * preference store and the scenes, and hands back either a ready Session or null with the cause in
 * `error`. The hooks turn log lines, preference writes, ads, analytics, scene loads, scores and
 * opened links into trace records. Because they capture the Session and sit in shared or static
 * places, they must be removed before it goes.
 */
#include "app/session.h"

#include <cmath>
#include <filesystem>

#include "brambleyard_version.h"
#include "course/level_score.h"
#include "driving/replay_recorder.h"
#include "engine/ads/mediation_sdk.h"
#include "engine/analytics/analytics.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/publisher_settings.h"
#include "engine/base/random.h"
#include "engine/prefs/prefs.h"
#include "engine/web/url_opener.h"
#include "engine/window/engine_systems.h"
#include "scenes/asset_check.h"
#include "scenes/scenes.h"

namespace app {

namespace fs = std::filesystem;

// Runs after a failed start() too, so the engine may not exist yet. Hooks go first, while the
// engine that owns the ad journal is alive; the engine goes before the store and the log file, so
// its systems still find both open as they are destroyed.
Session::~Session() {
  detachTraceHooks();
  engine_.reset();
  engine::PreferenceStore::close();
  engine::Log::setFile("");
}

std::unique_ptr<Session> Session::start(const RunOptions& options, std::string* error) {
  std::unique_ptr<Session> s(new Session());
  s->options_ = options;
  if (!options.assetFolder.empty()) engine::Files::setAssetFolder(options.assetFolder);
  // Made here, before Files would log its own line, so a failure is one line with its cause.
  const fs::path data =
      options.dataFolder.empty() ? engine::Files::defaultDataFolder() : fs::path(options.dataFolder);
  std::error_code ec;
  // The return value is ignored because it is false for a folder that already exists; is_directory
  // below decides instead, and `ec` only supplies the reason.
  fs::create_directories(data, ec);
  if (!fs::is_directory(data)) {
    if (error)
      *error = "cannot create the data folder " + data.string() + ": " +
               (ec ? ec.message() : std::string("not a folder"));
    return nullptr;
  }
  engine::Files::setDataFolder(data);
  if (!s->trace_.open(options.tracePath, error)) return nullptr;

  // A value here means failure and holds the message, as with applyOverrides below.
  if (auto bad = scenes::checkAssets(engine::Files::assetFolder())) {
    if (error) *error = *bad;
    return nullptr;
  }
  engine::PublisherSettings::load(engine::Files::assetFolder() / "settings.json");
  // Keep the order: file, then environment, then the run's own overrides, each applied on top of
  // the one before.
  engine::PublisherSettings::applyEnvironment();
  if (auto bad = engine::PublisherSettings::applyOverrides(options.settingOverrides)) {
    if (error) *error = *bad;
    return nullptr;
  }
  engine::Log::setFile((data / "brambleyard.log").string());
  // Seeded before the engine and scenes are set up, so random draws made during setup follow the
  // seed as well.
  engine::Random::seed(options.seed);

  engine::EngineOptions engineOptions;
  engineOptions.headless = options.headless;
  s->engine_ = std::make_unique<engine::Engine>(engineOptions);
  engine::Engine& e = *s->engine_;
  engine::SystemSetup systems;
  // A scenario cannot click an overlay's close button, so when one drives the
  // run (windowed too) full-screen ads close by themselves as in headless runs.
  if (!options.scenarioPath.empty()) systems.ads.overlaysCloseByThemselves = true;
  engine::installSystems(e, systems);
  // Every drive is recorded, except while one is being verified.
  if (options.verifyReplayPath.empty())
    e.addSystem<driving::ReplayRecorder>(driving::ReplayRecorder::Config{
        data, engine::Files::assetFolder(), brambleyard::kVersion, options.seed, options.frameTime});
  // Needs the systems installed, since it looks up the ad system, and comes before the store opens
  // so that log lines from opening it reach the trace.
  s->attachTraceHooks();

  // The store's own warning becomes the one line main() prints (the log file keeps it too).
  std::string storeLine;
  // Each line overwrites the last, so the final one is kept. The listener refers to a local
  // variable and must be detached before either return below.
  const int storeHandle = engine::Log::attach([&](std::string_view line) { storeLine = line; });
  engine::Log::setStderr(false);
  const bool storeOpen = engine::PreferenceStore::open((data / "prefs.sqlite").string());
  engine::Log::setStderr(true);
  engine::Log::detach(storeHandle);
  if (!storeOpen) {
    if (error)
      *error = storeLine.empty() ? "cannot open the preference store in " + data.string() : storeLine;
    return nullptr;
  }
  scenes::registerOperations();
  scenes::registerScenes(e);
  return s;
}

void Session::attachTraceHooks() {
  logHandle_ = engine::Log::attach([this](std::string_view line) { trace_.write("log", {{"text", line}}); });
  prefsHandle_ = engine::PreferenceStore::addWriteListener(
      [this](const std::string& key, const engine::PreferenceStore::Value& value) {
        // Whatever is not an int32_t is read as a string; a third type in Value would make
        // std::get throw here.
        nlohmann::json v = std::holds_alternative<int32_t>(value)
                               ? nlohmann::json(std::get<int32_t>(value))
                               : nlohmann::json(std::get<std::string>(value));
        trace_.write("pref", {{"key", key}, {"value", v}});
      });
  if (auto* ads = engine_->system<engine::ads::MediationSdk>())
    adHandle_ = ads->journal().addListener([this](const engine::ads::AdCall& call) {
      trace_.write("ad", {{"op", call.op}, {"args", call.args}});
    });
  analyticsHandle_ = engine::Analytics::addListener([this](const engine::Analytics::Event& event) {
    trace_.write("analytics", {{"event", event.event}, {"key", event.key}});
  });
  engine_->onSceneLoaded = [this](const engine::Scene& scene) {
    trace_.write("scene", {{"name", scene.name()}});
  };
  // A single static slot, not a listener list: a second Session would take it over, and detaching
  // either would clear it.
  course::LevelScore::onRecord = [this](const course::ScoreRecord& r) {
    nlohmann::json fields = {{"set", r.school ? "school" : "courses"},
                             {"level", r.level},
                             {"time_ms", r.timeMs},
                             {"best_ms", r.bestMs},
                             {"stars", r.stars},
                             {"barrier_hits", r.barrierHits},
                             {"cone_touches", r.coneTouches},
                             {"direction_changes", r.directionChanges},
                             {"recoveries", r.recoveries},
                             {"missed", r.missed}};
    if (r.accuracy) fields["accuracy"] = *r.accuracy;
    if (r.judging) {
      // Margins in whole cm, as the dialog shows them: front left, front right, rear left, rear right.
      nlohmann::json margins = nlohmann::json::array();
      // Rounds to the nearest centimetre, halves away from zero: 0.125 gives 13 and -0.125 gives
      // -13.
      for (const float m : r.judging->margins) margins.push_back(std::lround(m * 100));
      fields["margins_cm"] = margins;
      fields["heading_error"] = r.judging->headingError;
      fields["perfect"] = r.perfect;
    }
    trace_.write("score", std::move(fields));
  };
  // A windowed run without a trace keeps the opener's default behaviour.
  if (options_.headless || !options_.tracePath.empty())
    engine::UrlOpener::setHandler([this](const std::string& url) { trace_.write("url", {{"url", url}}); });
}

// A zero handle means not attached, which lets this run after a start() that failed early; zeroing
// them at the end makes a repeat call skip the removals.
void Session::detachTraceHooks() {
  if (logHandle_) engine::Log::detach(logHandle_);
  if (prefsHandle_) engine::PreferenceStore::removeWriteListener(prefsHandle_);
  if (analyticsHandle_) engine::Analytics::removeListener(analyticsHandle_);
  course::LevelScore::onRecord = nullptr;
  if (engine_) {
    if (auto* ads = engine_->system<engine::ads::MediationSdk>(); ads && adHandle_)
      ads->journal().removeListener(adHandle_);
    engine_->onSceneLoaded = nullptr;
  }
  engine::UrlOpener::setHandler({});
  logHandle_ = prefsHandle_ = adHandle_ = analyticsHandle_ = 0;
}

}  // namespace app
