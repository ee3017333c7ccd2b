// Every screen of the game drawn in the window: five scenario runs of the game
// binary, started side by side once for the whole program, walk from the start
// screen through the menu, the showroom, driving, a stunt and the dialogs,
// saving a screenshot at each, and one drives level 1 at high graphics quality
// for the lit look. Each test looks at one picture: drawn, not one colour, and
// the panel it is about standing where it belongs in its colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/tests/window_runs.h"
#include "engine/render/png_util.h"
#include "engine/render/tests/image_stats.h"
#include "engine/ui/image.h"
#include "scenes/ui_style.h"

namespace {

namespace st = scenes::style;
using app::test::Run;
using app::test::WindowRuns;
using engine::RgbImage;

// ---- the runs -----------------------------------------------------------------

// Menu: the start screen on its first frame, the main menu with the balance,
// the first level page with levels 1-4 open and 5 locked, the quit dialog.
constexpr const char* kMenuRun = R"({"network":"offline","steps":[
  {"frames":12},{"prefs":{"compare":3,"cashin":2500,"stars_0":2}},{"load":"GUI"},{"frames":30},
  {"click":"PlayButton"},{"frames":30},{"click":"LevelPanalBack"},{"click":"QuitButton"},{"frames":12}]})";

// Each drive has had its first drive's help card already, so it covers nothing.
//
// Driving on level 10 (index 9), whose first stunt the autopilot reaches about
// eleven seconds in: the showroom on a locked model, then the owned one,
// driving, inside the stunt's slow motion, and the pause dialog over it.
constexpr const char* kDriveRun = R"({"network":"offline","steps":[
  {"prefs":{"level_number":9,"cashin":1200,"driving_help_seen":1}},{"load":"GamePlay"},{"frames":12},
  {"click":"nextbtn"},{"frames":12},{"click":"previousbtn"},{"frames":12},
  {"click":"Selectbtn"},{"autopilot":true},{"run":11.7},{"dump":"stunt"},{"run":0.9},
  {"call":"PlayUI.OnPause"},{"run":0.5}]})";

// The fail dialog on level 3: once the loading overlay is gone, the vehicle
// is put on the spikes: the crash text at once, the fail panel five seconds on.
constexpr const char* kFailRun = R"({"network":"offline","steps":[
  {"prefs":{"level_number":2,"driving_help_seen":1}},{"load":"GamePlay"},{"frames":2},{"click":"Selectbtn"},
  {"run":4.2},
  {"teleport":{"object":"Player","to":"Spikes 0"}},{"run":6}]})";

// The end of a level on level 1: the vehicle put in the parking bay, the points
// panel with its tally five seconds on, then the level-complete panel.
constexpr const char* kCompleteRun = R"({"network":"offline","steps":[
  {"prefs":{"level_number":0,"driving_help_seen":1}},{"load":"GamePlay"},{"frames":2},{"click":"Selectbtn"},
  {"run":0.5},
  {"teleport":{"object":"Player","to":"Endpoint"}},{"run":14.5}]})";

// Level 1 driven by the autopilot, twelve seconds in, at high graphics
// quality: the lit look (shadows, colours) and the world under the course.
// The quality goes up (and applies at once) a moment before the shot, as
// drawing the whole drive at high would take a software renderer a minute.
// The dump gives the vehicle's place in the same frame as the shot.
constexpr const char* kLookRun = R"({"network":"offline","steps":[
  {"prefs":{"level_number":0,"graphics_quality":0,"driving_help_seen":1}},{"load":"GamePlay"},{"frames":2},{"click":"Selectbtn"},
  {"autopilot":true},{"run":11.5},{"prefs":{"graphics_quality":2}},{"run":0.5},{"dump":"level1"},{"run":0.3}]})";
// The real time of the frame the dump follows: two frames and twelve seconds.
constexpr double kLookShotAt = 722.0 / 60 - 0.001;

std::vector<Run> screenRuns() {
  return {
      Run{"menu", kMenuRun, {{"start", 0}, {"menu", 0.6}, {"levels", 1.1}, {"quit", 1.35}}},
      Run{"drive",
          kDriveRun,
          {{"showroom_locked", 0.35}, {"showroom", 0.55}, {"driving", 6}, {"stunt", 12.3}, {"pause", 13.3}}},
      Run{"fail", kFailRun, {{"crashed", 4.6}, {"fail", 10}}},
      Run{"complete", kCompleteRun, {{"points", 7}, {"complete", 14.8}}},
      Run{"look", kLookRun, {{"level1_high", kLookShotAt}}}};
}

