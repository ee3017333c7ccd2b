/*
 * Checks which button a point in the window belongs to, and how presses and releases turn into
 * clicks. Tests of buttonAt, touchRect and findButton ask directly, with no frame run. The gesture
 * tests add a UiInput system, set mouse or touch state, and then run a frame, because input is
 * acted on only when a frame runs. Every button made by makeButton appends its object's name to
 * clicked, which shows both which buttons fired and in what order. Further tests cover blockers
 * drawn over the buttons and buttons destroyed while held.
 */
#include "engine/ui/ui_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// A canvas at the reference size, so window pixels equal reference pixels.
class PointerTest : public ::testing::Test {
 protected:
  // e has to be declared before canvas, since this initialiser creates the canvas object in e's
  // scene.
  PointerTest() : canvas(makeCanvas(e, "Canvas", 0)) {}

  static SceneObject& makeCanvas(Engine& engine, std::string name, int sortOrder) {
    SceneObject& o = engine.scene().create(std::move(name));
    o.addComponent<Canvas>().sortOrder = sortOrder;
    return o;
  }
  // A button with an image whose top-left corner is at (x, y) in window pixels.
  Button& makeButton(SceneObject& parent, std::string name, float x, float y, float w, float h) {
    SceneObject& o = e.scene().create(std::move(name), &parent);
    auto& rt = o.addComponent<RectTransform>();
    // Anchored to the canvas's top-left corner, where y points up, so a distance down the window
    // is negated. The top-left pivot set next makes (x, y) the button's corner instead of its
    // centre.
    rt.place({0, 1}, {x, -y}, {w, h});
    rt.pivot = {0, 1};
    o.addComponent<Image>();
    Button& b = o.addComponent<Button>();
    // Captures the fixture and the scene object by reference, so it may run only while both exist.
    b.addListener([this, &o] { clicked.push_back(o.name); });
    return b;
  }

  Engine e;
  SceneObject& canvas;
  std::vector<std::string> clicked;
};

TEST_F(PointerTest, TheLaterSiblingDrawsOnTopAndWins) {
  Button& under = makeButton(canvas, "Under", 100, 100, 200, 100);
  Button& over = makeButton(canvas, "Over", 250, 100, 200, 100);
  // Under spans x from 100 to 300 and Over from 250 to 450, so 260 lies in both and the later one
  // gets it.
  EXPECT_EQ(buttonAt(e, {260, 150}), &over);
  EXPECT_EQ(buttonAt(e, {120, 150}), &under);
  EXPECT_EQ(buttonAt(e, {460, 150}), nullptr);
  EXPECT_EQ(buttonAt(e, {100, 100}), &under);   // top-left edge is inside
  EXPECT_EQ(buttonAt(e, {450, 150}), nullptr);  // right edge is not
}

TEST_F(PointerTest, AHigherSortOrderWinsOverSceneOrder) {
  SceneObject& popup = makeCanvas(e, "Popup", 5);
  // Hud is created after Popup but has the lower sort order. By scene order alone Hud would be on
  // top, so the result can only come from sortOrder.
  SceneObject& hud = makeCanvas(e, "Hud", 1);
  Button& top = makeButton(popup, "Top", 0, 0, 100, 100);
  makeButton(hud, "HudButton", 0, 0, 100, 100);
  makeButton(canvas, "Back", 0, 0, 100, 100);
  EXPECT_EQ(buttonAt(e, {50, 50}), &top);
  popup.setActive(false);
  EXPECT_EQ(buttonAt(e, {50, 50})->object().name, "HudButton");
}

TEST_F(PointerTest, AChildWidgetPassesThePointerToItsButton) {
  Button& play = makeButton(canvas, "Play", 100, 100, 200, 100);
  SceneObject& label = e.scene().create("Label", &play.object());
  label.addComponent<RectTransform>().stretch();
  label.addComponent<Text>().raycastTarget = true;
  SceneObject& icon = e.scene().create("Icon", &play.object());
  icon.addComponent<RectTransform>().place({1, 0.5f}, {20, 0}, {40, 40});  // sticks out to the right
  icon.addComponent<Image>();
  EXPECT_EQ(buttonAt(e, {150, 150}), &play);
  // The icon's centre is 20 to the right of the button's edge at 300, so it covers 300 to 340. The
  // point 315 is outside the button's own rect and reaches it only through the child.
  EXPECT_EQ(buttonAt(e, {315, 150}), &play);
}

