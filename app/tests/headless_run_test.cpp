// Runs the game binary headless on scenarios and reads its trace.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct RunResult {
  int exitCode = -1;
  std::string stderrText;
  std::vector<json> trace;
};

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = fs::path(BY_BIN_DIR) / "brambleyard";
    assets_ = fs::path(BY_SOURCE_DIR) / "assets";
    char pattern[] = "/tmp/brambleyard-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult run(const std::string& scenario, const std::vector<std::string>& extra = {}) {
    const fs::path scenarioPath = dir_ / "scenario.json";
    std::ofstream(scenarioPath) << scenario;
    return runFile(scenarioPath, assets_, dir_ / "trace.jsonl", extra);
  }

  RunResult runFile(const fs::path& scenarioPath, const fs::path& assets, const fs::path& tracePath,
                    const std::vector<std::string>& extra = {}) {
    const fs::path errPath = dir_ / "stderr.txt";
    std::string cmd = binary_.string() + " --headless --data " + (dir_ / "data").string() + " --assets " +
                      assets.string() + " --scenario " + scenarioPath.string() + " --trace " +
                      tracePath.string();
    for (const auto& e : extra) cmd += " " + e;
    cmd += " 2>" + errPath.string() + " >/dev/null";
    RunResult r;
    const int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath);
    std::stringstream ss;
    ss << err.rdbuf();
    r.stderrText = ss.str();
    // Only a file: a device such as /dev/full reads as endless zeros.
    std::ifstream in(tracePath);
    if (fs::is_regular_file(tracePath))
      for (std::string line; std::getline(in, line);) r.trace.push_back(json::parse(line));
    return r;
  }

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
  ASSERT_GE(prefs.size(), 2u);
  EXPECT_EQ(prefs[0]["key"], "cashin");
  EXPECT_EQ(prefs[0]["value"], 5);
  EXPECT_EQ(prefs[1]["value"], "Ada");

  bool finished = false;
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
  EXPECT_NEAR(dumps[0]["real"].get<double>(), (3 + 1500) / 60.0, 1e-6);
}

// What a player reads, without a screenshot: the menu's coin balance and
// whether its buttons can be pressed.
TEST_F(HeadlessRun, DumpsShowLabelTextsAndButtonStates) {
  const RunResult r = run(R"({"network":"offline","steps":[
      {"prefs":{"cashin":1234}},{"frames":3},{"dump":"menu"}]})");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto dumps = ofKind(r, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  const json& texts = dumps[0]["texts"];
  EXPECT_NE(std::find(texts.begin(), texts.end(), json{{"object", "Cashin"}, {"text", "1234"}}), texts.end())
      << texts.dump();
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
  fs::remove_all(dir_ / "data");
  const RunResult b = run(scenario, {"--seed", "7"});
  ASSERT_EQ(a.exitCode, 0) << a.stderrText;
  ASSERT_EQ(a.trace.size(), b.trace.size());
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
  const Case cases[] = {
      {"arcade by default", R"({"load":"GamePlay"},{"run":1})", false},
      {"precise by prefs", R"({"prefs":{"parking_mode":1}},{"load":"GamePlay"},{"run":1})", true},
      {"precise by call",
       R"({"load":"GamePlay"},{"run":1},{"call":"ParkingbarScript.setParkingMode","arg":1})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
    EXPECT_EQ(parked[0].find(", accuracy ") != std::string::npos, c.precise) << parked[0];

    const json prefs = ofKind(r, "dump").back()["prefs"];
    EXPECT_EQ(prefs.value("parking_mode", 0), c.precise ? 1 : 0);
    EXPECT_GE(prefs.value("stars_0", 0), 1);
    EXPECT_LE(prefs.value("stars_0", 0), 3);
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
  const std::string time = shown["LevelTime"];  // "m:ss.t"
  ASSERT_EQ(time.size(), 6u) << time;
  EXPECT_NEAR(std::stod(time.substr(2)), 1.0, 0.15) << "five seconds less the four under the loading overlay";
  const auto prefs = ofKind(r, "pref");
  ASSERT_FALSE(prefs.empty());
  EXPECT_EQ(prefs.back()["key"], "camera_view");
  EXPECT_EQ(prefs.back()["value"], 4) << "from top-down on to orbit";
}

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

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessRefused,
    ::testing::Values(BadRun{"UnknownKind", R"({"steps":[{"frames":2},{"fly":1}]})",
                             "scenario: step 2 (?): unknown step kind \"fly\"", false},
                      BadRun{"UnknownOperation", R"({"steps":[{"call":"VehicleController.fly"}]})",
                             "scenario: step 1 (call): no operation VehicleController.fly", false},
                      BadRun{"MissingButtonAtRunTime",
                             R"({"steps":[{"frames":2},{"click":"NoSuchButton"},{"dump":"x"}]})",
                             "scenario: step 2 (click): no active button \"NoSuchButton\"", true},
                      BadRun{"MissingTeleportTarget",
                             R"({"steps":[{"load":"Demo"},{"teleport":{"object":"Player","to":"Moon"}}]})",
                             "scenario: step 2 (teleport): no active object \"Moon\"", true},
                      BadRun{"RunBeyondAnyFrameCount", R"({"steps":[{"run":1e19},{"dump":"x"}]})",
                             "scenario: step 1 (run): run of 1e+19 s is more frames than can be run", false},
                      BadRun{"WrappingPref", R"({"steps":[{"prefs":{"level_number":18446744073709551615}}]})",
                             "scenario: step 1 (prefs): \"level_number\" is outside the 32-bit range", false},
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
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.stderrText, "brambleyard: cannot write the trace file /dev/full: No space left on device\n");
}

// A copy of the shipped assets with one fault; the run refuses it at start.
struct BrokenAssets {
  const char* name;
  void (*breakIt)(const fs::path& assets);
  const char* fault;  // in the one line, after the file's name
};
void PrintTo(const BrokenAssets& c, std::ostream* os) { *os << c.name; }

class HeadlessBrokenAssets : public HeadlessRun, public ::testing::WithParamInterface<BrokenAssets> {};

TEST_P(HeadlessBrokenAssets, ExitOneWithOneLineBeforeAnySceneRuns) {
  const fs::path assets = dir_ / "assets";
  fs::copy(assets_, assets, fs::copy_options::recursive);
  GetParam().breakIt(assets);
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
                       std::ifstream(a / "vehicles.json") >> doc;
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
