// Every level can be completed with every vehicle in both parking modes: the
// game binary, headless, drives each course with the autopilot from the
// showroom to the parking goal, and the trace shows the completion, the score,
// the stored progress and the coins paid.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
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

class CompletesLevel : public ::testing::TestWithParam<Drive> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/brambleyard-level-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<json> run(const json& scenario) {
    std::ofstream(dir_ / "scenario.json") << scenario.dump();
    const std::string cmd =
        (fs::path(BY_BIN_DIR) / "brambleyard").string() + " --headless --data " + (dir_ / "data").string() +
        " --assets " + assets().string() + " --scenario " + (dir_ / "scenario.json").string() + " --trace " +
        (dir_ / "trace.jsonl").string() + " 2>" + (dir_ / "stderr.txt").string() + " >/dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::ifstream(dir_ / "stderr.txt").rdbuf();
    std::vector<json> trace;
    std::ifstream in(dir_ / "trace.jsonl");
    for (std::string line; std::getline(in, line);) trace.push_back(json::parse(line));
    return trace;
  }

  fs::path dir_;
};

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

}  // namespace
