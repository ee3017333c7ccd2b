#include "engine/window/ui_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "engine/render/texture_library.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/window/engine_systems.h"
#include "engine/window/gl_texture_cache.h"
#include "engine/window/imgui_layer.h"
#include "engine/window/tests/window_test_support.h"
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

// Circle and ring outlines: 8 segments to the turn keep the points easy to name.
// The rect is 200 x 100 at (0, 0): the circle is the 100-pixel one in the middle.
constexpr float kR = 50, kD = 35.355339f;  // radius, and its projection at 45 degrees

TEST(CircleFillTest, OutlineRunsClockwiseFromTheTopOnTheInscribedCircle) {
  expectNear(circleFillOutline({0, 0, 200, 100}, 0.25f, 8),
             {{100, 50}, {100, 0}, {100 + kD, 50 - kD}, {150, 50}});
  // Between two segment points the fill ends exactly where it says.
  const std::vector<Vec2> third = circleFillOutline({0, 0, 100, 100}, 1.0f / 3, 8);
  ASSERT_EQ(third.size(), 5u);  // centre, 0, 45, 90 and 120 degrees
  expectNear({third.back()}, {{50 + kR * std::sin(2.0943951f), 50 - kR * std::cos(2.0943951f)}});
  // A full turn closes on its first rim point.
  const std::vector<Vec2> full = circleFillOutline({0, 0, 100, 100}, 1, 8);
  ASSERT_EQ(full.size(), 10u);
  expectNear({full.back()}, {full[1]});
  for (const Vec2& p : std::vector<Vec2>(full.begin() + 1, full.end()))
    EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), kR, 1e-3);
}

struct EmptyFillCase {
  const char* name;
  Rect rect;
  float fill;
};
void PrintTo(const EmptyFillCase& c, std::ostream* os) { *os << c.name; }

class EmptyRoundFillTest : public ::testing::TestWithParam<EmptyFillCase> {};

TEST_P(EmptyRoundFillTest, NothingShowsForNoFillOrNoRect) {
  EXPECT_TRUE(circleFillOutline(GetParam().rect, GetParam().fill).empty());
  const RingOutline ring = ringFillOutline(GetParam().rect, GetParam().fill, 0.3f);
  EXPECT_TRUE(ring.outer.empty());
  EXPECT_TRUE(ring.inner.empty());
}

