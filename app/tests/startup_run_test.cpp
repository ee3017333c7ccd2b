// A fresh launch of the game binary, headless, from the start-up screen to
// the main menu, read back from its trace.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "adsdk/string_cipher.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Launches the game binary as a child process and judges its start-up by the trace it writes. A
// test hands a scenario and an asset folder to run(), which returns the trace as parsed JSON
// lines; the static helpers then filter these by kind and keep their order, so tests can check
// what came first. One test plays offline on the shipped assets, the other online on a copy with
// an unserved address. Scenario, trace, game data and copied assets share dir_, which SetUp must
// create first.
class StartupRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this has to be a writable array, and dir_ takes the
    // name only afterwards.
    char pattern[] = "/tmp/brambleyard-startup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The trace of a run on `assets` with the scenario `scenario`.
  std::vector<json> run(const std::string& scenario, const fs::path& assets) {
    const fs::path scenarioPath = dir_ / "scenario.json";
    const fs::path tracePath = dir_ / "trace.jsonl";
    // The temporary stream closes at the end of this statement, so the scenario is fully on disk
    // before the child starts.
    std::ofstream(scenarioPath) << scenario;
    const std::string cmd = (fs::path(BY_BIN_DIR) / "brambleyard").string() + " --headless --data " +
                            (dir_ / "data").string() + " --assets " + assets.string() + " --scenario " +
                            scenarioPath.string() + " --trace " + tracePath.string() + " 2>" +
                            (dir_ / "stderr.txt").string() + " >/dev/null";
    const int status = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code: on Linux an exit with 2 arrives as 512,
    // hence the macros. EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::ifstream(dir_ / "stderr.txt").rdbuf();
    std::vector<json> trace;
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);) trace.push_back(json::parse(line));
    return trace;
  }

  // The shipped assets, but with a start-up document whose configuration
  // address is a loopback port nobody serves, so the run does not depend on a
  // publisher tool running on this machine.
  fs::path assetsWithUnservedAddress() {
    const fs::path shipped = fs::path(BY_SOURCE_DIR) / "assets";
    const fs::path assets = dir_ / "assets";
    fs::create_directories(assets);
    for (const char* name : {"settings.json", "vehicles.json"}) fs::copy_file(shipped / name, assets / name);
    // Without the recursive option fs::copy takes the files directly in the folder and leaves out
    // its subfolders.
    fs::copy(shipped / "courses", assets / "courses");
    fs::copy(shipped / "school", assets / "school");
    json settings;
    std::ifstream(shipped / "settings.json") >> settings;
    const std::string passphrase = settings["cipher_passphrase"];
    const std::string bundle = settings["bundle_identifier"];
    // File name and passphrase both come from the settings.json copied above, so the document
    // agrees with the settings this run gets.
    std::ofstream(assets / (bundle + ".xml")) << adsdk::StringCipher::Encrypt(
        "<S><IDs xmlURL=\"http://127.0.0.1:1/adconfig.xml\"/></S>", passphrase);
    return assets;
  }

  // Each line must have a kind, because operator[] on a const json does not add a missing key.
  static std::vector<json> ofKind(const std::vector<json>& trace, const std::string& kind) {
    std::vector<json> out;
    for (const auto& l : trace)
      if (l["kind"] == kind) out.push_back(l);
    return out;
  }
  static std::vector<std::string> sceneNames(const std::vector<json>& trace) {
    std::vector<std::string> names;
    for (const auto& l : ofKind(trace, "scene")) names.push_back(l["name"]);
    return names;
  }
  static bool hasAdCall(const std::vector<json>& trace, const std::string& op) {
    for (const auto& l : ofKind(trace, "ad"))
      if (l["op"] == op) return true;
    return false;
  }

  fs::path dir_;
};

TEST_F(StartupRun, OfflineLaunchGoesStraightToTheMainMenu) {
  const auto trace = run(R"({"network":"offline","steps":[{"frames":3},{"dump":"menu"}]})",
                         fs::path(BY_SOURCE_DIR) / "assets");
  ASSERT_EQ(sceneNames(trace), (std::vector<std::string>{"Start", "GUI"}));
  const auto scenes = ofKind(trace, "scene");
  EXPECT_EQ(scenes[0]["frame"], 0);
  EXPECT_EQ(scenes[1]["frame"], 1) << "without network the first frame leaves the start scene";

  // The start-up strings are written before anything else is decided.
  const auto prefs = ofKind(trace, "pref");
  // Stops the test here if there are fewer than three, since entries 0 to 2 are read next; later
  // writes are allowed.
  ASSERT_GE(prefs.size(), 3u);
  EXPECT_EQ(prefs[0]["key"], "BundleIdentifier");
  EXPECT_EQ(prefs[0]["value"], "com.brambleyard.heavyparking");
  EXPECT_EQ(prefs[1]["key"], "PrivacyPolicy");
  EXPECT_EQ(prefs[2]["key"], "MoreApps");
  EXPECT_TRUE(ofKind(trace, "analytics").empty());
  EXPECT_FALSE(hasAdCall(trace, "initializeSdk"));

  const auto dumps = ofKind(trace, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  const auto& active = dumps[0]["active"];
  EXPECT_NE(std::find(active.begin(), active.end(), "MainPanel"), active.end());
  EXPECT_NE(std::find(active.begin(), active.end(), "MediationManager"), active.end())
      << "kept across the load";
}

TEST_F(StartupRun, UnreachableServerLeadsThroughTheBuiltInCopyToTheMenu) {
  // The 8 s must outlast the upper bound of 6.5 s below, or the trace could end before the GUI
  // scene.
  const auto trace = run(R"({"network":"online","steps":[{"run":8}]})", assetsWithUnservedAddress());
  ASSERT_EQ(sceneNames(trace), (std::vector<std::string>{"Start", "GUI"}));
  // The built-in copy asks for a wait of 6 s once the SDK is up.
  const double leftAt = ofKind(trace, "scene")[1]["time"];
  EXPECT_GT(leftAt, 6.0);
  EXPECT_LT(leftAt, 6.5);

  const auto analytics = ofKind(trace, "analytics");
  ASSERT_EQ(analytics.size(), 1u);
  EXPECT_EQ(analytics[0]["event"], "Game started");
  EXPECT_TRUE(hasAdCall(trace, "initializeSdk"));
  // One write of 1 is enough; a later write of another value does not clear the flag.
  bool buttonsDelay = false;
  for (const auto& p : ofKind(trace, "pref"))
    buttonsDelay = buttonsDelay || (p["key"] == "EnableDelayForbuttonsOnDialogs" && p["value"] == 1);
  EXPECT_TRUE(buttonsDelay);
  // Nothing secret in the trace: not the passphrase, not the analytics key.
  std::ifstream in(dir_ / "trace.jsonl");
  // The raw text is searched, so a match in a field no test reads counts too.
  std::stringstream text;
  text << in.rdbuf();
  json settings;
  std::ifstream(fs::path(BY_SOURCE_DIR) / "assets" / "settings.json") >> settings;
  EXPECT_EQ(text.str().find(settings["cipher_passphrase"].get<std::string>()), std::string::npos);
  EXPECT_EQ(text.str().find("brambleyard-analytics"), std::string::npos);
}

}  // namespace