WindowRuns& runs() {
  static WindowRuns* environment = new WindowRuns("screens", screenRuns());  // owned by gtest once registered
  return *environment;
}

const ::testing::Environment* const kRuns = ::testing::AddGlobalTestEnvironment(&runs());

// ---- looking at a picture -------------------------------------------------------

struct Box {
  int x0, y0, x1, y1;  // pixels, y from the top, x1 and y1 excluded
};

using PixelTest = std::function<bool(const uint8_t* rgb)>;

// The share of the box's pixels that pass.
double share(const RgbImage& image, Box b, const PixelTest& test) {
  long hits = 0, all = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x, ++all)
      if (test(image.at(x, y))) ++hits;
  return all ? static_cast<double>(hits) / static_cast<double>(all) : 0;
}

// Within a few steps of the colour in each channel, as drawn opaque.
PixelTest near(engine::Color c, int tolerance = 8) {
  const int r = static_cast<int>(std::lround(c.r * 255)), g = static_cast<int>(std::lround(c.g * 255)),
            b = static_cast<int>(std::lround(c.b * 255));
  return [=](const uint8_t* p) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
           std::abs(p[2] - b) <= tolerance;
  };
}

// Drawn at the window's size, and not blank nor one colour.
void expectDrawn(const RgbImage& image) {
  EXPECT_EQ(image.width, 1280);
  EXPECT_EQ(image.height, 720);
  std::set<unsigned> colours;
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3 * 97)
    colours.insert(unsigned(image.rgb[i]) << 16 | unsigned(image.rgb[i + 1]) << 8 | image.rgb[i + 2]);
  EXPECT_GT(colours.size(), 12u) << "a drawn frame, not a blank one";
}

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WindowRuns::haveDisplay()) GTEST_SKIP() << "no display";
  }
  // The named shot, checked to be drawn; the test stops when it is missing.
  static std::optional<RgbImage> shot(const std::string& name) {
    auto image = runs().image(name);
    if (image) expectDrawn(*image);
    return image;
  }
};

#define SHOT(var, name)        \
  const auto var = shot(name); \
  ASSERT_TRUE(var) << name

// ---- the menu -------------------------------------------------------------------

TEST_F(Screens, StartScreenShowsTheTitleOverTheRoad) {
  SHOT(image, "start");
  EXPECT_GT(share(*image, {360, 175, 920, 245}, near(st::kAmber, 24)), 0.10) << "the amber title";
  EXPECT_GT(share(*image, {0, 0, 1280, 160}, near(st::kNight)), 0.95) << "the night above it";
  EXPECT_GT(share(*image, {0, 560, 1280, 640}, near(st::kRoad)), 0.6) << "the road";
}

TEST_F(Screens, MainMenuShowsPlayTheBalanceAndTheMiniAdPanelInsideTheScreen) {
  SHOT(image, "menu");
  EXPECT_GT(share(*image, {480, 270, 800, 350}, near(st::kAmber)), 0.7) << "the PLAY button";
  EXPECT_GT(share(*image, {800, 420, 1010, 480}, near(st::kRed)), 0.7) << "the QUIT button";
  EXPECT_GT(share(*image, {1160, 30, 1240, 70}, near(st::kAmber, 24)), 0.1) << "the balance";
  // The promotion panel's frame and its close strip lie inside the right and
  // bottom edges, and the strip does not run into the QUIT button.
  EXPECT_GT(share(*image, {1070, 655, 1230, 690}, near(st::kRed)), 0.6) << "the close strip";
  EXPECT_GT(share(*image, {1256, 440, 1259, 700}, near(st::kCardEdge)), 0.9) << "the panel's right frame";
  EXPECT_GT(share(*image, {1070, 708, 1250, 711}, near(st::kCardEdge)), 0.9) << "the panel's bottom frame";
  EXPECT_LT(share(*image, {1262, 400, 1280, 590}, near(st::kCardEdge)), 0.01)
      << "nothing of it further right";
  EXPECT_LT(share(*image, {1040, 420, 1055, 480}, near(st::kRed)), 0.01)
      << "a gap between QUIT and the panel";
}