// A small button answers a fingertip beside it, within its touch rect; a
// neighbour's own rect and a panel over it still come first.
TEST_F(PointerTest, ASmallButtonTakesAFingertipWithinItsTouchRect) {
  Button& small = makeButton(canvas, "Small", 100, 100, 20, 20);  // centre (110, 110)
  Button& wide = makeButton(canvas, "Wide", 100, 124, 200, 40);
  Button& corner = makeButton(canvas, "Corner", 0, 0, 10, 10);
  struct Case {
    Vec2 point;
    float minSize;
    const Button* want;
  };
  // With a minimum of 44, Small's touch rect runs from 88 to 132 on both axes: 131 is in, 133 is
  // out, and a minimum of 0 leaves the 20 by 20 rect. The point (110, 126) is within that touch
  // rect too, but lies inside Wide itself, which wins.
  for (const Case& c : {Case{{92, 92}, 0, nullptr}, Case{{92, 92}, 44, &small}, Case{{131, 110}, 44, &small},
                        Case{{133, 110}, 44, nullptr}, Case{{110, 126}, 44, &wide},
                        Case{{40, 40}, 44, &corner},  // moved inside the screen: (0, 0) to (44, 44)
                        Case{{45, 40}, 44, nullptr}}) {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << " at " << c.minSize);
    EXPECT_EQ(buttonAt(e, c.point, c.minSize), c.want);
  }
  const Rect r = touchRect(corner.object(), {1280, 720}, 44);
  EXPECT_EQ(r, (Rect{0, 0, 44, 44}));
  SceneObject& panel = e.scene().create("Panel", &canvas);
  panel.addComponent<RectTransform>().place({0, 1}, {60, -60}, {40, 40});
  panel.getComponent<RectTransform>()->pivot = {0, 1};
  panel.addComponent<Image>();
  // The panel covers (60, 60) to (100, 100), so it hides this corner of the touch rect without
  // overlapping Small's own rect.
  EXPECT_EQ(buttonAt(e, {92, 92}, 44), nullptr) << "a panel drawn over the touch rect takes the point";
}

enum class Cover { None, Panel, PanelNotATarget, PanelSwitchedOff, PanelImageDisabled, InertButton, Label };

struct CoverCase {
  const char* name;
  Cover cover;
  bool reachesButton;
};

