/*
 * Checks how a widget's anchors, pivot, position and size become a rectangle in window pixels. The
 * canvas scale is tested first, then single widgets at two window sizes, then nested widgets with
 * a scaled parent and with objects that must not count. screenRect and screenScale take the window
 * size as an argument, so no frame has to run. Layout values have y pointing up and are in
 * reference units, while the expected rectangles have y pointing down.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/core/engine.h"

namespace engine {
namespace {

void expectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

struct ScaleCase {
  const char* name;
  Vec2 screen;
  float factor;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class CanvasScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScaleTest, FitsTheReferenceSizeInside) {
  const Canvas canvas;
  EXPECT_NEAR(canvas.scaleFactor(GetParam().screen), GetParam().factor, 1e-4f);
}

// The factor is the smaller of width / 1280 and height / 720. PhoneAcross compares 844 / 1280 =
// 0.659 with 390 / 720 = 0.542 and takes the second. EmptyWindow expects each side to count as at
// least one pixel, which keeps the factor above zero.
INSTANTIATE_TEST_SUITE_P(Canvas, CanvasScaleTest,
                         ::testing::Values(ScaleCase{"Reference", {1280, 720}, 1},
                                           ScaleCase{"FullHd", {1920, 1080}, 1.5f},
                                           ScaleCase{"TwiceAsWide", {2560, 720}, 1},
                                           ScaleCase{"HalfAsWide", {640, 720}, 0.5f},
                                           ScaleCase{"PhoneAcross", {844, 390}, 390 / 720.0f},
                                           ScaleCase{"PhoneUpright", {390, 844}, 390 / 1280.0f},
                                           ScaleCase{"EmptyWindow", {0, 0}, 1 / 1280.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Size is the anchor span times the parent size plus size, so equal anchors leave size as it is
// and a stretched widget with -40 is 40 smaller than its parent. MovedUpIsHigherOnScreen: the
// centre (640, 360) moves 100 right and 50 up to (740, 310), and half of 200 by 100 off that gives
// (640, 260).
struct LayoutCase {
  const char* name;
  Vec2 screen;
  Vec2 anchorMin, anchorMax, pivot, position, size;
  Rect expected;  // window pixels, top-left origin
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class WidgetRectTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WidgetRectTest, RectFollowsAnchorsPivotAndCanvasScale) {
  const LayoutCase& c = GetParam();
  Engine e;
  SceneObject& canvas = e.scene().create("Canvas");
  canvas.addComponent<Canvas>();
  SceneObject& widget = e.scene().create("Widget", &canvas);
  auto& rt = widget.addComponent<RectTransform>();
  rt.anchorMin = c.anchorMin;
  rt.anchorMax = c.anchorMax;
  rt.pivot = c.pivot;
  rt.anchoredPosition = c.position;
  rt.sizeDelta = c.size;
  expectRect(screenRect(widget, c.screen), c.expected);
}

// The first is the reference size, scale 1; the second gives 1.5, so each Hd rectangle is its Sd
// partner times 1.5.
const Vec2 kSd{1280, 720};
const Vec2 kHd{1920, 1080};

// One case per line reads as a table.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    RectTransform, WidgetRectTest,
    ::testing::Values(
        LayoutCase{"CentredSd", kSd, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310, 200, 100}},
        LayoutCase{"CentredHd", kHd, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {810, 465, 300, 150}},
        LayoutCase{"MovedUpIsHigherOnScreen", kSd, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {200, 100}, {640, 260, 200, 100}},
        LayoutCase{"TopLeftSd", kSd, {0, 1}, {0, 1}, {0, 1}, {20, -20}, {100, 50}, {20, 20, 100, 50}},
        LayoutCase{"TopLeftHd", kHd, {0, 1}, {0, 1}, {0, 1}, {20, -20}, {100, 50}, {30, 30, 150, 75}},
        LayoutCase{"BottomRightSd", kSd, {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 40}, {1170, 670, 100, 40}},
        LayoutCase{"BottomRightHd", kHd, {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 40}, {1755, 1005, 150, 60}},
        LayoutCase{"StretchInsetSd", kSd, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20, 1240, 680}},
        LayoutCase{"StretchInsetHd", kHd, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {30, 30, 1860, 1020}},
        LayoutCase{"TopBarHd", kHd, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 0, 1920, 120}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(WidgetRectTest, ChildSitsInItsParentAndScalesWithItAboutThePivot) {
  Engine e;
  SceneObject& canvas = e.scene().create("Canvas");
  canvas.addComponent<Canvas>();
  SceneObject& panel = e.scene().create("Panel", &canvas);
  panel.addComponent<RectTransform>().sizeDelta = {400, 200};
  SceneObject& close = e.scene().create("Close", &panel);
  auto& rt = close.addComponent<RectTransform>();
  rt.place({1, 1}, {0, 0}, {50, 50});
  rt.pivot = {1, 1};
  const Vec2 screen{1280, 720};

  expectRect(screenRect(panel, screen), {440, 260, 400, 200});
  // The panel's top-right corner is at (840, 260). The widget's own top-right pivot sits on it, so
  // its left edge is 840 - 50 = 790.
  expectRect(screenRect(close, screen), {790, 260, 50, 50});

  panel.transform.setLocalScale({2, 2, 1});
  expectRect(screenRect(panel, screen), {240, 160, 800, 400});
  // Doubling about the panel's centre (640, 360) moves its top-right corner to (1040, 160). The
  // child is anchored there and doubles to 100, giving x = 940.
  expectRect(screenRect(close, screen), {940, 160, 100, 100});
  // Scales multiply down the chain: 1.5 from the canvas times 2 from the panel is 3.
  const Vec2 scale = screenScale(close, {1920, 1080});
  EXPECT_NEAR(scale.x, 3, 1e-4f);
  EXPECT_NEAR(scale.y, 3, 1e-4f);
}

TEST(WidgetRectTest, ObjectsAboveTheCanvasAndWithoutRectsPlayNoPart) {
  Engine e;
  SceneObject& root = e.scene().create("UiRoot");
  root.addComponent<RectTransform>().sizeDelta = {10, 10};  // above the canvas: ignored
  SceneObject& canvas = e.scene().create("Canvas", &root);
  canvas.addComponent<Canvas>();
  SceneObject& group = e.scene().create("Group", &canvas);  // no rect: takes the whole canvas
  SceneObject& button = e.scene().create("Button", &group);
  button.addComponent<RectTransform>().place({0, 0}, {0, 0}, {100, 100});
  // The default pivot is the centre, placed on the canvas's bottom-left corner (0, 1080). The size
  // is 100 * 1.5 = 150, so half of the button lies left of the window; the rectangle is not
  // clipped.
  expectRect(screenRect(button, {1920, 1080}), {-75, 1005, 150, 150});
}

}  // namespace
}  // namespace engine