TEST_F(Screens, LevelPageShowsOpenLevelsAmberAndLockedOnesGrey) {
  SHOT(image, "levels");
  for (int card = 0; card < 4; ++card) {
    const int x = 200 + 220 * card;
    EXPECT_GT(share(*image, {x - 70, 210, x + 70, 330}, near(st::kAmber)), 0.6) << "open level " << card + 1;
  }
  // Level 1 won with two stars: those two filled dark on the amber card, the third hollow.
  using Ground = engine::Image::StarGround;
  const auto won = near(engine::Image::starColour(true, Ground::Amber), 30);
  for (int k = 0; k < 3; ++k) {
    const Box star{158 + 30 * k, 332, 182 + 30 * k, 356};
    if (k < 2) {
      EXPECT_GT(share(*image, star, won), 0.3) << "star " << k + 1 << " won, filled";
    } else {
      EXPECT_LT(share(*image, star, won), 0.05) << "star 3 missed, not filled";
      EXPECT_GT(share(*image, star, near(engine::Image::starColour(false, Ground::Amber), 30)), 0.08)
          << "star 3 missed, its outline";
      EXPECT_GT(share(*image, star, near(st::kAmber)), 0.35) << "star 3 missed, the card showing through";
    }
  }
  EXPECT_GT(share(*image, {1010, 210, 1150, 330}, near(st::kSteel)), 0.6) << "locked level 5";
  EXPECT_GT(share(*image, {1040, 342, 1120, 366}, near(st::kWhite, 60)), 0.1) << "its LOCKED caption";
  EXPECT_GT(share(*image, {460, 450, 600, 490}, near(st::kBlue)), 0.7) << "the BACK button";
  EXPECT_GT(share(*image, {680, 450, 820, 490}, near(st::kBlue)), 0.7)
      << "the NEXT button, clear of the mini-ad panel";
}

TEST_F(Screens, QuitDialogIsAFramedCardWithYesAndNo) {
  SHOT(image, "quit");
  EXPECT_GT(share(*image, {330, 200, 950, 250}, near(st::kCard)), 0.8) << "the card";
  EXPECT_GT(share(*image, {316, 300, 320, 500}, near(st::kCardEdge)), 0.9) << "its frame";
  EXPECT_GT(share(*image, {390, 415, 610, 465}, near(st::kRed)), 0.7) << "YES";
  EXPECT_GT(share(*image, {670, 415, 890, 465}, near(st::kGreen)), 0.7) << "NO";
}

// ---- the showroom and driving ------------------------------------------------------

TEST_F(Screens, ShowroomOnALockedModelShowsTheLockThePriceAndBuy) {
  SHOT(image, "showroom_locked");
  EXPECT_GT(share(*image, {510, 105, 770, 155}, near(st::kRed)), 0.6) << "the LOCKED badge";
  EXPECT_GT(share(*image, {540, 535, 740, 575}, near(st::kCard)), 0.5) << "the price tag";
  EXPECT_GT(share(*image, {610, 545, 700, 570}, near(st::kAmber, 24)), 0.08) << "the price on it";
  EXPECT_GT(share(*image, {500, 605, 780, 675}, near(st::kAmber)), 0.7) << "BUY";
  EXPECT_LT(share(*image, {500, 605, 780, 675}, near(st::kGreen)), 0.01) << "no SELECT under it";
}

TEST_F(Screens, ShowroomOnAnOwnedModelShowsSelectAndNoLockOrPrice) {
  SHOT(image, "showroom");
  EXPECT_GT(share(*image, {500, 605, 780, 675}, near(st::kGreen)), 0.7) << "SELECT";
  EXPECT_LT(share(*image, {510, 105, 770, 155}, near(st::kRed)), 0.01) << "no LOCKED badge";
  EXPECT_LT(share(*image, {540, 535, 740, 575}, near(st::kCard)), 0.01) << "no price tag";
  EXPECT_GT(share(*image, {40, 310, 140, 410}, near(st::kAmber)), 0.6) << "the previous button";
  EXPECT_GT(share(*image, {1140, 310, 1240, 410}, near(st::kAmber)), 0.6) << "the next button";
}

// Mostly green: the GO pedal drawn over the course.
bool greenish(const uint8_t* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 20; }
bool reddish(const uint8_t* p) { return p[0] > p[1] + 60 && p[0] > p[2] + 60; }

void expectDrivingControls(const RgbImage& image) {
  EXPECT_GT(share(image, {1140, 560, 1240, 660}, greenish), 0.6) << "the GO pedal";
  EXPECT_GT(share(image, {1000, 580, 1100, 680}, reddish), 0.5) << "the BRAKE pedal";
  EXPECT_GT(share(image, {1185, 20, 1255, 80}, near(st::kBlue)), 0.6) << "the pause button";
}

