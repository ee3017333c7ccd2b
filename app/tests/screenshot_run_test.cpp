// The game binary in a window: a scenario run frame by frame with screenshots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/render/png_util.h"

namespace {

namespace fs = std::filesystem;

class ScreenshotRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/brambleyard-shot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The windowed runs need an X display (the suite provides Xvfb). Asking SDL
  // here would load the GL driver into the test process too, so the variable will do.
  static bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
  }

  int run(const std::string& scenario, const std::string& extra) {
    std::ofstream(dir_ / "scenario.json") << scenario;
    // Mesa's driver keeps allocations it frees only as it is unloaded at exit,
    // which LeakSanitizer reports as leaks in unknown modules; the game's own
    // code is leak-checked by the rest of the suite.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + (fs::path(BY_BIN_DIR) / "brambleyard").string() +
                            " --data " + (dir_ / "data").string() + " --assets " +
                            (fs::path(BY_SOURCE_DIR) / "assets").string() + " --scenario " +
                            (dir_ / "scenario.json").string() + " " + extra + " >/dev/null 2>" +
                            (dir_ / "stderr.txt").string();
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string stderrText() const {
    std::ifstream in(dir_ / "stderr.txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

TEST_F(ScreenshotRun, DrivingAtFiveSecondsShowsTheCourseAndTheControls) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  const fs::path shot = dir_ / "driving.png";
  ASSERT_EQ(
      run(R"({"network":"offline","steps":[{"prefs":{"level_number":0}},{"load":"GamePlay"},{"frames":2},
                  {"click":"Selectbtn"},{"autopilot":true},{"run":6}]})",
          "--draw-only-shots --screenshot-at 5 " + shot.string()),
      0);
  const auto image = engine::readPng(shot);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 1280);
  EXPECT_EQ(image->height, 720);
  std::set<unsigned> colours;
  for (size_t i = 0; i + 2 < image->rgb.size(); i += 3 * 97)
    colours.insert(unsigned(image->rgb[i]) << 16 | unsigned(image->rgb[i + 1]) << 8 | image->rgb[i + 2]);
  EXPECT_GT(colours.size(), 20u) << "a drawn frame, not a blank one";
  // The sky at the top centre is light blue, above the course.
  const size_t top = (20 * size_t(image->width) + 640) * 3;
  EXPECT_GT(image->rgb[top + 2], image->rgb[top]);
  EXPECT_GT(image->rgb[top + 2], 150);
}

// A screenshot run that draws only the shots' frames saves the same picture
// as one that draws them all.
TEST_F(ScreenshotRun, DrawingOnlyTheShotsGivesTheSamePicture) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  const std::string scenario = R"({"network":"offline","steps":[{"prefs":{"level_number":0}},
      {"load":"GamePlay"},{"frames":2},{"click":"Selectbtn"},{"autopilot":true},{"run":5.5}]})";
  const fs::path every = dir_ / "every.png", only = dir_ / "only.png";
  ASSERT_EQ(run(scenario, "--seed 3 --screenshot-at 5 " + every.string()), 0) << stderrText();
  ASSERT_EQ(run(scenario, "--seed 3 --draw-only-shots --screenshot-at 5 " + only.string()), 0)
      << stderrText();
  const auto a = engine::readPng(every), b = engine::readPng(only);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->rgb.size(), b->rgb.size());
  size_t differing = 0;
  for (size_t i = 0; i < a->rgb.size(); ++i) differing += a->rgb[i] != b->rgb[i];
  EXPECT_EQ(differing, 0u) << "of " << a->rgb.size() << " colour values";
}

// The cloud field exists only in a window; its operations, like every other,
// are known when the scenario is checked, before any scene is built.
TEST_F(ScreenshotRun, CallsTheCloudFieldsOperationsWhileDriving) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  EXPECT_EQ(run(R"({"network":"offline","steps":[{"call":"NativeAdScene.initialization"},{"load":"GUI"},
                  {"run":2},{"call":"GUIs.OnPlay"},{"load":"GamePlay"},{"frames":2},{"click":"Selectbtn"},
                  {"frames":2},{"call":"Clouds.DensitySlider","arg":"0.5"},{"call":"Shadows.SetNoise"},
                  {"frames":2}]})",
                ""),
            0)
      << stderrText();
}

TEST_F(ScreenshotRun, AShotAfterTheScenarioEndsIsReported) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  EXPECT_EQ(run(R"({"steps":[{"frames":3}]})", "--screenshot-at 30 " + (dir_ / "late.png").string()), 1);
  EXPECT_FALSE(fs::exists(dir_ / "late.png"));
}

TEST_F(ScreenshotRun, HeadlessRunsRefuseScreenshots) {
  EXPECT_EQ(run(R"({"steps":[]})", "--headless --screenshot-at 1 " + (dir_ / "x.png").string()), 2);
}

}  // namespace
