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
    const fs::path tracePath = dir_ / "trace.jsonl";
    const fs::path errPath = dir_ / "stderr.txt";
    std::ofstream(scenarioPath) << scenario;
    std::string cmd = binary_.string() + " --headless --data " + (dir_ / "data").string() + " --assets " +
                      assets_.string() + " --scenario " + scenarioPath.string() + " --trace " +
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
    std::ifstream in(tracePath);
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
                             "scenario: step 2 (teleport): no active object \"Moon\"", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadlessRun, UnreadableScenarioExitsTwo) {
  const RunResult r = run("{not json");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.stderrText.find("is not valid JSON"), std::string::npos);
}

}  // namespace