TEST_F(Screens, DrivingShowsTheSkyTheCourseAndTheControls) {
  SHOT(image, "driving");
  // The sky at the top centre is light blue, above the course; clouds drift through a little of it.
  EXPECT_GT(
      share(*image, {400, 100, 880, 160}, [](const uint8_t* p) { return p[2] > 150 && p[2] > p[0] + 30; }),
      0.8);
  // The road (grey) ahead of the vehicle in the lower half.
  EXPECT_GT(share(*image, {440, 480, 840, 700},
                  [](const uint8_t* p) { return std::abs(p[0] - p[2]) < 20 && p[0] > 50 && p[0] < 140; }),
            0.5);
  expectDrivingControls(*image);
  // Clouds: whitish puffs in the band of sky above the course, where the
  // clear sky is a blue far stronger than its red.
  EXPECT_GT(
      share(*image, {280, 0, 1000, 110}, [](const uint8_t* p) { return p[0] > 150 && p[2] - p[0] < 60; }),
      0.03);
}

TEST_F(Screens, StuntSlowsTheGameAndFliesTheCameraRoundTheVehicle) {
  const auto dumps = runs().dumps("drive");
  ASSERT_TRUE(dumps.count("stunt")) << "the run dumps its state as the stunt shot is taken";
  EXPECT_NEAR(dumps.at("stunt").at("timeScale").get<double>(), 0.3, 1e-6) << "slow motion";
  SHOT(image, "stunt");
  // The flown camera keeps facing the vehicle: its orange load bed is in the
  // middle of the picture, seen from the side, not from the chase camera's
  // place behind it (where the cab's blue hides most of the bed). Orange as lit
  // paint shows it, its sides a little darker than its top.
  EXPECT_GT(share(*image, {340, 160, 940, 560},
                  [](const uint8_t* p) { return p[0] > 170 && p[1] > 70 && p[1] < 160 && p[2] < 80; }),
            0.03)
      << "the vehicle in view";
  expectDrivingControls(*image);
}

// ---- the lit look -------------------------------------------------------------------

// Between the wheels, under the body, the road lies in the vehicle's shadow:
// darker than the road beside the vehicle on its sunny side.
TEST_F(Screens, TheRoadJustUnderTheVehicleIsInItsShadow) {
  const auto dumps = runs().dumps("look");
  ASSERT_TRUE(dumps.count("level1") && dumps.at("level1").contains("vehicleOnScreen"));
  const auto v = dumps.at("level1").at("vehicleOnScreen").get<std::vector<double>>();
  ASSERT_EQ(v.size(), 4u);
  const int left = static_cast<int>(v[0]), top = static_cast<int>(v[1]);
  const int right = static_cast<int>(v[2]), bottom = static_cast<int>(v[3]);
  const int w = right - left, h = bottom - top;
  ASSERT_GT(w, 20) << "the vehicle is in view";
  ASSERT_GT(h, 20);
  SHOT(image, "level1_high");
  const int y0 = bottom - h * 15 / 100, y1 = bottom - h * 3 / 100;
  const auto under = engine::test::meanLuma(*image, {left + w * 3 / 10, y0, right - w * 3 / 10, y1});
  const auto leftOfIt = engine::test::meanLuma(*image, {left - w * 8 / 10, y0, left - w * 2 / 10, y1});
  const auto rightOfIt = engine::test::meanLuma(*image, {right + w * 2 / 10, y0, right + w * 8 / 10, y1});
  ASSERT_TRUE(under && leftOfIt && rightOfIt);
  const double sunny = std::max(*leftOfIt, *rightOfIt);
  EXPECT_LT(*under, sunny * 0.75) << "under " << *under << ", beside " << *leftOfIt << " and " << *rightOfIt;
}

// A driving frame at high quality is a lit, textured world, not a few flat colours.
TEST_F(Screens, AHighQualityDrivingFrameHasManyColours) {
  SHOT(image, "level1_high");
  EXPECT_GE(engine::test::distinctColours(*image, 5), 1500u);
}

// ---- the dialogs ------------------------------------------------------------------

TEST_F(Screens, PauseDialogIsACardWithResumeRetryRestartAndHome) {
  SHOT(image, "pause");
  EXPECT_GT(share(*image, {415, 130, 470, 590}, near(st::kCard)), 0.9) << "the card";
  EXPECT_GT(share(*image, {406, 130, 409, 590}, near(st::kCardEdge)), 0.9) << "its frame";
  EXPECT_GT(share(*image, {540, 145, 740, 185}, near(st::kAmber, 24)), 0.1) << "PAUSED";
  EXPECT_GT(share(*image, {490, 232, 790, 248}, near(st::kGreen)), 0.9) << "RESUME";
  EXPECT_GT(share(*image, {490, 322, 790, 338}, near(st::kAmber)), 0.9) << "RETRY";
  EXPECT_GT(share(*image, {490, 412, 790, 428}, near(st::kBlue)), 0.9) << "RESTART";
  EXPECT_GT(share(*image, {490, 502, 790, 518}, near(st::kRed)), 0.9) << "HOME";
  EXPECT_LT(share(*image, {1140, 560, 1240, 660}, greenish), 0.05) << "the driving controls are hidden";
}

