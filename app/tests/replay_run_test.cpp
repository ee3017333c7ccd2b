// End to end: a drive recorded by a scenario run verifies headless to the same
// completion; an altered input diverges at the next snapshot; a replay of
// another version or course, or a damaged one, is refused with one line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/replay_file.h"

namespace {

namespace fs = std::filesystem;

// What one finished run of the game binary left behind. exitCode stays -1 when the process did not
// exit normally, and parkedLine stays empty when the trace holds no " parked: " log line.
struct GameRun {
  int exitCode = -1;
  std::string out, err, parkedLine;
};

// Reads in binary mode, so replay bytes come back unchanged. A file that cannot be opened gives an
// empty string, not an error.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One drive is recorded for the whole suite; the tests verify it or altered copies of it, while
// the button and rig tests record drives of their own.
class ReplayRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/brambleyard-replay-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // mkdtemp has replaced the X's in pattern in place, so pattern now holds the real folder name.
    // This must precede the first run, which builds its paths from dir_.
    dir_ = new fs::path(pattern);
    // Level 1: a few seconds on the player's controls, then the autopilot to the bay.
    std::ofstream(*dir_ / "drive.json") << R"({"network":"offline","steps":[
        {"prefs":{"level_number":1,"driving_help_seen":1}},{"load":"GamePlay"},{"frames":2},
        {"click":"Selectbtn"},{"run":1},{"controls":{"throttle":1,"steer":0.5}},{"run":1.5},
        {"controls":{"throttle":1}},{"run":0.5},{"controls":{}},{"autopilot":true},{"run":90}]})";
    *recorded_ = run("--scenario " + (*dir_ / "drive.json").string(), "record");
    // The folder name repeats the data name given to run above, and the file is read only after
    // that run has ended.
    bytes_ = new std::string(readAll(*dir_ / "record" / "replays" / "last.byrp"));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete bytes_;
  }

  // The game headless with `args`, a fresh data folder named `data`.
  static GameRun run(const std::string& args, const std::string& data) {
    // Output, errors and trace lie beside the data folder, not in it, so a test can still read
    // them whatever happens to the folder.
    const fs::path out = *dir_ / (data + ".out"), err = *dir_ / (data + ".err"),
                   trace = *dir_ / (data + ".jsonl");
    // Preferences and best replays left by an earlier run of the same name would change this one.
    fs::remove_all(*dir_ / data);
    const std::string cmd = (fs::path(BY_BIN_DIR) / "brambleyard").string() + " --headless --assets " +
                            (fs::path(BY_SOURCE_DIR) / "assets").string() + " --data " +
                            (*dir_ / data).string() + " --trace " + trace.string() + " " + args + " >" +
                            out.string() + " 2>" + err.string();
    // std::system gives a wait status, not an exit code: WEXITSTATUS has a meaning only when
    // WIFEXITED holds.
    const int status = std::system(cmd.c_str());
    GameRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readAll(out);
    r.err = readAll(err);
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
      // The trace is one JSON object per line; a malformed line throws and fails the test.
      const auto j = nlohmann::json::parse(line);
      // The defaults let entries without a kind or text pass by. Each match overwrites the one
      // before, so the last parked line is kept.
      if (j.value("kind", "") == "log" && j.value("text", "").find(" parked: ") != std::string::npos)
        r.parkedLine = j["text"];
    }
    return r;
  }

  // Writes the bytes exactly as given, so a test can hand in damaged ones. The tests expect exit
  // code 0 for a match, 1 for a divergence and 2 for a refusal.
  static GameRun verify(const std::string& bytes, const std::string& name) {
    const fs::path file = *dir_ / (name + ".byrp");
    std::ofstream(file, std::ios::binary) << bytes;
    return run("--verify-replay " + file.string(), name);
  }

  // Runs `steps` (a scenario's steps) into data folder `name`: the run and its last.byrp.
  static std::pair<GameRun, std::string> record(const std::string& name, const std::string& steps) {
    const fs::path scenario = *dir_ / (name + ".json");
    std::ofstream(scenario) << R"({"network":"offline","steps":)" << steps << "}";
    GameRun r = run("--scenario " + scenario.string(), name);
    // A run that saved no replay gives empty bytes here, so callers check the exit code before
    // decoding.
    return {r, readAll(*dir_ / name / "replays" / "last.byrp")};
  }

  // The first snapshot frame after `frame`.
  static std::uint32_t snapshotAfter(const engine::Replay& replay, std::uint32_t frame) {
    // Relies on the snapshots being in ascending frame order. The comparison is strict: with
    // snapshots at 60 and 120, a change at frame 60 gives 120. With none left the result is 0.
    for (const auto& s : replay.snapshots)
      if (s.frame > frame) return s.frame;
    return 0;
  }

  // Null means the suite's own drive. A failed decode is recorded as a failure and yields an empty
  // Replay, so callers that need inputs or snapshots assert that there are some.
  static engine::Replay decoded(const std::string* bytes = nullptr) {
    std::string error;
    auto replay = engine::decodeReplay(bytes ? *bytes : *bytes_, &error);
    EXPECT_TRUE(replay) << error;
    return replay ? *replay : engine::Replay{};
  }

  static inline fs::path* dir_ = nullptr;
  // Allocated at start-up, unlike the other two, because SetUpTestSuite assigns through it.
  static inline GameRun* recorded_ = new GameRun;
  static inline std::string* bytes_ = nullptr;
};

