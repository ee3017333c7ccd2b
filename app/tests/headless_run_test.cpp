// Runs the game binary headless on scenarios and reads its trace.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What one run of the binary left behind. The exit code stays -1 when the process did not end
// normally, so a crash cannot pass for one of the expected codes 0, 1 and 2. The trace holds one
// parsed object for each line, in the order written.
struct RunResult {
  int exitCode = -1;
  std::string stderrText;
  std::vector<json> trace;
};

// Gives each test a temporary folder that holds the scenario, the trace, stderr and the game's
// data folder. The data folder lasts for the whole test, so a second run in the same test starts
// with the preferences the first one stored; tests that run several times set or clear what
// matters to them.
class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = fs::path(BY_BIN_DIR) / "brambleyard";
    assets_ = fs::path(BY_SOURCE_DIR) / "assets";
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/brambleyard-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the scenario text to a file and runs it with the shipped assets and the default trace
  // path. A later call in the same test overwrites the scenario file.
  RunResult run(const std::string& scenario, const std::vector<std::string>& extra = {}) {
    const fs::path scenarioPath = dir_ / "scenario.json";
    std::ofstream(scenarioPath) << scenario;
    return runFile(scenarioPath, assets_, dir_ / "trace.jsonl", extra);
  }

  // Builds one shell command, waits for it and gathers its results. Standard output is thrown away
  // and stderr goes to a file of its own, so that tests can compare stderr word for word.
  RunResult runFile(const fs::path& scenarioPath, const fs::path& assets, const fs::path& tracePath,
                    const std::vector<std::string>& extra = {}) {
    const fs::path errPath = dir_ / "stderr.txt";
    std::string cmd = binary_.string() + " --headless --data " + (dir_ / "data").string() + " --assets " +
                      assets.string() + " --scenario " + scenarioPath.string() + " --trace " +
                      tracePath.string();
    // The extra options come after the fixed ones, and a test that passes a second --data relies
    // on the later one winning. The shell splits the line, so one element may hold an option
    // together with its value, such as "--frame-time 1e308".
    for (const auto& e : extra) cmd += " " + e;
    cmd += " 2>" + errPath.string() + " >/dev/null";
    RunResult r;
    const int status = std::system(cmd.c_str());
    // A run ended by a signal has no exit code and is reported as -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath);
    std::stringstream ss;
    ss << err.rdbuf();
    r.stderrText = ss.str();
    // Only a file: a device such as /dev/full reads as endless zeros.
    std::ifstream in(tracePath);
    // The check is also false for a path that does not exist, so a run that wrote no trace gives
    // an empty vector. A line that is not valid JSON throws and fails the test.
    if (fs::is_regular_file(tracePath))
      for (std::string line; std::getline(in, line);) r.trace.push_back(json::parse(line));
    return r;
  }

  // Copies the lines of one kind in trace order, so an index into the result counts events of that
  // kind. Each line must have a "kind", because operator[] on a const object cannot add a missing
  // key.
  static std::vector<json> ofKind(const RunResult& r, const std::string& kind) {
    std::vector<json> out;
    for (const auto& l : r.trace)
      if (l["kind"] == kind) out.push_back(l);
    return out;
  }

  fs::path binary_, assets_, dir_;
};

TEST_F(HeadlessRun, SampleScenarioDrivesTheDemoToItsFinish) {
  const RunResult r = run(R"({"network":"offline","steps":[
      {"load":"Demo"},
      {"prefs":{"cashin":5,"name":"Ada"}},
      {"frames":3},
      {"click":"AutopilotButton"},
      {"run":25},
      {"dump":"end"}]})");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ASSERT_FALSE(r.trace.empty());
  for (const auto& line : r.trace)
    for (const char* field : {"frame", "time", "real", "kind"})
      ASSERT_TRUE(line.contains(field)) << line.dump();

  // The run starts at the first scene of the build, then the scenario loads the demo.
  const auto scenes = ofKind(r, "scene");
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]["name"], "Start");
  EXPECT_EQ(scenes[1]["name"], "Demo");

  const auto prefs = ofKind(r, "pref");
  // At least two, as the scene may store values of its own later; the scenario's two writes have
  // to come first, "cashin" before "name".
  ASSERT_GE(prefs.size(), 2u);
  EXPECT_EQ(prefs[0]["key"], "cashin");
  EXPECT_EQ(prefs[0]["value"], 5);
  EXPECT_EQ(prefs[1]["value"], "Ada");

  bool finished = false;
  // Looks through the whole log, since the finish may be reached at any point of the 25 s and
  // other lines may follow it.
  for (const auto& l : ofKind(r, "log")) finished = finished || l["text"] == "Demo finish reached";
  EXPECT_TRUE(finished) << "the autopilot should reach the finish volume within 25 s";

  const auto dumps = ofKind(r, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["label"], "end");
  EXPECT_EQ(dumps[0]["prefs"]["cashin"], 5);
  EXPECT_EQ(dumps[0]["prefs"]["name"], "Ada");
  EXPECT_FLOAT_EQ(dumps[0]["timeScale"].get<float>(), 1.0f);
  const auto& active = dumps[0]["active"];
  EXPECT_NE(std::find(active.begin(), active.end(), "DemoTruck"), active.end());
  // 3 frames + 25 s at 60 frames a second, after the first scene's load.
  EXPECT_EQ(dumps[0]["frame"], 3 + 1500);
  // 1503 frames / 60 = 25.05 s. The "real" time has to follow the frame count and not the wall
  // clock, or a busy machine would change the trace.
  EXPECT_NEAR(dumps[0]["real"].get<double>(), (3 + 1500) / 60.0, 1e-6);
}

