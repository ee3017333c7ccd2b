// Every level can be completed with every vehicle in both parking modes: the
// game binary, headless, drives each course with the autopilot from the
// showroom to the parking goal, and the trace shows the completion, the score,
// the stored progress and the coins paid.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json readJson(const fs::path& path) {
  std::ifstream in(path);
  return json::parse(in);
}

fs::path assets() { return fs::path(BY_SOURCE_DIR) / "assets"; }

// Game seconds a run may take: the autopilot averages better than 8.5 m/s over
// every course, stunts included, parking precisely takes a few seconds more,
// and the tally after arrival takes at most 14 s.
double budgetSeconds(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "level_%02d.json", level);
  return 22 + readJson(assets() / "courses" / name).at("length").get<double>() / 8.5;
}

int arrivalReward(int level) { return level >= 9 ? 1000 : level >= 5 ? 500 : 300; }

struct Drive {
  int level;
  int model;
  bool precise;
};
void PrintTo(const Drive& d, std::ostream* os) {
  *os << "level " << d.level << ", model " << d.model << (d.precise ? ", precise" : ", arcade");
}

// Runs the game binary headless on a scenario in a folder of its own and reads the trace.
template <class Param>
class HeadlessGame : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/brambleyard-level-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<json> run(const json& scenario, const std::string& extra = "") {
    std::ofstream(dir_ / "scenario.json") << scenario.dump();
    const std::string cmd = (fs::path(BY_BIN_DIR) / "brambleyard").string() + " --headless --data " +
                            (dir_ / "data").string() + " --assets " + assets().string() + " --scenario " +
                            (dir_ / "scenario.json").string() + " --trace " +
                            (dir_ / "trace.jsonl").string() + " " + extra + " 2>" +
                            (dir_ / "stderr.txt").string() + " >/dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::ifstream(dir_ / "stderr.txt").rdbuf();
    std::vector<json> trace;
    std::ifstream in(dir_ / "trace.jsonl");
    for (std::string line; std::getline(in, line);) trace.push_back(json::parse(line));
    return trace;
  }

  fs::path dir_;
};

class CompletesLevel : public HeadlessGame<Drive> {};

TEST_P(CompletesLevel, AutopilotParksAndIsPaid) {
  const auto [level, model, precise] = GetParam();
  json prefs = {{"level_number", level}, {"MNum", model}, {"parking_mode", precise ? 1 : 0}};
  if (model > 0) prefs["car" + std::to_string(model)] = 1;  // owned, so the showroom offers it
  const json scenario = {{"network", "offline"},
                         {"steps",
                          {{{"prefs", prefs}},
                           {{"load", "GamePlay"}},
                           {{"run", 1}},
                           {{"click", "Selectbtn"}},
                           {{"autopilot", true}},
                           {{"run", budgetSeconds(level)}},
                           {{"dump", "end"}}}}};
  const std::vector<json> trace = run(scenario);
  ASSERT_FALSE(trace.empty());

  bool success = false, failed = false;
  std::string parked;        // the score's line
  std::vector<int> balance;  // every write of the coin balance, in order
  json end;
  for (const json& line : trace) {
    const std::string kind = line.at("kind");
    if (kind == "log") {
      success = success || line["text"] == "Successs";
      failed = failed || line["text"] == "Failll";
      const std::string text = line["text"];
      if (text.starts_with("Level " + std::to_string(level) + " parked: ")) parked = text;
    }
    if (kind == "pref" && line["key"] == "cashin") balance.push_back(line["value"]);
    if (kind == "dump") end = line;
  }
  EXPECT_FALSE(failed) << "the attempt failed";
  ASSERT_TRUE(success) << "no completion within " << budgetSeconds(level) << " s";
  ASSERT_TRUE(end.is_object());

  // The score: stars and the best time, stored under the level's own keys; the
  // accuracy only when parking precisely.
  ASSERT_FALSE(parked.empty()) << "no score line";
  EXPECT_EQ(parked.find(", accuracy ") != std::string::npos, precise) << parked;
  const int stars = end["prefs"].value("stars_" + std::to_string(level), 0);
  EXPECT_GE(stars, 1) << parked;
  EXPECT_LE(stars, 3) << parked;
  EXPECT_GT(end["prefs"].value("best_time_" + std::to_string(level), 0), 0) << parked;

  // The model chosen is the one that drove.
  const std::string name = readJson(assets() / "vehicles.json")["vehicles"][model]["name"];
  const json& active = end["active"];
  EXPECT_NE(std::find(active.begin(), active.end(), name), active.end())
      << name << " is not the vehicle shown";

  // Progress: the next level is stored and unlocked.
  EXPECT_EQ(end["prefs"]["level_number"], level + 1);
  EXPECT_EQ(end["prefs"]["compare"], level + 1);

  // Coins: the arrival reward (300, then 200 or 700 more) and the time, stunts
  // and bonus bars (20..100, 30..149, 10..49), stored once with the rest of the
  // completion.
  ASSERT_EQ(balance.size(), 1u);
  EXPECT_EQ(end["prefs"]["cashin"], balance[0]);
  const int bars = balance[0] - arrivalReward(level);
  EXPECT_GE(bars, 20 + 30 + 10);
  EXPECT_LE(bars, 100 + 149 + 49);
  EXPECT_EQ(std::find(active.begin(), active.end(), "CompleteSaveFailedText"), active.end()) << "saved";
}