TEST_F(ReplayRun, VerifyingTheRecordedDriveReachesTheSameCompletion) {
  ASSERT_EQ(recorded_->exitCode, 0) << recorded_->err;
  // Two runs that never park would both have an empty line and compare equal below, so an empty
  // one must stop the test here.
  ASSERT_FALSE(recorded_->parkedLine.empty()) << "the recorded drive parks";
  EXPECT_TRUE(fs::exists(*dir_ / "record" / "replays" / "level_1_best.byrp")) << "its first time is the best";
  const engine::Replay replay = decoded();
  EXPECT_TRUE(replay.result.completed);
  // Integer division: one snapshot is required for each full interval, none for a partial one at
  // the end.
  EXPECT_GE(replay.snapshots.size(), replay.result.frames / engine::kSnapshotInterval);

  const GameRun v = verify(*bytes_, "verify");
  EXPECT_EQ(v.exitCode, 0) << v.out << v.err;
  EXPECT_EQ(v.parkedLine, recorded_->parkedLine);
  // rfind with position 0 tests only the start of the text: it gives 0 when the output begins so,
  // else npos.
  EXPECT_EQ(v.out.rfind("completed: time ", 0), 0u) << v.out;
}

// A change of the steering at frame f moves the vehicle from frame f + 1 on:
// the first snapshot after f reports it.
TEST_F(ReplayRun, AChangedInputDivergesAtTheNextSnapshot) {
  engine::Replay replay = decoded();
  ASSERT_FALSE(replay.inputs.empty());
  engine::ReplayInput* steer = nullptr;
  // Takes the first input with a non-zero steer, as negating a zero would change nothing and the
  // replay would still match.
  for (auto& in : replay.inputs)
    if (in.controls.steerEased != 0 && !steer) steer = &in;
  ASSERT_NE(steer, nullptr) << "the drive steers on the player's controls";
  steer->controls.steerEased = -steer->controls.steerEased;
  const std::uint32_t expected = snapshotAfter(replay, steer->frame);
  // Encoding again gives a well-formed file, so the run gets as far as driving and ends with 1,
  // not with the 2 of a damaged file.
  const GameRun v = verify(engine::encodeReplay(replay), "changed");
  EXPECT_EQ(v.exitCode, 1) << v.out << v.err;
  EXPECT_EQ(v.out.rfind("diverged at frame " + std::to_string(expected) + ": ", 0), 0u) << v.out;
}

// RECOVER, the camera change and pause/resume act once on their frame: the
// replay presses them again there, and without them it goes elsewhere.
TEST_F(ReplayRun, ADriveWithButtonActionsVerifies) {
  const auto [recorded, bytes] = record("actions", R"([
      {"prefs":{"level_number":1,"driving_help_seen":1}},{"load":"GamePlay"},{"frames":2},
      {"click":"Selectbtn"},{"run":1},{"controls":{"throttle":1,"steer":0.5}},{"run":1.5},
      {"call":"StrandedVehicle.recover"},{"call":"CameraViews.next"},{"run":0.5},
      {"call":"PlayUI.OnPause"},{"run":0.3},{"call":"PlayUI.OnResume"},
      {"controls":{}},{"autopilot":true},{"run":90}])");
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  ASSERT_FALSE(recorded.parkedLine.empty());
  engine::Replay replay = decoded(&bytes);
  std::vector<engine::ReplayAction> kinds;
  for (const auto& a : replay.actions) kinds.push_back(a.action);
  using A = engine::ReplayAction;
  // Compares order and count too, so an action recorded twice fails as well.
  EXPECT_EQ(kinds, (std::vector<A>{A::Recover, A::NextCamera, A::Pause, A::Resume}));

  const GameRun v = verify(bytes, "actions-verify");
  EXPECT_EQ(v.exitCode, 0) << v.out << v.err;
  EXPECT_EQ(v.parkedLine, recorded.parkedLine);

  // Without the recover the vehicle is elsewhere at the next snapshot.
  const std::uint32_t recoverAt = replay.actions.front().frame;
  // All four actions go, but Recover was the first, so the divergence is expected at the snapshot
  // after its frame. That frame is read before the list is emptied.
  replay.actions.clear();
  const GameRun without = verify(engine::encodeReplay(replay), "actions-dropped");
  EXPECT_EQ(without.exitCode, 1) << without.out << without.err;
  EXPECT_EQ(
      without.out.rfind("diverged at frame " + std::to_string(snapshotAfter(replay, recoverAt)) + ": ", 0),
      0u)
      << without.out;
}