// What a player reads, without a screenshot: the menu's coin balance and
// whether its buttons can be pressed.
TEST_F(HeadlessRun, DumpsShowLabelTextsAndButtonStates) {
  // There is no load step, so the dump shows the scene the run starts in.
  const RunResult r = run(R"({"network":"offline","steps":[
      {"prefs":{"cashin":1234}},{"frames":3},{"dump":"menu"}]})");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto dumps = ofKind(r, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  const json& texts = dumps[0]["texts"];
  // Compares whole objects, so an entry matches only if it has exactly these two fields with these
  // values.
  EXPECT_NE(std::find(texts.begin(), texts.end(), json{{"object", "Cashin"}, {"text", "1234"}}), texts.end())
      << texts.dump();
  // Without this flag an empty button list would skip the loop and pass.
  bool anyButton = false;
  for (const json& button : dumps[0]["buttons"]) {
    ASSERT_TRUE(button["usable"].is_boolean()) << button.dump();
    anyButton = true;
  }
  EXPECT_TRUE(anyButton);
}

TEST_F(HeadlessRun, SameSeedSameTrace) {
  const std::string scenario = R"({"steps":[{"load":"Demo"},{"autopilot":true},{"run":4},{"dump":"d"}]})";
  const RunResult a = run(scenario, {"--seed", "7"});
  // The first run stored preferences here. Left in place, they would give the second run another
  // starting state, and the traces could differ for a reason that has nothing to do with the seed.
  fs::remove_all(dir_ / "data");
  const RunResult b = run(scenario, {"--seed", "7"});
  ASSERT_EQ(a.exitCode, 0) << a.stderrText;
  ASSERT_EQ(a.trace.size(), b.trace.size());
  // Whole lines are compared, the time fields included, so nothing in the trace may depend on the
  // wall clock. The sizes are asserted equal first, which keeps b's index in range.
  for (size_t i = 0; i < a.trace.size(); ++i) EXPECT_EQ(a.trace[i], b.trace[i]);
}

// The menu's and the start-up panel's operations are known when the scenario
// is checked, before the scene that holds them is built.
TEST_F(HeadlessRun, CallsOperationsOfBehavioursInLaterScenes) {
  const RunResult r = run(R"({"network":"offline","steps":[{"call":"NativeAdScene.initialization"},
      {"load":"GUI"},{"run":2},{"call":"GUIs.OnPlay"},{"dump":"menu"}]})");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto dumps = ofKind(r, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  const json& active = dumps[0]["active"];
  auto shows = [&](const char* name) {
    return std::find(active.begin(), active.end(), name) != active.end();
  };
  EXPECT_TRUE(shows("LevelPanal")) << "OnPlay opens the level page";
  EXPECT_FALSE(shows("MainPanel"));
}

// Played offline from the start screen through level 4's nitro pad to the
// complete dialog: stderr stays empty, and the log lines reach both the trace
// and the log file in the data folder.
TEST_F(HeadlessRun, OrdinaryLogLinesGoToTheTraceAndTheLogFileNotToStderr) {
  // Levels are stored counting from 0, so "compare" 3 unlocks up to the button LevelNum3, which is
  // level 4. The long runs leave time for the start screen, the loading overlay and the whole
  // course; a click on a button that is not active yet would end the run with exit code 2.
  const RunResult r = run(R"({"network":"offline","steps":[
      {"prefs":{"compare":3}}, {"run":12}, {"click":"PlayButton"}, {"run":1}, {"click":"LevelNum3"},
      {"run":8}, {"click":"Selectbtn"}, {"autopilot":true}, {"run":110}]})");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(r.stderrText, "");
  std::vector<std::string> traced;
  for (const auto& l : ofKind(r, "log")) traced.push_back(l["text"]);
  std::ifstream file(dir_ / "data" / "brambleyard.log");
  std::vector<std::string> filed;
  for (std::string line; std::getline(file, line);) filed.push_back(line);
  // Equal in text, order and number. This works because the data folder is new, so the file holds
  // this run alone, and because a log text holds no line break: one that did would be a single
  // trace entry but two lines in the file.
  EXPECT_EQ(filed, traced);
  EXPECT_NE(std::find(filed.begin(), filed.end(), "Nos"), filed.end()) << "the nitro pad was taken";
  EXPECT_NE(std::find(filed.begin(), filed.end(), "Successs"), filed.end());
}