INSTANTIATE_TEST_SUITE_P(Fills, EmptyRoundFillTest,
                         ::testing::Values(EmptyFillCase{"ZeroFill", {0, 0, 100, 100}, 0},
                                           EmptyFillCase{"NegativeFill", {0, 0, 100, 100}, -0.5f},
                                           EmptyFillCase{"NotANumber", {0, 0, 100, 100}, NAN},
                                           EmptyFillCase{"ZeroWidth", {0, 0, 0, 100}, 1},
                                           EmptyFillCase{"NegativeHeight", {0, 0, 100, -5}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RingCase {
  const char* name;
  float thickness;
  float innerRadius;  // of a ring in a 100 x 100 rect
};
void PrintTo(const RingCase& c, std::ostream* os) { *os << c.name; }

class RingFillTest : public ::testing::TestWithParam<RingCase> {};

// A half ring: both edges from twelve o'clock to six, point facing point, the
// inner one at the band's width inside the outer.
TEST_P(RingFillTest, EdgesFaceEachOtherAtTheBandsWidth) {
  const RingOutline ring = ringFillOutline({10, 10, 100, 100}, 0.5f, GetParam().thickness, 8);
  ASSERT_EQ(ring.outer.size(), 5u);
  ASSERT_EQ(ring.inner.size(), 5u);
  expectNear({ring.outer.front(), ring.outer[2], ring.outer.back()}, {{60, 10}, {110, 60}, {60, 110}});
  const float r = GetParam().innerRadius;
  expectNear({ring.inner.front(), ring.inner[2], ring.inner.back()},
             {{60, 60 - r}, {60 + r, 60}, {60, 60 + r}});
  for (size_t i = 0; i < ring.outer.size(); ++i) {
    EXPECT_NEAR(std::hypot(ring.outer[i].x - 60, ring.outer[i].y - 60), 50, 1e-3) << i;
    EXPECT_NEAR(std::hypot(ring.inner[i].x - 60, ring.inner[i].y - 60), r, 1e-3) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Rings, RingFillTest,
                         ::testing::Values(RingCase{"Thin", 0.2f, 40}, RingCase{"Half", 0.5f, 25},
                                           RingCase{"Solid", 1, 0}, RingCase{"OverOneIsSolid", 3, 0},
                                           RingCase{"NegativeIsNoBand", -1, 50}),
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

using test::keepGlDriverLoaded;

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

using CaptureOnSecondFrame = test::CaptureOnFrame;

class UiPainterWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!displayAvailable()) GTEST_SKIP() << "no display to open a window on";
    installSystems(e, {.window = true});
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

// Textured and round images in a 640 x 360 window (half the reference size).
class UiImageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!displayAvailable()) GTEST_SKIP() << "no display to open a window on";
    canvas = &e.scene().create("Canvas");
    canvas->addComponent<Canvas>();
    place(e, *canvas, "Backdrop", 0, 0, 1280, 720).addComponent<Image>().color = {0.1f, 0.1f, 0.15f};
  }
  // Runs until frame `captureAt`, saving it; `beforeFrame` sees each frame's number first.
  std::optional<RgbImage> shoot(const std::string& name, int captureAt,
                                std::function<void(int)> beforeFrame = {}) {
    installSystems(e, {.window = true});
    auto& capture = e.addSystem<test::CaptureOnFrame>(e, folder.file(name), captureAt);
    int frame = 0;
    const int rc =
        runWindowed(e, {.width = kWidth, .height = kHeight, .vsync = false, .title = "images"}, [&](double) {
          keepGlDriverLoaded();
          if (beforeFrame) beforeFrame(++frame);
        });
    if (rc != 0 || !capture.saved) return std::nullopt;
    test::keepShot(folder.file(name), name);
    return readPng(folder.file(name));
  }
  Image& image(const char* name, float x, float y, float w, float h) {
    return place(e, *canvas, name, x, y, w, h).addComponent<Image>();
  }

  test::ScratchFolder folder;
  Engine e{{.headless = false, .screenWidth = kWidth, .screenHeight = kHeight}};
  SceneObject* canvas = nullptr;
};

// 2 x 2 texels: red, green on top; blue, white below (row 0 is the bottom row).
Texture quad(uint8_t topLeftRed) {
  Texture t(2, 2);
  const uint8_t texels[4][4] = {
      {0, 0, 255, 255}, {255, 255, 255, 255}, {topLeftRed, 0, 0, 255}, {0, 255, 0, 255}};
  for (int i = 0; i < 4; ++i) std::copy_n(texels[i], 4, t.at(i % 2, i / 2));
  return t;
}

TEST_F(UiImageWindowTest, ATexturedImageShowsItsTexelsTintedAndUploadsAgainOnlyWhenTheyChange) {
  TextureLibrary::of(e).put("quad", quad(255));
  image("Plain", 80, 80, 320, 320).sprite = "quad";    // window (40, 40) to (200, 200)
  Image& tinted = image("Tinted", 480, 80, 320, 320);  // window (240, 40) to (400, 200)
  tinted.sprite = "quad";
  tinted.color = {0.5f, 0.5f, 0.5f};
  int uploadsBefore = -1;
  const auto shot = shoot("ui_textured.png", 4, [&](int frame) {
    if (frame == 3) {
      uploadsBefore = e.system<GlTextureCache>()->uploads();
      TextureLibrary::of(e).put("quad", quad(128));  // the top-left texel darkens
    }
  });
  ASSERT_TRUE(shot.has_value());
  EXPECT_EQ(uploadsBefore, 1);  // two images, one texture, uploaded once over two frames
  EXPECT_EQ(e.system<GlTextureCache>()->size(), 0u);  // freed when the window closed
  // Each quadrant's centre samples one texel exactly.
  EXPECT_TRUE(test::near(shot->at(80, 80), 128, 0, 0)) << test::rgb(shot->at(80, 80));
  EXPECT_TRUE(test::near(shot->at(160, 80), 0, 255, 0)) << test::rgb(shot->at(160, 80));
  EXPECT_TRUE(test::near(shot->at(80, 160), 0, 0, 255)) << test::rgb(shot->at(80, 160));
  EXPECT_TRUE(test::near(shot->at(160, 160), 255, 255, 255)) << test::rgb(shot->at(160, 160));
  EXPECT_TRUE(test::near(shot->at(360, 80), 0, 128, 0)) << test::rgb(shot->at(360, 80));
  EXPECT_TRUE(test::near(shot->at(280, 160), 0, 0, 128)) << test::rgb(shot->at(280, 160));
}

TEST_F(UiImageWindowTest, ARingLeavesItsCentreUndrawnAndACircleItsCorners) {
  const Color gold{0.95f, 0.75f, 0.2f};
  Image& ring = image("Ring", 80, 80, 320, 320);  // window (40, 40) to (200, 200), radius 80
  ring.color = gold;
  ring.shape = Image::Shape::Ring;
  ring.ringThickness = 0.3f;  // band from 56 to 80 pixels out
  ring.fillMethod = Image::FillMethod::Radial360;
  ring.setFillAmount(0.5f);
  Image& circle = image("Circle", 480, 80, 320, 320);  // window (240, 40) to (400, 200)
  circle.color = gold;
  circle.shape = Image::Shape::Circle;
  const auto shot = shoot("ui_ring.png", 2);
  ASSERT_TRUE(shot.has_value());
  const auto isGold = [](const uint8_t* p) { return test::near(p, 242, 191, 51); };
  const auto isBackdrop = [](const uint8_t* p) { return test::near(p, 26, 26, 38); };
  // The ring: right half of the band drawn, its centre and its left half not.
  EXPECT_TRUE(isBackdrop(shot->at(120, 120))) << test::rgb(shot->at(120, 120));
  EXPECT_TRUE(isGold(shot->at(188, 120))) << test::rgb(shot->at(188, 120));  // 68 pixels right of the centre
  EXPECT_TRUE(isGold(shot->at(124, 52))) << test::rgb(shot->at(124, 52));    // just past twelve o'clock
  EXPECT_TRUE(isBackdrop(shot->at(52, 120))) << test::rgb(shot->at(52, 120));    // nine o'clock: not reached
  EXPECT_TRUE(isBackdrop(shot->at(165, 120))) << test::rgb(shot->at(165, 120));  // inside the band
  EXPECT_TRUE(isBackdrop(shot->at(44, 44))) << test::rgb(shot->at(44, 44));      // the rect's corner
  // The circle: its centre drawn, its rect's corners not.
  EXPECT_TRUE(isGold(shot->at(320, 120))) << test::rgb(shot->at(320, 120));
  EXPECT_TRUE(isBackdrop(shot->at(246, 46))) << test::rgb(shot->at(246, 46));
  EXPECT_TRUE(isBackdrop(shot->at(394, 194))) << test::rgb(shot->at(394, 194));
  EXPECT_GT(test::countNear(*shot, 240, 40, 400, 200, 242, 191, 51), 19000);  // about pi x 80^2 = 20106
}

// Each icon in a 160-pixel square of its own on the dark backdrop, white
// (the coin gold): three in a row from the window's (40, 40), 200 apart, the
// wheel below the first at (40, 200).
TEST_F(UiImageWindowTest, IconsAreDrawnAsTheirShapesNotAsRects) {
  const Color gold{0.98f, 0.75f, 0.16f};
  const Image::Icon kinds[] = {Image::Icon::Pause, Image::Icon::Camera, Image::Icon::Coin,
                               Image::Icon::SteeringWheel};
  for (int i = 0; i < 4; ++i) {
    Image& icon = image("Icon", 80 + 400.0f * static_cast<float>(i % 3),
                        80 + 320.0f * static_cast<float>(i / 3), 320, 320);
    icon.icon = kinds[i];
    icon.color = kinds[i] == Image::Icon::Coin ? gold : Color::white();
  }
  const auto shot = shoot("ui_icons.png", 2);
  ASSERT_TRUE(shot.has_value());
  const auto white = [](const uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; };
  const auto backdrop = [](const uint8_t* p) { return test::near(p, 26, 26, 38); };
  // Pause: two bars with the backdrop between them and round them.
  EXPECT_TRUE(white(shot->at(92, 120))) << test::rgb(shot->at(92, 120));    // the left bar
  EXPECT_TRUE(white(shot->at(148, 120))) << test::rgb(shot->at(148, 120));  // the right bar
  EXPECT_TRUE(backdrop(shot->at(120, 120))) << test::rgb(shot->at(120, 120));
  EXPECT_TRUE(backdrop(shot->at(120, 60))) << test::rgb(shot->at(120, 60));
  // Camera: a white body with a dark lens in its middle, nothing in the rect's corners.
  EXPECT_TRUE(white(shot->at(260, 140))) << test::rgb(shot->at(260, 140));
  const uint8_t* lens = shot->at(320, 126);
  EXPECT_LT(lens[0], 120) << test::rgb(lens);
  EXPECT_TRUE(backdrop(shot->at(246, 46))) << test::rgb(shot->at(246, 46));
  // Coin: gold, lit from the top left, a darker rim than the face next to it, and round.
  const uint8_t* rimTopLeft = shot->at(520 - 56, 120 - 56);
  const uint8_t* rimBottomRight = shot->at(520 + 54, 120 + 54);
  EXPECT_GT(rimTopLeft[0], rimBottomRight[0] + 30)
      << test::rgb(rimTopLeft) << " against " << test::rgb(rimBottomRight);
  EXPECT_GT(shot->at(520, 120)[0], 150) << test::rgb(shot->at(520, 120));
  EXPECT_GT(shot->at(520, 120)[0], shot->at(520, 120)[2] + 80)
      << "gold, not grey " << test::rgb(shot->at(520, 120));
  EXPECT_TRUE(backdrop(shot->at(444, 44))) << "the rect's corner " << test::rgb(shot->at(444, 44));
  // Steering wheel (window (40, 200) to (200, 360)): rim, hub and spoke drawn, the gap between them not.
  EXPECT_TRUE(white(shot->at(120 - 67, 280))) << "the rim " << test::rgb(shot->at(120 - 67, 280));
  EXPECT_TRUE(white(shot->at(120 + 18, 283))) << "the hub's edge " << test::rgb(shot->at(120 + 18, 283));
  EXPECT_TRUE(backdrop(shot->at(120 - 28, 280 - 28))) << test::rgb(shot->at(120 - 28, 280 - 28));
  EXPECT_TRUE(white(shot->at(120, 280 + 45))) << "the lower spoke " << test::rgb(shot->at(120, 280 + 45));
}

// A steering wheel's picture turns with its object: the lower spoke swings round.
TEST_F(UiImageWindowTest, AnIconTurnsWithItsObject) {
  Image& wheel = image("Wheel", 80, 80, 320, 320);  // window (40, 40) to (200, 200)
  wheel.icon = Image::Icon::SteeringWheel;
  wheel.object().transform.setLocalEulerAngles({0, 0, -90});  // a quarter turn clockwise on the screen
  const auto shot = shoot("ui_wheel_turned.png", 2);
  ASSERT_TRUE(shot.has_value());
  const auto white = [](const uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; };
  EXPECT_FALSE(white(shot->at(120, 170))) << "no spoke straight down " << test::rgb(shot->at(120, 170));
  EXPECT_TRUE(white(shot->at(70, 120))) << "it points left now " << test::rgb(shot->at(70, 120));
}

// While held, a button and the widgets on it shrink about its centre and its colour darkens.
TEST_F(UiImageWindowTest, AHeldButtonShrinksAndDarkens) {
  Image& face = image("Button", 80, 80, 400, 400);  // window (40, 40) to (240, 240)
  face.color = {0.2f, 0.6f, 1};
  auto& button = face.object().addComponent<Button>();
  SceneObject& mark = e.scene().create("Mark", &face.object());
  mark.addComponent<RectTransform>().stretch();
  mark.addComponent<Image>().color = Color::white();
  mark.getComponent<RectTransform>()->place({1, 0.5f}, {-20, 0}, {40, 40});  // at the right edge, inside
  const auto shot = shoot("ui_pressed.png", 2, [&](int frame) { button.pressed = frame >= 1; });
  ASSERT_TRUE(shot.has_value());
  // The face's edge, 8 pixels in from its rect, is now outside it (8% of 200 is 16 pixels off the width).
  EXPECT_TRUE(test::near(shot->at(44, 140), 26, 26, 38)) << test::rgb(shot->at(44, 140));
  const uint8_t* middle = shot->at(140, 140);
  EXPECT_TRUE(test::near(middle, 40, 119, 199)) << "pressed: 0.78 of its colour " << test::rgb(middle);
  // The mark, once 0..20 pixels in from the right edge, moved in with it.
  EXPECT_FALSE(test::near(shot->at(237, 140), 255, 255, 255)) << test::rgb(shot->at(237, 140));
  EXPECT_TRUE(test::near(shot->at(225, 140), 255, 255, 255)) << test::rgb(shot->at(225, 140));
}

TEST(PressedRectTest, ShrinksAboutTheGivenCentre) {
  const Rect r = pressedRect({100, 50, 200, 100}, {200, 100});
  EXPECT_FLOAT_EQ(r.x, 108);
  EXPECT_FLOAT_EQ(r.y, 54);
  EXPECT_FLOAT_EQ(r.width, 184);
  EXPECT_FLOAT_EQ(r.height, 92);
  const Rect child = pressedRect({280, 90, 20, 20}, {200, 100});  // a mark at the parent's right edge
  EXPECT_FLOAT_EQ(child.xMax(), 200 + 100 * kPressedScale);
}

}  // namespace
}  // namespace engine
