#include "engine/window/ui_painter.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/png_util.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/window/imgui_layer.h"
#include "engine/window/window.h"

namespace engine {
namespace {

void expectNear(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
  std::string points;
  for (const Vec2& v : got) points += "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ") ";
  ASSERT_EQ(got.size(), want.size()) << points;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << "point " << i;
  }
}

struct RadialCase {
  const char* name;
  Rect rect;
  float fill;
  std::vector<Vec2> outline;
};
void PrintTo(const RadialCase& c, std::ostream* os) { *os << c.name; }

class RadialFillTest : public ::testing::TestWithParam<RadialCase> {};

// From twelve o'clock clockwise (y grows downwards), clipped to the rect, corners kept.
TEST_P(RadialFillTest, OutlineRunsClockwiseFromTheTopAlongTheRectEdge) {
  expectNear(radialFillOutline(GetParam().rect, GetParam().fill), GetParam().outline);
}

INSTANTIATE_TEST_SUITE_P(
    Fills, RadialFillTest,
    ::testing::Values(
        RadialCase{"Nothing", {0, 0, 100, 100}, 0, {}},
        RadialCase{"Quarter", {0, 0, 100, 100}, 0.25f, {{50, 50}, {50, 0}, {100, 0}, {100, 50}}},
        RadialCase{"Half", {0, 0, 100, 100}, 0.5f, {{50, 50}, {50, 0}, {100, 0}, {100, 100}, {50, 100}}},
        RadialCase{"Full",
                   {0, 0, 100, 100},
                   1,
                   {{50, 50}, {50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {50, 0}}},
        // 45 degrees on a wide rect meets the top edge before the corner.
        RadialCase{"EighthOfAWideRect", {0, 0, 200, 100}, 0.125f, {{100, 50}, {100, 0}, {150, 0}}},
        RadialCase{"ThreeQuartersOffset",
                   {10, 20, 40, 40},
                   0.75f,
                   {{30, 40}, {30, 20}, {50, 20}, {50, 60}, {10, 60}, {10, 40}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
  const char* name;
  TextAlignment alignment;
  std::vector<Vec2> origins;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextPlacementTest : public ::testing::TestWithParam<TextCase> {};

// Two lines, 40 and 60 pixels wide and 20 high, in a 200 x 100 rect at (10, 20).
TEST_P(TextPlacementTest, LinesSitInTheRectByAlignment) {
  expectNear(textLineOrigins({10, 20, 200, 100}, GetParam().alignment, {40, 60}, 20), GetParam().origins);
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, TextPlacementTest,
    ::testing::Values(TextCase{"UpperLeft", TextAlignment::UpperLeft, {{10, 20}, {10, 40}}},
                      TextCase{"UpperRight", TextAlignment::UpperRight, {{170, 20}, {150, 40}}},
                      TextCase{"MiddleCenter", TextAlignment::MiddleCenter, {{90, 50}, {80, 70}}},
                      TextCase{"MiddleRight", TextAlignment::MiddleRight, {{170, 50}, {150, 70}}},
                      TextCase{"LowerLeft", TextAlignment::LowerLeft, {{10, 80}, {10, 100}}},
                      TextCase{"LowerCenter", TextAlignment::LowerCenter, {{90, 80}, {80, 100}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UiPainterFontTest, AMissingFontFileFallsBackToImGuisFontWithALogLine) {
  Engine e;
  ImGuiLayer& layer = e.addSystem<ImGuiLayer>(e);
  test::LogLines log;
  const UiPainter& painter = e.addSystem<UiPainter>(e, layer, "/nonexistent/NoSuchFont.ttf");
  EXPECT_FALSE(painter.fontLoaded());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("not found"), std::string::npos) << log.lines[0];
  // Headless frames still paint a text with the fallback font.
  SceneObject& canvas = e.scene().create("Canvas");
  canvas.addComponent<Canvas>();
  e.scene().create("Label", &canvas).addComponent<Text>().text = "Hello\nthere";
  e.frame(1.0 / 60);
}

// ---- In a window ----

constexpr int kWidth = 640, kHeight = 360;

// Mesa's driver stays loaded once used, so leak checking sees its globals as reachable.
void keepGlDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos)
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// A widget at (x, y) from the canvas's top-left corner, in reference pixels (1280 x 720).
SceneObject& place(Engine& e, SceneObject& parent, std::string name, float x, float y, float w, float h) {
  SceneObject& o = e.scene().create(std::move(name), &parent);
  auto& rt = o.addComponent<RectTransform>();
  rt.place({0, 1}, {x, -y}, {w, h});
  rt.pivot = {0, 1};
  return o;
}

// The canvas of a 640 x 360 window at half the reference size: a dark panel,
// a green button labelled in white, and a red image filled halfway round.
struct Menu {
  explicit Menu(Engine& e) {
    SceneObject& canvas = e.scene().create("Canvas");
    canvas.addComponent<Canvas>();
    SceneObject& panel = place(e, canvas, "Panel", 80, 80, 1120, 560);
    panel.addComponent<Image>().color = {0.1f, 0.1f, 0.15f};
    SceneObject& play = place(e, panel, "Play", 80, 120, 480, 160);  // window (80, 100) to (320, 180)
    play.addComponent<Image>().color = {0.1f, 0.7f, 0.2f};
    button = &play.addComponent<Button>();
    button->addListener([this] { ++clicks; });
    SceneObject& label = e.scene().create("Label", &play);
    label.addComponent<RectTransform>().stretch();
    Text& text = label.addComponent<Text>();
    text.text = "PLAY";
    text.fontSize = 64;
    text.color = Color::white();
    text.alignment = TextAlignment::MiddleCenter;
    SceneObject& dial = place(e, panel, "Dial", 720, 120, 320, 320);  // window (400, 100) to (560, 260)
    Image& fill = dial.addComponent<Image>();
    fill.color = {0.9f, 0.2f, 0.2f};
    fill.fillMethod = Image::FillMethod::Radial360;
    fill.setFillAmount(0.5f);
  }
  Button* button = nullptr;
  int clicks = 0;
};

// Saves the finished frame on the second frame and quits; added after the UI layer.
class CaptureOnSecondFrame : public System {
 public:
  CaptureOnSecondFrame(Engine& e, std::string path) : engine_(&e), path_(std::move(path)) {}
  void render() override {
    if (++frames_ == 2) {
      saved = engine_->system<GlRenderer>()->saveScreenshot(path_);
      Application::quit();
    }
  }
  bool saved = false;

 private:
  Engine* engine_;
  std::string path_;
  int frames_ = 0;
};

class UiPainterWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  }
  int run(std::function<void(int frame)> beforeFrame) {
    int frame = 0;
    return runWindowed(e, {.width = kWidth, .height = kHeight, .vsync = false, .title = "widgets"},
                       [&](double) {
                         keepGlDriverLoaded();
                         beforeFrame(++frame);
                       });
  }
  Engine e{{.headless = false, .screenWidth = kWidth, .screenHeight = kHeight}};
  Menu menu{e};
};

bool near(const uint8_t* p, int r, int g, int b) {
  return std::abs(p[0] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[2] - b) <= 6;
}
std::string rgb(const uint8_t* p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}
int whitePixels(const RgbImage& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = image.at(x, y);
      n += p[0] > 220 && p[1] > 220 && p[2] > 220;
    }
  return n;
}

TEST_F(UiPainterWindowTest, PanelButtonLabelAndHalfDialShowWhereTheyAre) {
  test::ScratchFolder folder;
  e.addSystem<GlRenderer>(e);
  e.addSystem<ImGuiLayer>(e);
  auto& capture = e.addSystem<CaptureOnSecondFrame>(e, folder.file("menu.png"));
  ASSERT_EQ(run([](int) {}), 0);
  ASSERT_TRUE(capture.saved);
  if (const char* dir = std::getenv("BY_TEST_SHOTS_DIR"); dir && *dir) {
    std::error_code ec;
    std::filesystem::copy_file(folder.file("menu.png"), std::filesystem::path(dir) / "ui_painter_menu.png",
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  const auto image = readPng(folder.file("menu.png"));
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, kWidth);
  ASSERT_EQ(image->height, kHeight);

  const uint8_t* panel = image->at(360, 300);
  EXPECT_TRUE(near(panel, 26, 26, 38)) << rgb(panel);
  const uint8_t* button = image->at(100, 140);
  EXPECT_TRUE(near(button, 26, 179, 51)) << rgb(button);
  const uint8_t* corner = image->at(81, 101);  // rounded off: the panel shows
  EXPECT_TRUE(near(corner, 26, 26, 38)) << rgb(corner);
  // The label: white strokes in the middle of the button, none on its left end or the panel.
  EXPECT_GT(whitePixels(*image, 150, 120, 250, 160), 200);
  EXPECT_EQ(whitePixels(*image, 82, 102, 140, 178), 0);
  EXPECT_EQ(whitePixels(*image, 0, 0, kWidth, 100), 0);
  // Half a turn from twelve o'clock clockwise: the right half of the dial.
  const uint8_t* filled = image->at(520, 180);
  EXPECT_TRUE(near(filled, 230, 51, 51)) << rgb(filled);
  const uint8_t* empty = image->at(440, 180);
  EXPECT_TRUE(near(empty, 26, 26, 38)) << rgb(empty);
  const uint8_t* outside = image->at(20, 20);  // beyond the panel
  EXPECT_FALSE(near(outside, 26, 26, 38)) << rgb(outside);
}

TEST_F(UiPainterWindowTest, PressAndReleaseOverTheButtonClickItOnce) {
  ASSERT_EQ(run([](int frame) {
              if (frame == 1) Input::setMouse(200, 140, true);
              if (frame == 2) Input::setMouse(200, 140, false);
              if (frame == 3) Application::quit();
            }),
            0);
  EXPECT_EQ(menu.clicks, 1);
}

}  // namespace
}  // namespace engine