// A scenario picks the parking mode before the load (prefs) or after it (call);
// the completion's trace carries the stars and the best time, and stores both.
TEST_F(HeadlessRun, ScenarioChoosesTheParkingModeAndTheTraceShowsStarsAndBestTime) {
  struct Case {
    const char* name;
    const char* before;  // steps before the showroom's select
    bool precise;
  };
  // The runs share one data folder and two of the cases store parking_mode 1, so the case that
  // relies on the default has to come first.
  const Case cases[] = {
      {"arcade by default", R"({"load":"GamePlay"},{"run":1})", false},
      {"precise by prefs", R"({"prefs":{"parking_mode":1}},{"load":"GamePlay"},{"run":1})", true},
      {"precise by call",
       R"({"load":"GamePlay"},{"run":1},{"call":"ParkingbarScript.setParkingMode","arg":1})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text before the case's steps ends with a comma and the text after them starts with one,
    // so "before" must have none at either end. Level 0 is set again for each case because the
    // completion of the case before has moved level_number on to 1.
    const RunResult r =
        run(std::string(R"({"network":"offline","steps":[{"prefs":{"level_number":0}},)") + c.before +
            R"(,{"click":"Selectbtn"},{"autopilot":true},{"run":80},{"dump":"end"}]})");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::string> parked;
    for (const auto& l : ofKind(r, "log"))
      if (l["text"].get<std::string>().starts_with("Level 0 parked: ")) parked.push_back(l["text"]);
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_NE(parked[0].find(", stars "), std::string::npos) << parked[0];
    EXPECT_NE(parked[0].find(", best time "), std::string::npos) << parked[0];
    // Compares two truth values, so it fails both when Precise parking shows no accuracy and when
    // Arcade shows one.
    EXPECT_EQ(parked[0].find(", accuracy ") != std::string::npos, c.precise) << parked[0];

    const json prefs = ofKind(r, "dump").back()["prefs"];
    // In the default case the key may never have been stored, so a missing one counts as 0,
    // Arcade.
    EXPECT_EQ(prefs.value("parking_mode", 0), c.precise ? 1 : 0);
    EXPECT_GE(prefs.value("stars_0", 0), 1);
    EXPECT_LE(prefs.value("stars_0", 0), 3);
    // The best time is stored in milliseconds: 10000 is 10 s.
    EXPECT_GT(prefs.value("best_time_0", 0), 10000) << "a course of 330 m takes more than 10 s";
    EXPECT_EQ(prefs.value("level_number", 0), 1) << "and the completion ran on";
  }
}

// A scenario chooses the parking mode and the camera through the stored
// settings; the HUD's numbers can be read from a dump, and the camera's next
// view, called as the CAM button does, is the one after the chosen one.
TEST_F(HeadlessRun, ChoosesTheParkingModeAndTheCameraAndDumpsWhatTheHudShows) {
  const RunResult r = run(R"({"network":"offline","steps":[
      {"prefs":{"level_number":0,"parking_mode":1,"camera_view":3,"driving_help_seen":1}},
      {"load":"GamePlay"},{"frames":2},{"click":"Selectbtn"},{"run":5},{"dump":"driving"},
      {"call":"CameraViews.next"},{"frames":1}]})");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto dumps = ofKind(r, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["prefs"]["parking_mode"], 1);
  std::map<std::string, std::string> shown;
  for (const auto& t : dumps[0]["texts"])
    shown[t["object"].get<std::string>()] = t["text"].get<std::string>();
  EXPECT_EQ(shown["GoalDistance"].rfind("GOAL ", 0), 0u) << shown["GoalDistance"];
  // Ask with contains before any lookup by this name: operator[] on the map would add an empty
  // entry, and the name would then seem to be shown.
  EXPECT_FALSE(shown.contains("HitchAngle")) << "no trailer, no hitch gauge";
  const std::string time = shown["LevelTime"];  // "m:ss.t"
  ASSERT_EQ(time.size(), 6u) << time;
  // "0:01.0" without its first two characters is "01.0", read as 1.0 s. The size check above keeps
  // to the form with a single digit for the minutes.
  EXPECT_NEAR(std::stod(time.substr(2)), 1.0, 0.15) << "five seconds less the four under the loading overlay";
  const auto prefs = ofKind(r, "pref");
  ASSERT_FALSE(prefs.empty());
  // The last preference written must be the camera's, so the scenario ends one frame after the
  // call, before anything else has reason to store a value.
  EXPECT_EQ(prefs.back()["key"], "camera_view");
  EXPECT_EQ(prefs.back()["value"], 4) << "from top-down on to orbit";
}

// Maps each text object's name to its text. Where several objects share a name the last one in the
// dump wins, so a name that is used more than once has to be looked for in the list itself. A
// lookup with operator[] gives an empty string for a name not shown.
std::map<std::string, std::string> textsOf(const json& dump) {
  std::map<std::string, std::string> shown;
  for (const auto& t : dump["texts"]) shown[t["object"].get<std::string>()] = t["text"].get<std::string>();
  return shown;
}

// True if at least one active object has exactly this name; it does not tell which one when
// several share it.
bool isActive(const json& dump, const std::string& name) {
  const json& active = dump["active"];
  return std::find(active.begin(), active.end(), name) != active.end();
}

