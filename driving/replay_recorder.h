// Replays of drives (engine/base/replay_file.h). The recorder keeps every
// drive of the driving scene, from the moment its clock starts, and writes it
// to replays/last.byrp in the data folder when the drive ends (parked, the
// scene left, the game closed); a completion with the level's best time is
// also kept as replays/level_<n>_best.byrp. The player feeds a replay's
// controls back through the control axes, as a scenario's controls steps do,
// and compares the drive with each snapshot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/replay_file.h"
#include "engine/core/engine.h"
#include "vehicle/player_controls.h"

namespace course {
class nos;
class ParkingBay;
}  // namespace course
namespace engine {
class Rigidbody;
}  // namespace engine

namespace driving {

// The scene objects a snapshot reads, found once rather than looked up on
// every object at every snapshot (BM_Level14Recording/1: the recorder's share
// of a frame). Found again when the scene, its object list or the rig changes.
struct DriveObjects {
  const engine::Scene* scene = nullptr;
  const void* storage = nullptr;  // the object list's storage when found
  std::size_t objectCount = 0;
  const engine::SceneObject* model = nullptr;
  const engine::SceneObject* trailerBody = nullptr;
  std::vector<const course::nos*> pickups;
  std::vector<const course::ParkingBay*> bays;
  std::vector<std::pair<engine::SceneObject*, engine::Rigidbody*>> bodies;  // every body but the rig's
};

// The level, the vehicle model, the parking mode and the course's content
// hash of the drive about to start, read from the stored preferences and the
// course file under `assetFolder`; the versions, seed and frame time are the
// caller's.
engine::ReplayHeader driveHeader(const std::filesystem::path& assetFolder);
// The state of the drive in the current driving scene at `frame`; nothing
// when there is no driving scene.
std::optional<engine::ReplaySnapshot> captureDrive(std::uint32_t frame);
// The same, reading the objects `found` holds (found again when out of date).
std::optional<engine::ReplaySnapshot> captureDrive(std::uint32_t frame, DriveObjects& found);

class ReplayRecorder : public engine::System {
 public:
  struct Config {
    std::filesystem::path dataFolder;
    std::filesystem::path assetFolder;
    std::string gameVersion;
    std::uint64_t seed = 1;
    double frameTime = 1.0 / 60.0;
  };
  explicit ReplayRecorder(Config config);
  ~ReplayRecorder() override;  // a drive still running is written as it stands

  void frameStart() override;
  void sceneUnloading(engine::Scene& scene) override;

  bool recording() const { return recording_; }

 private:
  void begin();
  void recordFrame();
  void end(bool completed);

  Config config_;
  bool recording_ = false;
  bool newBest_ = false;  // the finished drive beat the stored best time
  engine::Replay replay_;
  DriveObjects found_;
  std::uint32_t frame_ = 0;
  std::optional<vehicle::PlayerControlReading> heard_;  // what the vehicle read in the frame just run
  engine::ReplayControls held_;
  bool autopilotAt_ = false;  // the autopilot drives as the current frame starts
};

// Plays `replay` into the driving scene from the frame its drive starts:
// frame by frame its controls go onto the control axes and each snapshot is
// compared with the drive.
class ReplayPlayer : public engine::System {
 public:
  explicit ReplayPlayer(const engine::Replay& replay, float tolerance = 1e-4f);
  ~ReplayPlayer() override;

  void frameStart() override;

  bool started() const { return started_; }
  bool done() const { return done_; }
  // "frame N: <what>" at the first snapshot that differs; empty while they match.
  const std::string& divergence() const { return divergence_; }
  int divergedAt() const { return divergedAt_; }
  // The result the drive came to at the replay's last frame.
  const engine::ReplayResult& outcome() const { return outcome_; }

 private:
  void apply(const engine::ReplayControls& controls);

  const engine::Replay& replay_;
  float tolerance_;
  bool started_ = false;
  bool done_ = false;
  std::uint32_t frame_ = 0;
  std::size_t nextInput_ = 0;
  std::size_t nextAction_ = 0;
  std::size_t nextSnapshot_ = 0;
  engine::ReplayControls onAxes_;  // what this player holds on the control axes now
  bool autopilotOn_ = false;       // whether this player has the autopilot driving
  std::string divergence_;
  int divergedAt_ = -1;
  engine::ReplayResult outcome_;
};

// The result the drive in the current scene came to so far, over `frames` frames.
engine::ReplayResult driveResult(std::uint32_t frames);

}  // namespace driving