// A rig: the snapshots carry the trailer's body and hitch angle, the drive
// reproduces, and a changed steer shows at the next snapshot.
TEST_F(ReplayRun, ARigReproducesAndAChangedInputDiverges) {
  const auto [recorded, bytes] = record("rig", R"([
      {"prefs":{"level_number":1,"driving_help_seen":1,"MNum":9,"car9":1,"trailer":1}},{"load":"GamePlay"},{"frames":2},
      {"click":"Selectbtn"},{"run":1},{"controls":{"throttle":1,"steer":0.4}},{"run":2},
      {"controls":{"throttle":1}},{"run":1},{"controls":{}},{"autopilot":true},{"run":60}])");
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  engine::Replay replay = decoded(&bytes);
  EXPECT_EQ(replay.header.trailer, 1);
  ASSERT_FALSE(replay.snapshots.empty());
  // The largest hitch angle to either side; it shows that the snapshots hold a moving trailer and
  // not a constant zero.
  float widest = 0;
  for (const auto& s : replay.snapshots) {
    EXPECT_TRUE(s.vehicle.hasTrailer) << "frame " << s.frame;
    widest = std::max(widest, std::fabs(s.vehicle.hitchAngle));
  }
  EXPECT_GT(widest, 0.01f) << "the steer swings the trailer";

  const GameRun v = verify(bytes, "rig-verify");
  EXPECT_EQ(v.exitCode, 0) << v.out << v.err;
  // This drive is not required to park: both lines may be empty, but they must agree.
  EXPECT_EQ(v.parkedLine, recorded.parkedLine);

  engine::ReplayInput* steer = nullptr;
  for (auto& in : replay.inputs)
    if (in.controls.steerEased != 0 && !steer) steer = &in;
  ASSERT_NE(steer, nullptr);
  steer->controls.steerEased = -steer->controls.steerEased;
  const GameRun changed = verify(engine::encodeReplay(replay), "rig-changed");
  EXPECT_EQ(changed.exitCode, 1) << changed.out << changed.err;
  EXPECT_EQ(
      changed.out.rfind("diverged at frame " + std::to_string(snapshotAfter(replay, steer->frame)) + ": ", 0),
      0u)
      << changed.out;
}

TEST_F(ReplayRun, AnotherVersionCourseOrADamagedFileIsRefusedInOneLine) {
  engine::Replay otherVersion = decoded();
  otherVersion.header.gameVersion = "0.0.1-other";
  engine::Replay otherCourse = decoded();
  // Flipping the lowest bit is certain to give a different hash, whatever the course.
  otherCourse.header.courseHash ^= 1;
  std::string flipped = *bytes_;
  // Changes a single bit of the middle byte and keeps the length, where the truncated case loses
  // its last seven bytes.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x40);
  const struct {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"version", engine::encodeReplay(otherVersion), "recorded by version 0.0.1-other"},
      {"course", engine::encodeReplay(otherCourse), "other course content"},
      {"truncated", bytes_->substr(0, bytes_->size() - 7), "damaged"},
      {"flipped", flipped, "damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GameRun v = verify(c.bytes, c.name);
    EXPECT_EQ(v.exitCode, 2);
    EXPECT_NE(v.err.find(c.says), std::string::npos) << v.err;
    // Exactly one line break, and nothing on standard output: the refusal comes before any result
    // is printed.
    EXPECT_EQ(std::count(v.err.begin(), v.err.end(), '\n'), 1) << v.err;
    EXPECT_TRUE(v.out.empty()) << v.out;
  }
}

}  // namespace