// A rig's hitch gauge reads the signed angle; reversing with the wheel held
// over swings the trailer past 60 degrees and the HUD warns until the attempt
// fails at the jackknife; driving forward on full lock never warns.
TEST_F(HeadlessRun, HitchGaugeWarnsOfAJackknifeOnlyWhileReversing) {
  // An unfinished scenario: both variants add their steps to it and read() closes the list with
  // "]}". Vehicle 9 is marked as owned through car9, so the showroom offers it.
  const std::string start = R"({"network":"offline","steps":[
      {"prefs":{"level_number":1,"trailer":1,"MNum":9,"car9":1,"driving_help_seen":1}},
      {"load":"GamePlay"},{"frames":2},{"click":"Selectbtn"},{"run":1},)";
  // The reversing run is sampled every 0.2 s from 3.8 s to 6.0 s after the controls are set, close
  // enough to catch the warning between the calm stretch and the failure. The forward run is
  // sampled every 0.5 s from 1.5 s to 7 s.
  std::string reverse = start + R"({"controls":{"brake":1,"steer":1}},{"run":3.6})";
  std::string forward = start + R"({"controls":{"throttle":1,"steer":1}},{"run":1})";
  for (int i = 0; i < 12; ++i) {
    reverse += R"(,{"run":0.2},{"dump":"r"})";
    forward += R"(,{"run":0.5},{"dump":"f"})";
  }
  // Counts dumps, not events: one jackknife adds to "failed" in every dump taken after it.
  // "widest" is the largest angle seen, whatever its sign.
  struct Seen {
    int warned = 0, calm = 0, failed = 0;
    float widest = 0;
  };
  const auto read = [&](const std::string& scenario) {
    const RunResult r = run(scenario + "]}");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    Seen seen;
    for (const json& dump : ofKind(r, "dump")) {
      auto shown = textsOf(dump);
      // Once the attempt has failed the gauge no longer matters, so these dumps are counted and
      // left out of the angle checks.
      if (shown["FailText"] == "JACKKNIFED!") {
        ++seen.failed;
        continue;
      }
      const std::string angle = shown["HitchAngle"];  // "HITCH -63°"
      EXPECT_EQ(angle.rfind("HITCH ", 0), 0u) << dump.dump();
      // The check above has already reported the missing gauge; std::stof would throw on an empty
      // text and hide that message.
      if (angle.empty()) continue;
      // For "HITCH -63°" the part after six characters is "-63°"; std::stof stops at the degree
      // sign and gives -63.
      const float degrees = std::stof(angle.substr(6));
      seen.widest = std::max(seen.widest, std::fabs(degrees));
      const bool warned = shown["JackknifeWarning"] == "JACKKNIFE!";
      (warned ? seen.warned : seen.calm)++;
      // The gauge shows a rounded angle, so readings between 59 and 61 may lie on either side of
      // the limit of 60 and are not judged. The lower bound holds for both directions; the upper
      // one only for reversing, which is told by comparing the scenario's text.
      if (std::fabs(degrees) <= 59) {
        EXPECT_FALSE(warned) << angle;
      }
      if (std::fabs(degrees) >= 61 && scenario == reverse) {
        EXPECT_TRUE(warned) << angle;
      }
    }
    return seen;
  };
  const Seen back = read(reverse);
  EXPECT_GT(back.warned, 0) << "swung past 60 degrees while reversing";
  EXPECT_GT(back.calm, 0);
  EXPECT_GT(back.failed, 0) << "held on, it jackknifes";
  const Seen ahead = read(forward);
  EXPECT_EQ(ahead.warned, 0);
  EXPECT_EQ(ahead.failed, 0);
  // A rig that went straight ahead would also show no warning, so the test makes sure the hitch
  // really bent.
  EXPECT_GT(ahead.widest, 10) << "the rig turned";
}

// The HUD shows the speed and the mode; in Precise parking a ring fills over
// the hold; a slow drive (150 s standing at the start) is told on the
// complete dialog why the time star was missed.
TEST_F(HeadlessRun, HudShowsSpeedModeAndHoldAndTheCompleteDialogSaysWhy) {
  // Steps of 0.05 s make the 150 s wait 3000 frames instead of 9000 at 60 a second. The empty
  // controls step lets go of the throttle before the teleport, so that the truck stands still in
  // the bay. The dump 0.5 s later has to fall inside the hold, and the 20 s after it leave time
  // for the complete dialog.
  const RunResult r = run(R"({"network":"offline","steps":[
      {"prefs":{"level_number":0,"parking_mode":1,"driving_help_seen":1}},{"load":"GamePlay"},{"frames":2},
      {"click":"Selectbtn"},{"run":150},{"controls":{"throttle":1}},{"run":2.5},{"dump":"driving"},
      {"controls":{}},{"teleport":{"object":"Player","to":"Endpoint"}},{"run":0.5},
      {"dump":"holding"},{"run":20},{"dump":"complete"}]})",
                          {"--frame-time", "0.05"});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto dumps = ofKind(r, "dump");
  ASSERT_EQ(dumps.size(), 3u);

  auto shown = textsOf(dumps[0]);
  const double kmh = dumps[0]["vehicle"]["speed"].get<double>();
  ASSERT_GT(kmh, 15) << "the throttle drove it";
  // The label must round as std::lround does: 47.6 km/h reads "48 km/h".
  EXPECT_EQ(shown["Speed"], std::to_string(std::lround(kmh)) + " km/h");
  EXPECT_EQ(shown["ParkingMode"], "PRECISE");
  EXPECT_FALSE(isActive(dumps[0], "HoldRing")) << "no hold while driving";

  shown = textsOf(dumps[1]);
  EXPECT_EQ(shown["Speed"], "0 km/h");
  EXPECT_TRUE(isActive(dumps[1], "HoldRing"));
  const std::string hold = shown["HoldText"];  // "HOLD N%"
  ASSERT_EQ(hold.rfind("HOLD ", 0), 0u) << hold;
  const int percent = std::stoi(hold.substr(5));
  // Strictly between the ends: 0 would mean that the hold had not begun, 100 that the dump came
  // too late to see the ring fill.
  EXPECT_GT(percent, 0) << hold;
  EXPECT_LT(percent, 100) << hold;

  shown = textsOf(dumps[2]);
  EXPECT_TRUE(isActive(dumps[2], "CompletePanel"));
  EXPECT_FALSE(isActive(dumps[2], "HoldRing"));
  EXPECT_EQ(shown["AccuracyText"].rfind("ACCURACY ", 0), 0u) << shown["AccuracyText"];
  EXPECT_EQ(shown["StarReasons"].rfind("too slow: ", 0), 0u) << shown["StarReasons"];
  EXPECT_NE(shown["StarReasons"].find(", 3 stars under "), std::string::npos) << shown["StarReasons"];
  // Only the time star is missed, so two of the three remain.
  EXPECT_EQ(shown["StarsText"], "2 / 3 STARS");
}