std::vector<Drive> drives() {
  std::vector<Drive> d;
  for (const bool precise : {false, true})
    for (int level = 0; level < 15; ++level)
      for (int model = 0; model < 10; ++model) d.push_back({level, model, precise});
  return d;
}

INSTANTIATE_TEST_SUITE_P(Courses, CompletesLevel, ::testing::ValuesIn(drives()), [](const auto& info) {
  return std::string(info.param.precise ? "Precise" : "Arcade") + "Level" + std::to_string(info.param.level) +
         "Model" + std::to_string(info.param.model);
});

// The numbers in a line such as "MARGINS FL 89 cm, FR 81 cm   HEADING 0.3 deg", in order.
std::vector<double> numbersIn(const std::string& text) {
  std::vector<double> out;
  for (size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] == '-' && i + 1 < text.size())) {
      size_t used = 0;
      try {
        out.push_back(std::stod(text.substr(i), &used));
      } catch (const std::invalid_argument&) {
        used = 1;
      }
      i += used;
    } else {
      ++i;
    }
  }
  return out;
}

// Each school level is driven by the autopilot to a completion, and its
// complete dialog shows the judging figures the trace's score record holds.
class CompletesSchoolLevel : public HeadlessGame<int> {};

TEST_P(CompletesSchoolLevel, AutopilotParksAndTheDialogShowsTheScoreRecord) {
  const int level = GetParam();
  const json scenario = {{"network", "offline"},
                         {"steps",
                          {{{"prefs", {{"school_level", level}}}},
                           {{"load", "GamePlay"}},
                           {{"frames", 2}},
                           {{"click", "Selectbtn"}},
                           {{"autopilot", true}},
                           {{"run", 40}},
                           {{"dump", "end"}}}}};
  const std::vector<json> trace = run(scenario, "--frame-time 0.05");
  std::vector<json> scores;
  json end;
  bool failed = false;
  for (const json& line : trace) {
    if (line.at("kind") == "score") scores.push_back(line);
    if (line.at("kind") == "dump") end = line;
    failed = failed || (line.at("kind") == "log" && line["text"] == "Failll");
  }
  EXPECT_FALSE(failed) << "the attempt failed";
  ASSERT_EQ(scores.size(), 1u) << "one completion within 40 s";
  const json& score = scores[0];
  EXPECT_EQ(score["set"], "school");
  EXPECT_EQ(score["level"], level);
  EXPECT_GE(score["stars"].get<int>(), 1);
  ASSERT_TRUE(end.is_object());
  EXPECT_EQ(end["prefs"].value("school_stars_" + std::to_string(level), 0), score["stars"]);

  std::string marginsText, judgingText;
  for (const json& t : end["texts"]) {
    if (t["object"] == "AccuracyText") marginsText = t["text"];
    if (t["object"] == "JudgingText") judgingText = t["text"];
  }
  // "MARGINS FL 89 cm, FR 81 cm, RL 85 cm, RR 85 cm   HEADING 0.3 deg"
  const std::vector<double> shown = numbersIn(marginsText);
  ASSERT_EQ(shown.size(), 5u) << marginsText;
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(shown[i], score["margins_cm"][i].get<double>()) << marginsText;
  EXPECT_NEAR(shown[4], score["heading_error"].get<double>(), 0.051) << marginsText;
  // "CONE TOUCHES 0   BARRIER HITS 0   DIRECTION CHANGES 1"
  const std::vector<double> counts = numbersIn(judgingText);
  ASSERT_EQ(counts.size(), 3u) << judgingText;
  EXPECT_EQ(counts[0], score["cone_touches"].get<double>()) << judgingText;
  EXPECT_EQ(counts[1], score["barrier_hits"].get<double>()) << judgingText;
  EXPECT_EQ(counts[2], score["direction_changes"].get<double>()) << judgingText;
}

// 1..N for the school_NN.json files shipped.
std::vector<int> schoolLevels() {
  std::vector<int> levels;
  for (const auto& entry : fs::directory_iterator(assets() / "school"))
    if (entry.path().extension() == ".json") levels.push_back(static_cast<int>(levels.size()) + 1);
  return levels;
}

INSTANTIATE_TEST_SUITE_P(School, CompletesSchoolLevel, ::testing::ValuesIn(schoolLevels()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
