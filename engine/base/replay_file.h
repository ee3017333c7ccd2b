// The replay file: one drive as a versioned header, the player's controls for
// every frame stored as changes, a state snapshot every kSnapshotInterval
// frames (loose bodies that have not moved since the one before are not
// written again) and a closing result record, then a CRC-32 of all
// the bytes before it. Little-endian binary, so floats round-trip bit for bit
// and a minute of driving stays a few tens of KiB. The reader is strict and
// bounded: any damage (a short file, a flipped byte, an unknown record, a
// count past its cap) is one line of error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr std::uint16_t kReplayFormatVersion = 3;
inline constexpr std::uint32_t kSnapshotInterval = 30;                 // frames between snapshots
inline constexpr std::size_t kMaxReplayBytes = 64u << 20;              // about a day of driving
inline constexpr std::uint32_t kMaxReplayFrames = 60u * 60 * 60 * 24;  // 24 h at 60 frames a second

struct ReplayHeader {
  std::uint16_t formatVersion = kReplayFormatVersion;
  std::string gameVersion;       // the build that recorded it, at most 64 bytes
  std::int32_t level = 0;        // 0..14, as the preference level_number
  std::uint64_t courseHash = 0;  // FNV-1a 64 of the course file's bytes
  std::int32_t vehicleModel = 0;
  std::int32_t parkingMode = 0;  // 0 Arcade, 1 Precise
  std::int32_t trailer = 0;      // the rig's entry, as the preference trailer; 0 none
  std::uint64_t seed = 1;
  double frameTime = 1.0 / 60.0;  // real seconds a frame (s)
};

// The controls the player's vehicle read in one frame.
struct ReplayControls {
  float throttle = 0;     // -1..1; below 0 brakes, then reverses
  float steerEased = 0;   // -1..1, keys and buttons, eased by the vehicle
  float steerDirect = 0;  // -1..1, stick and on-screen wheel
  bool handbrake = false;
  bool autopilot = false;  // the autopilot drives (it decides from the simulation alone)
  bool operator==(const ReplayControls&) const = default;
};
struct ReplayInput {
  std::uint32_t frame = 0;  // from the drive's start; held from this frame on
  ReplayControls controls;
};

// A button the player pressed that acts once: taken after the physics of its
// frame, played back before the physics of the next.
enum class ReplayAction : std::uint8_t { Recover = 1, NextCamera, Pause, Resume, Retry };
inline constexpr std::uint8_t kReplayActionCount = 5;
struct ReplayActionAt {
  std::uint32_t frame = 0;
  ReplayAction action = ReplayAction::Recover;
  bool operator==(const ReplayActionAt&) const = default;
};
// Where the game's buttons report an action they took (the recorder listens).
// One observer; empty removes it.
void setReplayActionObserver(std::function<void(ReplayAction)> observer);
void noteReplayAction(ReplayAction action);

// A rigid body's pose and velocities, world frame.
struct BodySnapshot {
  float position[3] = {};            // (m)
  float rotation[4] = {0, 0, 0, 1};  // quaternion x, y, z, w
  float velocity[3] = {};            // (m/s)
  float angularVelocity[3] = {};     // (rad/s)
};
struct WheelSnapshot {
  float suspensionLength = 0;  // (m)
  float spin = 0;              // (rad)
  float steerAngle = 0;        // (rad)
};
// The driven vehicle and, when one is hitched, its trailer.
struct VehicleSnapshot {
  BodySnapshot body;
  std::vector<WheelSnapshot> wheels;  // at most 32
  bool hasTrailer = false;
  BodySnapshot trailer;  // when hasTrailer
  float hitchAngle = 0;  // (rad) when hasTrailer
};
struct ReplaySnapshot {
  std::uint32_t frame = 0;
  VehicleSnapshot vehicle;
  std::vector<BodySnapshot> looseBodies;  // every other moving body, in scene order; at most 4096
  float clock = 0;                        // the level's clock (s of game time)
  std::uint16_t barrierHits = 0;
  std::uint16_t recoveries = 0;
  std::uint16_t nitroTaken = 0;  // pushes the nitro pickups have given
  std::uint16_t stunts = 0;      // stunt volumes entered
  float bayHold = 0;             // the bay's hold countdown (s), 0 while not parked
};

// What the drive came to, written when it ends.
struct ReplayResult {
  std::uint32_t frames = 0;  // frames recorded
  bool completed = false;
  std::int32_t timeMs = 0;  // when completed
  std::int32_t stars = 0;
  std::int32_t barrierHits = 0;
  std::int32_t accuracy = -1;  // percent, -1 when the mode has none
  bool operator==(const ReplayResult&) const = default;
};

struct Replay {
  ReplayHeader header;
  std::vector<ReplayInput> inputs;        // changes only, frames rising
  std::vector<ReplayActionAt> actions;    // frames not falling, in the order taken
  std::vector<ReplaySnapshot> snapshots;  // frames rising
  ReplayResult result;
};

std::uint64_t contentHash(std::string_view bytes);     // FNV-1a 64
std::uint32_t replayChecksum(std::string_view bytes);  // the closing CRC-32 of all bytes before it
std::string encodeReplay(const Replay& replay);
// On damage returns nothing and sets `error` to one line.
std::optional<Replay> decodeReplay(std::string_view bytes, std::string* error);

// The first difference beyond `tolerance` between two snapshots of the same
// frame ("vehicle position x 1.2 vs 1.3"), or empty when they match.
std::string compareSnapshots(const ReplaySnapshot& expected, const ReplaySnapshot& actual, float tolerance);

}  // namespace engine