// The controls step drives the vehicle as held keys do, through the same
// steering ease: a tap at speed is a small correction, straight again at once.
TEST_F(HeadlessRun, ControlsStepDrivesThePlayersVehicleAsKeysDo) {
  // The run of 4.2 s outlasts the four seconds of loading overlay, so the throttle acts from the
  // start of its 2.5 s. At 0.05 s a frame the tap to the left lasts 6 frames and the release 10
  // before its dump. Every controls step names the throttle again, as a step states all that is
  // held.
  const RunResult r = run(R"({"network":"offline","steps":[
      {"prefs":{"level_number":1,"driving_help_seen":1}},{"load":"GamePlay"},{"frames":2},
      {"click":"Selectbtn"},{"run":4.2},{"controls":{"throttle":1}},{"run":2.5},{"dump":"straight"},
      {"controls":{"throttle":1,"steer":-1}},{"run":0.3},{"dump":"tapped"},
      {"controls":{"throttle":1}},{"run":0.5},{"dump":"released"},{"controls":{}},{"run":1},{"dump":"coasting"}]})",
                          {"--frame-time", "0.05"});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto dumps = ofKind(r, "dump");
  ASSERT_EQ(dumps.size(), 4u);
  const json& straight = dumps[0]["vehicle"];
  const json& tapped = dumps[1]["vehicle"];
  const json& released = dumps[2]["vehicle"];
  ASSERT_TRUE(straight.is_object()) << dumps[0].dump();
  EXPECT_GT(straight["speed"].get<double>(), 20) << "the throttle drove it";
  EXPECT_NEAR(straight["steer"].get<double>(), 0, 0.01);
  EXPECT_LT(tapped["steer"].get<double>(), -0.3) << "the wheels turned left";
  EXPECT_NEAR(released["steer"].get<double>(), 0, 0.5) << "straight within 0.5 s";
  // std::remainder folds the difference into -180 to 180: from a heading of 0.5 to 358.5 the plain
  // difference is 358, the folded one -2, a small turn to the left.
  const double turned =
      std::remainder(released["heading"].get<double>() - straight["heading"].get<double>(), 360);
  EXPECT_LT(turned, -0.2) << "left is anticlockwise seen from above";
  EXPECT_GT(turned, -5);
  EXPECT_LT(dumps[3]["vehicle"]["speed"].get<double>(), released["speed"].get<double>())
      << "let go, it slows";
  const json& p0 = straight["position"];
  const json& p1 = released["position"];
  // Measures along the ground, from x and z alone, so a bounce on the suspension does not count as
  // distance driven.
  EXPECT_GT(std::hypot(p1[0].get<double>() - p0[0].get<double>(), p1[2].get<double>() - p0[2].get<double>()),
            2);
}

// A truck on its side fails the attempt after 2 s through the fail path: the
// teleport puts it nose-down 20 m up (the top-down camera's pose), and it lands
// on its side on level 1's road.
TEST_F(HeadlessRun, ATippedOverTruckFailsWithItsOwnBannerAndHint) {
  // The 8 s have to cover the fall, the landing and the 2 s on its side before the failure. The
  // camera setting comes before the load, so that rccam already has the top-down pose when the
  // teleport copies it.
  const RunResult r = run(R"({"network":"offline","steps":[
      {"prefs":{"level_number":0,"camera_view":3,"driving_help_seen":1}},
      {"load":"GamePlay"},{"frames":2},{"click":"Selectbtn"},{"run":2},
      {"teleport":{"object":"Player","to":"rccam"}},{"run":8},{"dump":"failed"}]})");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  int fails = 0;
  // Each match adds 1. The truck goes on lying on its side for the rest of the run, yet the
  // failure may be logged only once.
  for (const auto& l : ofKind(r, "log")) fails += l["text"] == "Failll";
  EXPECT_EQ(fails, 1);
  const auto dumps = ofKind(r, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  std::map<std::string, std::string> shown;
  for (const auto& t : dumps[0]["texts"])
    shown[t["object"].get<std::string>()] = t["text"].get<std::string>();
  EXPECT_EQ(shown["FailHint"], "Tipped over");
  EXPECT_EQ(shown["FailText"], "TIPPED OVER!");
  // The fail dialog all but stops the game's clock instead of setting it to zero.
  EXPECT_NEAR(dumps[0]["timeScale"].get<double>(), 0.001, 1e-6);
}

// Driven on through level 1's bay at speed, the truck is held by the wall across
// the run-out's end (30 m past the bay's centre, at z = -30) and stays on the deck.
TEST_F(HeadlessRun, TheRunOutsEndWallHoldsATruckDrivenThroughTheBay) {
  // The autopilot brings the truck close to the bay and is then switched off, because it would
  // stop there to park. The light throttle alone carries it through, and stays held until the last
  // dump.
  const RunResult r = run(R"({"network":"offline","steps":[
      {"prefs":{"level_number":0,"parking_mode":1,"driving_help_seen":1}},{"load":"GamePlay"},{"frames":2},
      {"click":"Selectbtn"},{"run":4.2},{"autopilot":true},{"run":15},{"autopilot":false},
      {"controls":{"throttle":0.2}},{"run":5},{"dump":"bay"},{"run":6},{"dump":"end"}]})",
                          {"--frame-time", "0.05"});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto dumps = ofKind(r, "dump");
  ASSERT_EQ(dumps.size(), 2u);
  const json& bay = dumps[0]["vehicle"];
  const json& end = dumps[1]["vehicle"];
  EXPECT_GT(bay["speed"].get<double>(), 35) << "through the bay at speed";
  // The bay's centre is at z = 0 and the truck drives towards negative z, so below 15 means it has
  // come to within 15 m of the centre or is past it.
  EXPECT_LT(bay["position"][2].get<double>(), 15);
  EXPECT_LT(end["speed"].get<double>(), 1) << "stopped at the wall, the throttle still held";
  EXPECT_GT(end["position"][2].get<double>(), -30) << "short of the deck's end";
  EXPECT_LT(end["position"][2].get<double>(), -20) << "at the run-out's end";
  // Compared with the height in the bay, so a truck that climbed the wall or fell off the deck
  // fails here.
  EXPECT_NEAR(end["position"][1].get<double>(), bay["position"][1].get<double>(), 0.3) << "on the deck";
}