void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class CoveredButtonTest : public PointerTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(CoveredButtonTest, OnlyAWidgetThatTakesThePointerBlocksIt) {
  Button& home = makeButton(canvas, "Home", 100, 100, 200, 100);
  // Created after Home under the same canvas, so it draws on top, and it is stretched to cover the
  // whole canvas.
  SceneObject& cover = e.scene().create("Cover", &canvas);
  cover.addComponent<RectTransform>().stretch();
  switch (GetParam().cover) {
    case Cover::None:
      break;
    case Cover::Panel:
      cover.addComponent<Image>();
      break;
    case Cover::PanelNotATarget:
      cover.addComponent<Image>().raycastTarget = false;
      break;
    case Cover::PanelSwitchedOff:
      cover.addComponent<Image>();
      cover.setActive(false);
      break;
    case Cover::PanelImageDisabled:
      cover.addComponent<Image>().setEnabled(false);
      break;
    case Cover::InertButton:
      cover.addComponent<Image>();
      // A button that is not interactable is not returned, but its image still takes the pointer,
      // so the press does not fall through to Home.
      cover.addComponent<Button>().interactable = false;
      break;
    case Cover::Label:
      // Left at its default, a text is no raycast target, unlike an image.
      cover.addComponent<Text>().text = "Paused";
      break;
  }
  EXPECT_EQ(buttonAt(e, {150, 150}), GetParam().reachesButton ? &home : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Pointer, CoveredButtonTest,
                         ::testing::Values(CoverCase{"Nothing", Cover::None, true},
                                           CoverCase{"Panel", Cover::Panel, false},
                                           CoverCase{"PanelNotATarget", Cover::PanelNotATarget, true},
                                           CoverCase{"PanelSwitchedOff", Cover::PanelSwitchedOff, true},
                                           CoverCase{"PanelImageDisabled", Cover::PanelImageDisabled, true},
                                           CoverCase{"InertButton", Cover::InertButton, false},
                                           CoverCase{"Label", Cover::Label, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct GestureCase {
  const char* name;
  Vec2 press, release;
  bool clicks;
};

void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

class ClickGestureTest : public PointerTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(ClickGestureTest, ReleaseOverThePressedButtonClicksItEvenWhilePaused) {
  const GestureCase& c = GetParam();
  auto& input = e.addSystem<UiInput>(e);
  Button& resume = makeButton(canvas, "Resume", 100, 100, 200, 100);
  // The target of DraggedToAnother. Neither the button pressed nor the one under the release may
  // click.
  makeButton(canvas, "Home", 400, 100, 200, 100);
  // Clicks have to work with scaled time at a standstill, as a pause menu needs.
  Time::setTimeScale(0);

  Input::setMouse(c.press.x, c.press.y, true);
  e.frame(1.0 / 60);
  // False for DraggedOn, whose press lands on empty canvas. The flag on the button has to agree
  // with the system in both cases.
  const bool pressedResume = input.pressedButton() == &resume;
  EXPECT_EQ(resume.pressed, pressedResume);
  Input::setMouse(c.release.x, c.release.y, false);
  e.frame(1.0 / 60);

  EXPECT_FALSE(resume.pressed);
  EXPECT_EQ(input.pressedButton(), nullptr);
  EXPECT_EQ(clicked, c.clicks ? std::vector<std::string>{"Resume"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Pointer, ClickGestureTest,
                         ::testing::Values(GestureCase{"PressAndReleaseOver", {150, 150}, {160, 140}, true},
                                           GestureCase{"DraggedOff", {150, 150}, {700, 600}, false},
                                           GestureCase{"DraggedToAnother", {150, 150}, {450, 150}, false},
                                           GestureCase{"DraggedOn", {700, 600}, {150, 150}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerTest, AQuickTapWithinOneFrameClicks) {
  e.addSystem<UiInput>(e);
  makeButton(canvas, "Next", 100, 100, 200, 100);
  Input::setMouse(150, 150, true);
  // The mouse is already up when the frame runs, so the press must have been kept as an event;
  // looking at the current button state alone would miss the tap.
  Input::setMouse(150, 150, false);
  e.frame(1.0 / 60);
  EXPECT_EQ(clicked, std::vector<std::string>{"Next"});
}

// Fingers, fed as the window feeds them: down, moved, up; the frame's end
// clears what came down and drops what lifted.
class FingerTest : public PointerTest {
 protected:
  // The base class has already built the engine and canvas, so the system can be added here for
  // every finger test.
  FingerTest() : input(e.addSystem<UiInput>(e)) {}
  void down(std::int64_t id, float x, float y) { e.input().touches.push_back({id, x, y, true, false}); }
  // The reference points into the touches vector. A later down or frame may move or remove the
  // element, so look the finger up again after either.
  Touch& finger(std::int64_t id) {
    for (Touch& t : e.input().touches)
      if (t.id == id) return t;
    ADD_FAILURE() << "no finger " << id;
    return e.input().touches.front();
  }
  void frame() { e.frame(1.0 / 60); }

  UiInput& input;
};

TEST_F(FingerTest, TwoFingersHoldTwoButtonsAtOnce) {
  Button& gas = makeButton(canvas, "Gas", 1000, 500, 200, 200);
  Button& left = makeButton(canvas, "Left", 50, 500, 200, 200);
  down(1, 1100, 600);
  frame();
  down(2, 150, 600);
  frame();
  EXPECT_TRUE(gas.pressed);
  EXPECT_TRUE(left.pressed);

  finger(2).x = 200;  // the steering finger slides within its button
  frame();
  // Each button keeps the position of the pointer that holds it: moving finger 2 must not change
  // what Gas reports.
  EXPECT_EQ(left.pointer.x, 200);
  EXPECT_EQ(gas.pointer.x, 1100);

  // Only marks the finger as lifted; the release and the click happen in the next frame.
  finger(1).ended = true;
  frame();
  EXPECT_FALSE(gas.pressed);
  EXPECT_TRUE(left.pressed);
  EXPECT_EQ(clicked, std::vector<std::string>{"Gas"});
  finger(2).ended = true;
  frame();
  EXPECT_FALSE(left.pressed);
  EXPECT_EQ(clicked, (std::vector<std::string>{"Gas", "Left"}));
}

TEST_F(FingerTest, AButtonStaysPressedUntilItsLastPointerLetsGo) {
  Button& brake = makeButton(canvas, "Brake", 100, 100, 200, 200);
  Input::setMouse(150, 150, true);
  down(1, 200, 200);
  frame();
  Input::setMouse(150, 150, false);
  frame();
  EXPECT_TRUE(brake.pressed);  // the finger still holds it
  finger(1).ended = true;
  frame();
  EXPECT_FALSE(brake.pressed);
  // Mouse and finger each pressed and released over the button, so each gives its own click,
  // although the button stayed pressed in between.
  EXPECT_EQ(clicked, (std::vector<std::string>{"Brake", "Brake"}));
}

struct FingerCase {
  const char* name;
  Vec2 downAt, upAt;
  bool sameFrame;
  bool clicks;
};
void PrintTo(const FingerCase& c, std::ostream* os) { *os << c.name; }

class FingerGestureTest : public FingerTest, public ::testing::WithParamInterface<FingerCase> {};

TEST_P(FingerGestureTest, LiftingOverTheButtonItCameDownOnClicksIt) {
  const FingerCase& c = GetParam();
  makeButton(canvas, "Next", 100, 100, 200, 100);
  makeButton(canvas, "Back", 400, 100, 200, 100);
  down(1, c.downAt.x, c.downAt.y);
  // Without this frame the same touch is both new and ended when the system first sees it, and it
  // must still count as a full tap.
  if (!c.sameFrame) frame();
  finger(1).x = c.upAt.x;
  finger(1).y = c.upAt.y;
  finger(1).ended = true;
  frame();
  EXPECT_EQ(clicked, c.clicks ? std::vector<std::string>{"Next"} : std::vector<std::string>{});
  EXPECT_TRUE(e.input().touches.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fingers, FingerGestureTest,
    ::testing::Values(FingerCase{"TapWithinOneFrame", {150, 150}, {150, 150}, true, true},
                      FingerCase{"Lifted", {150, 150}, {160, 140}, false, true},
                      FingerCase{"SlidOff", {150, 150}, {700, 600}, false, false},
                      FingerCase{"SlidToAnother", {150, 150}, {450, 150}, false, false},
                      FingerCase{"SlidOn", {700, 600}, {150, 150}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FingerTest, AButtonDestroyedUnderAFingerIsForgotten) {
  Button& once = makeButton(canvas, "Once", 100, 100, 200, 100);
  down(1, 150, 150);
  frame();
  // The reference once must not be used after the next frame. The finger is still down then, so
  // the system has to drop its own hold on the button.
  e.scene().destroy(once.object());
  frame();
  finger(1).ended = true;
  frame();  // nothing is clicked, nothing is touched after it is gone
  EXPECT_TRUE(clicked.empty());
}

struct BlockerCase {
  const char* name;
  bool blockPress, blockRelease;
  bool clicks;
};

void PrintTo(const BlockerCase& c, std::ostream* os) { *os << c.name; }

class PointerBlockerTest : public PointerTest, public ::testing::WithParamInterface<BlockerCase> {};

// Something drawn over the button takes the press, the release, or neither.
TEST_P(PointerBlockerTest, ABlockedPressOrReleaseClicksNothing) {
  const BlockerCase& c = GetParam();
  auto& input = e.addSystem<UiInput>(e);
  makeButton(canvas, "Play", 100, 100, 200, 100);
  // Captured by reference, so changing it between the two frames changes the blocker's answer for
  // the release.
  bool covered = c.blockPress;
  std::vector<Vec2> asked;
  input.addBlocker([&](Vec2 p) {
    asked.push_back(p);
    return covered;
  });
  Input::setMouse(150, 150, true);
  e.frame(1.0 / 60);
  EXPECT_EQ(input.pressedButton() != nullptr, !c.blockPress);
  covered = c.blockRelease;
  Input::setMouse(160, 140, false);
  e.frame(1.0 / 60);
  EXPECT_EQ(clicked, c.clicks ? std::vector<std::string>{"Play"} : std::vector<std::string>{});
  ASSERT_FALSE(asked.empty());
  // The blocker is asked about the press first, and with the point exactly as the mouse gave it.
  EXPECT_EQ(asked.front(), (Vec2{150, 150}));
}

// CoveredAfterThePress is the subtle case: the button is pressed as usual, and the blocked release
// lets it go without a click.
INSTANTIATE_TEST_SUITE_P(Pointer, PointerBlockerTest,
                         ::testing::Values(BlockerCase{"NothingOnTop", false, false, true},
                                           BlockerCase{"PressCovered", true, false, false},
                                           BlockerCase{"CoveredAfterThePress", false, true, false},
                                           BlockerCase{"Both", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerTest, ARemovedBlockerNoLongerTakesThePointer) {
  auto& input = e.addSystem<UiInput>(e);
  makeButton(canvas, "Play", 100, 100, 200, 100);
  const int handle = input.addBlocker([](Vec2) { return true; });
  input.addBlocker([](Vec2 p) { return p.x >= 600; });  // covers only the right of the window
  // At x = 150 only the first blocker answers true; the second starts at 600. Removing by handle
  // must therefore free this point and leave the one at 700 blocked.
  EXPECT_TRUE(input.blocked({150, 150}));
  input.removeBlocker(handle);
  EXPECT_FALSE(input.blocked({150, 150}));
  EXPECT_TRUE(input.blocked({700, 150}));
  Input::setMouse(150, 150, true);
  Input::setMouse(150, 150, false);
  e.frame(1.0 / 60);
  EXPECT_EQ(clicked, std::vector<std::string>{"Play"});
}

TEST_F(PointerTest, AButtonDestroyedWhileHeldIsForgotten) {
  auto& input = e.addSystem<UiInput>(e);
  Button& b = makeButton(canvas, "Restart", 100, 100, 200, 100);
  Input::setMouse(150, 150, true);
  e.frame(1.0 / 60);
  ASSERT_EQ(input.pressedButton(), &b);
  e.scene().destroy(b.object());
  e.frame(1.0 / 60);  // removed at the end of this frame
  Input::setMouse(150, 150, false);
  e.frame(1.0 / 60);
  // The release found no button to act on: the system has let go of the destroyed one rather than
  // keep a dangling pointer.
  EXPECT_EQ(input.pressedButton(), nullptr);
  EXPECT_TRUE(clicked.empty());
}

TEST_F(PointerTest, FindButtonTakesActiveObjectsByName) {
  SceneObject& menu = e.scene().create("Menu", &canvas);
  // Comes before the real button in the scene, so the search has to go on past a match that has no
  // Button.
  e.scene().create("Play", &menu);  // same name, no button
  Button& play = makeButton(menu, "Play", 0, 0, 10, 10);
  Button& hidden = makeButton(canvas, "Quit", 0, 0, 10, 10);
  hidden.object().setActive(false);
  SceneObject& kept = e.scene().create("Overlay");
  Button& close = makeButton(kept, "Close", 0, 0, 10, 10);
  // Objects kept across scene loads must be found as well, both by bare name and by a path through
  // the parent.
  e.keepAcrossLoads(kept);

  EXPECT_EQ(findButton(e, "Play"), &play);
  EXPECT_EQ(findButton(e, "Overlay/Close"), &close);
  // An inactive object counts as missing until it is switched on again below.
  EXPECT_EQ(findButton(e, "Quit"), nullptr);
  EXPECT_EQ(findButton(e, "Close"), &close);
  EXPECT_EQ(findButton(e, "Missing"), nullptr);
  hidden.object().setActive(true);
  EXPECT_EQ(findButton(e, "Quit"), &hidden);
}

}  // namespace
}  // namespace engine