TEST_F(Screens, CrashShowsTheCrashTextAtOnceAndNoPanelYet) {
  SHOT(image, "crashed");
  EXPECT_GT(share(*image, {390, 75, 890, 90}, near(st::kRed)), 0.9) << "the CRASHED! plate";
  EXPECT_LT(share(*image, {280, 250, 330, 520}, near(st::kCard)), 0.05) << "no fail panel yet";
}

TEST_F(Screens, FailDialogComesUnderTheCrashText) {
  SHOT(image, "fail");
  EXPECT_GT(share(*image, {390, 75, 890, 90}, near(st::kRed)), 0.9) << "the CRASHED! plate";
  EXPECT_GT(share(*image, {256, 250, 266, 400}, near(st::kCard)), 0.9) << "the card";
  EXPECT_GT(share(*image, {480, 270, 800, 310}, near(st::kRed, 24)), 0.1) << "LEVEL FAILED";
  EXPECT_GT(share(*image, {285, 418, 495, 436}, near(st::kAmber)), 0.9) << "RETRY";
  EXPECT_GT(share(*image, {535, 418, 745, 436}, near(st::kBlue)), 0.9) << "RESTART";
  EXPECT_GT(share(*image, {785, 418, 995, 436}, near(st::kRed)), 0.9) << "HOME";
}

TEST_F(Screens, PointsPanelCountsTheTallyOnLabelledBars) {
  SHOT(image, "points");
  EXPECT_GT(share(*image, {230, 160, 260, 560}, near(st::kCard)), 0.9) << "the card";
  EXPECT_GT(share(*image, {530, 190, 750, 240}, near(st::kAmber, 24)), 0.1) << "RESULTS";
  struct Row {
    const char* what;
    int y;  // the row's centre
  };
  for (const Row r : {Row{"TIME", 320}, Row{"STUNTS", 400}, Row{"BONUS", 480}}) {
    EXPECT_GT(share(*image, {240, r.y - 12, 340, r.y + 12}, near(st::kWhite, 60)), 0.1) << r.what << " label";
    EXPECT_GT(share(*image, {480, r.y - 8, 880, r.y + 8},
                    [](const uint8_t* p) { return near(st::kNight)(p) || near(st::kAmber)(p); }),
              0.9)
        << r.what << " bar";
  }
  // Counting has begun: the time bar, first of the three, is filled in part at least.
  EXPECT_GT(share(*image, {480, 312, 880, 328}, near(st::kAmber)), 0.1) << "the time bar's fill";
  EXPECT_GT(share(*image, {960, 305, 1045, 335}, near(st::kAmber, 24)), 0.05) << "the time bar's count";
}

TEST_F(Screens, CompleteDialogShowsTheEarnedCoinsAndItsThreeButtons) {
  SHOT(image, "complete");
  EXPECT_GT(share(*image, {140, 160, 170, 560}, near(st::kCard)), 0.9) << "the card";
  EXPECT_GT(share(*image, {420, 135, 860, 195}, near(st::kAmber, 24)), 0.1) << "LEVEL COMPLETE";
  // Stars, not squares: gold inside, a dark outline round it, the card between the points.
  const Box stars{446, 208, 614, 256};
  EXPECT_GT(share(*image, stars, near(engine::Image::starColour(true), 24)), 0.1) << "the stars earned, lit";
  EXPECT_LT(share(*image, stars, near(engine::Image::starColour(true), 24)), 0.6)
      << "star-shaped, not square";
  EXPECT_GT(share(*image, stars, near(engine::Color{0.08f, 0.07f, 0.05f}, 24)), 0.03) << "their dark outline";
  EXPECT_GT(share(*image, {560, 408, 720, 448}, near(st::kAmber, 24)), 0.08) << "the coins earned";
  EXPECT_GT(share(*image, {170, 484, 450, 500}, near(st::kBlue)), 0.9) << "RESTART";
  EXPECT_GT(share(*image, {500, 484, 780, 500}, near(st::kRed)), 0.9) << "HOME";
  EXPECT_GT(share(*image, {830, 484, 1110, 500}, near(st::kGreen)), 0.9) << "NEXT";
}

}  // namespace