// RECOVER, called as a scenario step in Arcade parking mid-drive, costs the
// completion one star against the same drive without it.
TEST_F(HeadlessRun, ARecoveryCostsTheCompletionAStar) {
  // Runs level 0 for 8 s, then the given steps, then 72 s more, so both drives have the same time
  // to finish. Returns the stars of the completion or -1 if there was none, and puts the
  // recovery's log line in "recovered". The stars come from the run's own log and not from the
  // stored ones, since both runs share a data folder.
  auto starsOf = [&](const std::string& midDrive, std::string* recovered) {
    const RunResult r = run(R"({"network":"offline","steps":[{"prefs":{"level_number":0,"parking_mode":0}},
        {"load":"GamePlay"},{"frames":2},{"click":"Selectbtn"},{"autopilot":true},{"run":8},)" +
                            midDrive + R"({"run":72}]})");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    int stars = -1;
    for (const auto& l : ofKind(r, "log")) {
      const std::string text = l["text"];
      if (text.starts_with("Recovered at waypoint ")) *recovered = text;
      const size_t at = text.find(", stars ");
      if (text.starts_with("Level 0 parked: ") && at != std::string::npos)
        stars = std::stoi(text.substr(at + 8));
    }
    return stars;
  };
  std::string none, once;
  const int plain = starsOf("", &none);
  const int withRecovery = starsOf(R"({"call":"StrandedVehicle.recover"},)", &once);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(once.rfind("Recovered at waypoint ", 0), 0u) << "the step found the vehicle";
  // A completion has at least one star, so a plain drive with only one would leave no star for the
  // recovery to take away.
  ASSERT_GE(plain, 2) << "the autopilot's clean, quick drive";
  EXPECT_EQ(withRecovery, plain - 1);
}

// The level page's PARKING button shows the stored mode (here one stored
// after the menu started, as the settings screen does) and each click
// toggles it and stores it at once.
TEST_F(HeadlessRun, ParkingButtonShowsAndTogglesTheStoredMode) {
  const RunResult r = run(R"({"network":"offline","steps":[{"load":"GUI"},{"frames":2},
      {"prefs":{"parking_mode":1}},{"click":"PlayButton"},{"frames":1},{"dump":"shown"},
      {"click":"ParkingModebtn"},{"frames":1},{"dump":"once"},
      {"click":"ParkingModebtn"},{"frames":1},{"dump":"twice"}]})");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto dumps = ofKind(r, "dump");
  ASSERT_EQ(dumps.size(), 3u);
  const std::pair<int, const char*> expected[] = {
      {1, "PARKING: PRECISE"}, {0, "PARKING: ARCADE"}, {1, "PARKING: PRECISE"}};
  for (size_t i = 0; i < dumps.size(); ++i) {
    SCOPED_TRACE(dumps[i]["label"].get<std::string>());
    // The default -1 is neither mode, so a missing key fails instead of passing for Arcade.
    EXPECT_EQ(dumps[i]["prefs"].value("parking_mode", -1), expected[i].first);
    std::string caption;
    // The caption's object has the general name "Label", so the text's beginning picks it out of
    // the list.
    for (const auto& t : dumps[i]["texts"])
      if (t["object"] == "Label" && t["text"].get<std::string>().starts_with("PARKING")) caption = t["text"];
    EXPECT_EQ(caption, expected[i].second);
  }
}

// RETRY on the fail and pause dialogs reloads the level straight into driving
// the same model: no showroom, no loading overlay (the clock runs at once),
// time and sound back to normal, and nothing stored changes.
TEST_F(HeadlessRun, RetryDrivesTheSameVehicleAgainWithoutTheShowroom) {
  struct Case {
    const char* name;
    const char* toDialog;  // steps from driving to the dialog
    const char* button;
  };
  // "toDialog" has no comma at either end; the scenario text around it supplies them. The fail
  // case waits 6 s on the spikes for the dialog to open.
  const Case cases[] = {
      {"fail dialog", R"({"teleport":{"object":"Player","to":"Spikes 0"}},{"run":6})", "FailRetrybtn"},
      {"pause dialog", R"({"call":"PlayUI.OnPause"},{"frames":2})", "retrybtn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run(std::string(R"({"network":"offline","steps":[
        {"prefs":{"level_number":2,"driving_help_seen":1,"car2":1,"MNum":2,"cashin":700}},
        {"load":"GamePlay"},{"frames":2},{"click":"Selectbtn"},{"run":4.2},)") +
                            c.toDialog + R"(,{"dump":"dialog"},{"click":")" + c.button +
                            R"("},{"run":2},{"dump":"retried"}]})");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const auto dumps = ofKind(r, "dump");
    ASSERT_EQ(dumps.size(), 2u);
    const json& before = dumps[0];
    const json& after = dumps[1];
    const auto scenes = ofKind(r, "scene");
    ASSERT_EQ(scenes.size(), 3u) << "Start, GamePlay, GamePlay again";
    EXPECT_EQ(scenes[2]["name"], "GamePlay");
    // The whole preference store is compared, so a retry that wrote any changed value would show
    // here.
    EXPECT_EQ(after["prefs"], before["prefs"]) << "coins, model and level unchanged";

    const auto active = [](const json& dump, const std::string& name) {
      const auto& a = dump["active"];
      return std::find(a.begin(), a.end(), name) != a.end();
    };
    // The driven model is the one whose body carries the "Roof".
    const auto model = [](const json& dump) {
      // Relies on the order of the active list, where the body's name stands directly before
      // "Roof". If "Roof" is absent or first there is no such name, and the result is empty rather
      // than a step back past the beginning.
      const auto& a = dump["active"];
      const auto roof = std::find(a.begin(), a.end(), "Roof");
      return roof == a.begin() || roof == a.end() ? std::string() : (roof - 1)->get<std::string>();
    };
    // Without this, two empty names would compare equal below and pass.
    ASSERT_FALSE(model(before).empty());
    EXPECT_EQ(model(after), model(before)) << "the same vehicle";
    EXPECT_TRUE(active(after, "RcPanel")) << "driving";
    EXPECT_FALSE(active(after, "CarSelectionPanel")) << "no showroom";
    EXPECT_FALSE(active(after, "Loadingg")) << "no loading overlay";
    EXPECT_EQ(after["timeScale"], 1.0);
    EXPECT_EQ(after["volume"], 1.0);
    std::map<std::string, std::string> shown;
    for (const auto& t : after["texts"]) shown[t["object"].get<std::string>()] = t["text"].get<std::string>();
    // The leading space is part of the label's text.
    EXPECT_EQ(shown["cash"], " 700");
    ASSERT_EQ(shown["LevelTime"].size(), 6u) << shown["LevelTime"];
    // All of the 2 s since the click are on the clock; under a loading overlay of four seconds it
    // would not have started yet.
    EXPECT_NEAR(std::stod(shown["LevelTime"].substr(2)), 2.0, 0.15) << "the clock ran from the reload";
  }
}

