// The world as a player sees it in the window, at high graphics quality: a
// driving frame on the first level shows ground, not sky, below the horizon;
// the ten showroom models each stand out from the empty garage in a
// silhouette of their own; the parking bay seen up close shows its white lines
// and its glowing outline. Three scenario runs of the game binary, side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/window_runs.h"
#include "engine/render/png_util.h"

namespace {

using app::test::Run;
using app::test::WindowRuns;
using engine::RgbImage;

constexpr int kModels = 10;
constexpr double kPageSeconds = 1.0;  // each model is shown this long before the next

// Level 1 (index 0) driven by the autopilot from the showroom: the shot is 12 s into driving.
constexpr const char* kDriveRun = R"({"network":"offline","steps":[
  {"prefs":{"level_number":0,"graphics_quality":2,"driving_help_seen":1}},{"load":"GamePlay"},{"frames":2},
  {"click":"Selectbtn"},{"autopilot":true},{"run":13}]})";

// The vehicle put in the bay on level 1 once the loading overlay is gone, seen from the chase camera.
constexpr const char* kBayRun = R"({"network":"offline","steps":[
  {"prefs":{"level_number":0,"graphics_quality":2,"driving_help_seen":1}},{"load":"GamePlay"},{"frames":2},
  {"click":"Selectbtn"},{"run":4.5},{"teleport":{"object":"Player","to":"Endpoint"}},{"run":2}]})";

// The showroom paged through its ten models, then the last one moved away for the empty garage.
std::string showroomRun() {
  std::string steps =
      R"({"prefs":{"level_number":0,"graphics_quality":2,"driving_help_seen":1}},{"load":"GamePlay"},{"run":1})";
  for (int i = 1; i < kModels; ++i) steps += R"(,{"click":"nextbtn"},{"run":1})";
  steps += R"(,{"teleport":{"object":"Player","to":"Endpoint"}},{"run":1})";
  return R"({"network":"offline","steps":[)" + steps + "]}";
}

std::vector<Run> worldRuns() {
  Run showroom{"showroom", showroomRun(), {}};
  // Each model's shot late in its second, once it stands still.
  for (int i = 0; i < kModels; ++i)
    showroom.shots.push_back({"model" + std::to_string(i), 1.0 + kPageSeconds * i - 0.15});
  showroom.shots.push_back({"garage", 1.0 + kPageSeconds * kModels - 0.15});
  return {Run{"drive", kDriveRun, {{"driving", 12.2}}}, Run{"bay", kBayRun, {{"bay", 5.8}}}, showroom};
}

WindowRuns& runs() {
  static WindowRuns* environment = new WindowRuns("world", worldRuns());  // owned by gtest once registered
  return *environment;
}

const ::testing::Environment* const kRuns = ::testing::AddGlobalTestEnvironment(&runs());

class WorldInTheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WindowRuns::haveDisplay()) GTEST_SKIP() << "no display";
  }
};

// Near a reference colour of the sky: the top of the driving frame, or the
// horizon. A reference that is not clearly blue (the far road where the
// horizon point falls on the deck) says nothing of the sky.
bool skyLike(const uint8_t* p, const uint8_t* reference) {
  const bool referenceIsSky = reference[2] > reference[0] + 30;
  return referenceIsSky &&
         std::abs(p[0] - reference[0]) + std::abs(p[1] - reference[1]) + std::abs(p[2] - reference[2]) < 40 &&
         p[2] > p[0];
}

TEST_F(WorldInTheWindow, DrivingFrameShowsGroundNotSkyInItsLowerHalf) {
  const auto image = runs().image("driving");
  ASSERT_TRUE(image);
  // Sky: blue, and near the colours of the sky straight overhead or at the horizon.
  long sky = 0, all = 0;
  for (int y = image->height / 2; y < image->height; ++y) {
    const uint8_t* horizon = image->at(image->width / 2, image->height / 2 - 40);
    for (int x = 0; x < image->width; ++x, ++all) {
      const uint8_t* p = image->at(x, y);
      sky += skyLike(p, image->at(x, 10)) || skyLike(p, horizon);
    }
  }
  EXPECT_LE(static_cast<double>(sky) / static_cast<double>(all), 0.10)
      << "share of the lower half that is sky";
}

// Pixels that differ clearly from the empty garage, in the middle of the
// picture where no widget stands: the model and its shadow.
std::vector<bool> silhouette(const RgbImage& model, const RgbImage& garage) {
  std::vector<bool> mask;
  for (int y = 170; y < 525; ++y)
    for (int x = 160; x < 1120; ++x) {
      const uint8_t *a = model.at(x, y), *b = garage.at(x, y);
      mask.push_back(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60);
    }
  return mask;
}

TEST_F(WorldInTheWindow, TenShowroomModelsEachHaveTheirOwnSilhouette) {
  const auto garage = runs().image("garage");
  ASSERT_TRUE(garage);
  std::vector<std::vector<bool>> masks;
  for (int i = 0; i < kModels; ++i) {
    const auto model = runs().image("model" + std::to_string(i));
    ASSERT_TRUE(model) << i;
    masks.push_back(silhouette(*model, *garage));
    const long shown = std::count(masks.back().begin(), masks.back().end(), true);
    EXPECT_GT(shown, static_cast<long>(masks.back().size() / 20)) << "model " << i << " stands in the garage";
  }
  for (int a = 0; a < kModels; ++a)
    for (int b = a + 1; b < kModels; ++b) {
      long either = 0, one = 0;
      for (size_t k = 0; k < masks[a].size(); ++k) {
        either += masks[a][k] || masks[b][k];
        one += masks[a][k] != masks[b][k];
      }
      EXPECT_GT(static_cast<double>(one) / static_cast<double>(either), 0.15)
          << "models " << a << " and " << b;
    }
}

// Around the parked vehicle the bay's white lines and its glowing outline show on the road.
TEST_F(WorldInTheWindow, BayCloseUpShowsItsLinesAndGlow) {
  const auto image = runs().image("bay");
  ASSERT_TRUE(image);
  long white = 0, glow = 0, all = 0;
  for (int y = image->height / 2; y < image->height - 150; ++y)
    for (int x = 160; x < 1000; ++x, ++all) {
      const uint8_t* p = image->at(x, y);
      white += p[0] > 185 && p[1] > 185 && p[2] > 175 && std::abs(p[0] - p[2]) < 40;
      // Warm orange while the vehicle is outside or settling, green once it stands parked.
      const bool orange = p[0] > 200 && p[1] > 120 && p[2] < 120 && p[0] > p[2] + 90;
      const bool green = p[1] > 180 && p[0] < 150 && p[2] < 150;
      glow += orange || green;
    }
  EXPECT_GT(static_cast<double>(white) / static_cast<double>(all), 0.01) << "white bay lines";
  EXPECT_GT(static_cast<double>(glow) / static_cast<double>(all), 0.003) << "the glowing outline";
}

}  // namespace