// A scenario the game must refuse, with the exact message. "ranSomething" tells the two kinds
// apart: false when the check before the run finds the problem, true when a step fails only once
// the scenes are running.
struct BadRun {
  const char* name;
  const char* scenario;
  const char* line;  // stderr's one line
  bool ranSomething;
};

class HeadlessRefused : public HeadlessRun, public ::testing::WithParamInterface<BadRun> {};

TEST_P(HeadlessRefused, ExitsTwoWithOneLine) {
  const RunResult r = run(GetParam().scenario);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.stderrText, std::string(GetParam().line) + "\n");
  // A scenario refused before its first step runs nothing: not even the first scene.
  EXPECT_EQ(ofKind(r, "scene").empty(), !GetParam().ranSomething);
}

// Steps are numbered from 1, and a step of unknown kind is named "?". Missing buttons and teleport
// targets can only be found while running. 1e19 s at 60 frames a second is 6e20 frames, more than
// 64 bits can count. 18446744073709551615 is 2^64 - 1, which would turn into -1 if it were cut to
// 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessRefused,
    ::testing::Values(
        BadRun{"UnknownKind", R"({"steps":[{"frames":2},{"fly":1}]})",
               "scenario: step 2 (?): unknown step kind \"fly\"", false},
        BadRun{"UnknownOperation", R"({"steps":[{"call":"VehicleController.fly"}]})",
               "scenario: step 1 (call): no operation VehicleController.fly", false},
        BadRun{"MissingButtonAtRunTime", R"({"steps":[{"frames":2},{"click":"NoSuchButton"},{"dump":"x"}]})",
               "scenario: step 2 (click): no active button \"NoSuchButton\"", true},
        BadRun{"MissingTeleportTarget",
               R"({"steps":[{"load":"Demo"},{"teleport":{"object":"Player","to":"Moon"}}]})",
               "scenario: step 2 (teleport): no active object \"Moon\"", true},
        BadRun{"RunBeyondAnyFrameCount", R"({"steps":[{"run":1e19},{"dump":"x"}]})",
               "scenario: step 1 (run): run of 1e+19 s is more frames than can be run", false},
        BadRun{"WrappingPref", R"({"steps":[{"prefs":{"level_number":18446744073709551615}}]})",
               "scenario: step 1 (prefs): \"level_number\" is outside the 32-bit range", false},
        BadRun{"SteerOutOfRange", R"({"steps":[{"controls":{"steer":-1.5}}]})",
               "scenario: step 1 (controls): \"steer\" takes a number from -1 to 1, not -1.5", false},
        BadRun{"BrakeBelowZero", R"({"steps":[{"frames":1},{"controls":{"brake":-0.5}}]})",
               "scenario: step 2 (controls): \"brake\" takes a number from 0 to 1, not -0.5", false},
        BadRun{"UnknownControl", R"({"steps":[{"controls":{"clutch":1}}]})",
               "scenario: step 1 (controls): no control \"clutch\" (steer, throttle, brake, "
               "handbrake)",
               false},
        BadRun{"KeyTwiceInAStep", R"({"steps":[{"frames":2,"frames":3}]})",
               "scenario: step 1 (frames): duplicate key \"frames\"", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadlessRun, UnreadableScenarioExitsTwo) {
  const RunResult r = run("{not json");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.stderrText.find(": not valid JSON"), std::string::npos);
}

TEST_F(HeadlessRun, AScenarioPathThatIsAFolderExitsTwo) {
  fs::create_directory(dir_ / "folder");
  const RunResult r = runFile(dir_ / "folder", assets_, dir_ / "trace.jsonl");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.stderrText,
            "scenario: the scenario " + (dir_ / "folder").string() + " is a folder, not a file\n");
}

TEST_F(HeadlessRun, ATraceThatCannotBeWrittenFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::ofstream(dir_ / "scenario.json") << R"({"steps":[{"frames":3},{"dump":"d"}]})";
  const RunResult r = runFile(dir_ / "scenario.json", assets_, "/dev/full");
  // Exit code 1 stands for files and folders the game cannot use; 2 is kept for a scenario or an
  // option it refuses. Opening /dev/full succeeds and only writing fails, so the game has to check
  // its writes too.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.stderrText, "brambleyard: cannot write the trace file /dev/full: No space left on device\n");
}

// A data folder the game cannot use: one line with the cause, exit 1.
TEST_F(HeadlessRun, AnUnusableDataFolderIsOneLine) {
  std::ofstream(dir_ / "a-file") << "x";
  fs::create_directories(dir_ / "store" / "prefs.sqlite");  // the store's file cannot be opened
  struct Case {
    fs::path data;
    std::string line;
  };
  // The first path exists but is a plain file. Nothing can be created under /proc, not even by
  // root, so that case does not depend on who runs the tests.
  const Case cases[] = {
      {dir_ / "a-file", "brambleyard: cannot create the data folder " + (dir_ / "a-file").string()},
      {"/proc/brambleyard-test", "brambleyard: cannot create the data folder /proc/brambleyard-test"},
      {dir_ / "store", "brambleyard: prefs: cannot open " + (dir_ / "store" / "prefs.sqlite").string()},
  };
  for (const Case& c : cases) {
    const RunResult r = run(R"({"steps":[{"frames":1}]})", {"--data", c.data.string()});
    EXPECT_EQ(r.exitCode, 1) << c.data;
    // Only the beginning is compared, because the cause after it comes from the system or the
    // store; the next check still holds the message to one line.
    EXPECT_EQ(r.stderrText.rfind(c.line, 0), 0u) << r.stderrText;
    EXPECT_EQ(r.stderrText.find('\n'), r.stderrText.size() - 1) << r.stderrText;
  }
}

TEST_F(HeadlessRun, SecondsOutsideTheirRangeExitTwoWithOneLine) {
  // All three are finite numbers that a double can hold, so reading them succeeds and only the
  // range check can refuse them.
  for (const char* option : {"--frame-time 1e-300", "--frame-time 1e308", "--demo-seconds 1e308"}) {
    const RunResult r = run(R"({"steps":[{"frames":1}]})", {option});
    EXPECT_EQ(r.exitCode, 2) << option;
    EXPECT_EQ(r.stderrText.rfind("brambleyard: --", 0), 0u) << r.stderrText;
    EXPECT_NE(r.stderrText.find(" takes seconds from "), std::string::npos) << r.stderrText;
  }
}

// A copy of the shipped assets with one fault; the run refuses it at start.
struct BrokenAssets {
  const char* name;
  // A plain function pointer, so the lambdas in the table must capture nothing and work from the
  // folder they are given.
  void (*breakIt)(const fs::path& assets);
  const char* fault;  // in the one line, after the file's name
};
void PrintTo(const BrokenAssets& c, std::ostream* os) { *os << c.name; }

class HeadlessBrokenAssets : public HeadlessRun, public ::testing::WithParamInterface<BrokenAssets> {};

TEST_P(HeadlessBrokenAssets, ExitOneWithOneLineBeforeAnySceneRuns) {
  const fs::path assets = dir_ / "assets";
  // The change is made to a copy in the test's own folder, as the other tests read the shipped
  // assets.
  fs::copy(assets_, assets, fs::copy_options::recursive);
  GetParam().breakIt(assets);
  // The scenario asks for level 3 only, while some cases spoil the files of levels 5, 7 and 14.
  // They pass only if the game checks all of its courses at start and not just the one it loads.
  std::ofstream(dir_ / "scenario.json")
      << R"({"steps":[{"prefs":{"level_number":3}},{"load":"GamePlay"},{"frames":2}]})";
  const RunResult r = runFile(dir_ / "scenario.json", assets, dir_ / "trace.jsonl");
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_FALSE(r.stderrText.empty());
  EXPECT_EQ(r.stderrText.find('\n'), r.stderrText.size() - 1) << r.stderrText;
  EXPECT_EQ(r.stderrText.rfind("brambleyard: ", 0), 0u) << r.stderrText;
  EXPECT_NE(r.stderrText.find(GetParam().fault), std::string::npos) << r.stderrText;
  EXPECT_TRUE(ofKind(r, "scene").empty());
}

// Replaces the whole file. The stream is a temporary, so the text is written out and the file
// closed before the function returns.
void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::trunc) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessBrokenAssets,
    ::testing::Values(
        BrokenAssets{"VehiclesCutShort",
                     [](const fs::path& a) { writeFile(a / "vehicles.json", R"({"vehicles": [)"); },
                     "vehicles.json: not valid JSON"},
        BrokenAssets{"HugeMass",
                     [](const fs::path& a) {
                       json doc;
                       // The reading stream ends with this statement, so the file is closed before
                       // writeFile replaces it.
                       std::ifstream(a / "vehicles.json") >> doc;
                       // 1e308 is a valid JSON number and a finite double, so the file still
                       // parses and only the range check can refuse it.
                       doc["vehicles"][0]["chassis"]["mass"] = 1e308;
                       writeFile(a / "vehicles.json", doc.dump());
                     },
                     "chassis.mass: out of range"},
        BrokenAssets{"CourseNotJson", [](const fs::path& a) { writeFile(a / "courses/level_03.json", "{"); },
                     "level_03.json: not valid JSON"},
        BrokenAssets{"CourseWrongType",
                     [](const fs::path& a) {
                       json doc;
                       std::ifstream(a / "courses/level_05.json") >> doc;
                       doc["level"] = "five";
                       writeFile(a / "courses/level_05.json", doc.dump());
                     },
                     "level_05.json: level: expected a whole number, got a string"},
        BrokenAssets{"CourseIsAFolder",
                     [](const fs::path& a) {
                       fs::remove(a / "courses/level_07.json");
                       fs::create_directory(a / "courses/level_07.json");
                     },
                     "level_07.json is a folder, not a file"},
        BrokenAssets{"CourseMissing", [](const fs::path& a) { fs::remove(a / "courses/level_14.json"); },
                     "cannot read the course"},
        BrokenAssets{"NoAssetFolder", [](const fs::path& a) { fs::remove_all(a); },
                     "does not exist or is not a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
