/*
 * Checks where ads land in a window and who gets a press when an ad lies over the game's buttons.
 * The placement tests compare computed rectangles with worked ones. The pointer tests share a
 * fixture that runs a real engine with the SDK, UiInput and AdPointer, plus buttons under and
 * beside the ads; they set the mouse, keys or controller, step frames, and then look at the
 * clicked names, the overlay and the count of closed events. Frames have to run between input and
 * check, because presses are handled and events delivered there.
 */
#include "engine/ads/ad_screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/base/tests/test_support.h"
#include "engine/core/behaviour.h"
#include "engine/core/input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine::ads {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Compares field by field within a small tolerance, since scaled places are rounded; the streamed
// name tells which field is off.
void expectRect(const engine::Rect& got, const engine::Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << "x";
  EXPECT_NEAR(got.y, want.y, 1e-3) << "y";
  EXPECT_NEAR(got.width, want.width, 1e-3) << "width";
  EXPECT_NEAR(got.height, want.height, 1e-3) << "height";
}

struct PlaceCase {
  const char* name;
  AdPosition position;
  engine::Vec2 screen;
  engine::Rect window;
};
// GoogleTest finds this by its name and prints the case's name in place of its raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class BannerPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// A 320 x 50 banner. A 1920 x 720 window scales by sqrt(1.5 x 1) = 1.2247, like
// the widget canvas, and the banner keeps to its corner or edge.
TEST_P(BannerPlaceTest, ScalesLikeTheCanvasAndKeepsToItsAnchor) {
  // Built as requestBanner does it: the frame is placed on the reference canvas first, and
  // bannerRect then maps it to the window.
  Banner banner;
  banner.position = GetParam().position;
  banner.frame = bannerFrame(banner.position, kStandardBanner);
  expectRect(bannerRect(banner, GetParam().screen), GetParam().window);
}

constexpr float kWide = 1.25f;  // 1920 x 900 fits the height: 900 / 720
// In WideBottomCentre the banner grows to 400 x 62.5, so it starts at 960 - 200 = 760 and 900 -
// 62.5 = 837.5. In HalfSizeBottomCentre it shrinks to 160 x 25, which puts it at 320 - 80 = 240
// and 360 - 25 = 335.
INSTANTIATE_TEST_SUITE_P(
    Ads, BannerPlaceTest,
    ::testing::Values(
        PlaceCase{"ReferenceSizeTopLeft", AdPosition::TopLeft, {1280, 720}, {0, 0, 320, 50}},
        PlaceCase{"ReferenceSizeBottomRight", AdPosition::BottomRight, {1280, 720}, {960, 670, 320, 50}},
        PlaceCase{"HalfSizeBottomCentre", AdPosition::BottomCentre, {640, 360}, {240, 335, 160, 25}},
        PlaceCase{"WideTopRight",
                  AdPosition::TopRight,
                  {1920, 900},
                  {1920 - 320 * kWide, 0, 320 * kWide, 50 * kWide}},
        PlaceCase{"WideBottomCentre",
                  AdPosition::BottomCentre,
                  {1920, 900},
                  {960 - 160 * kWide, 900 - 50 * kWide, 320 * kWide, 50 * kWide}},
        PlaceCase{"WideCentre",
                  AdPosition::Centre,
                  {1920, 900},
                  {960 - 160 * kWide, 450 - 25 * kWide, 320 * kWide, 50 * kWide}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdOverlayPlaceTest, TheCloseButtonKeepsToTheTopRightCorner) {
  const AdOverlay overlay;  // close button 64 x 64, 16 from the top and right edges
  expectRect(closeButtonRect(overlay, {1280, 720}), {1200, 16, 64, 64});
  // At a scale of 1.25 the button is 80 x 80 and sits at (1820, 20), so its margin to the top and
  // right grows from 16 to 20.
  expectRect(closeButtonRect(overlay, {1920, 900}), {1920 - 80 * kWide, 16 * kWide, 64 * kWide, 64 * kWide});
  expectRect(overlayPictureRect(overlay, {640, 360}), {0, 0, 640, 360});
}

// A button under each place an ad can take, the UI's pointer input, and the ads' share of it.
class AdPointerTest : public ::testing::Test {
 protected:
  AdPointerTest() {
    MediationOptions options;
    options.creativeFolder = creatives.path();
    // Overlays must stay up until a test closes them; closing by themselves after overlayTime
    // would blur what the input did.
    options.overlaysCloseByThemselves = false;
    sdk = &MediationSdk::install(e, options);
    sdk->loadBannerPluginsForAdUnits({"banner-1"});
    sdk->loadInterstitialPluginsForAdUnits({"inter-1"});
    AdListener listener;
    listener.interstitialClosed = [this](const std::string&) { ++closedEvents; };
    sdk->addListener(listener);
    SceneObject& canvas = e.scene().create("Canvas");
    canvas.addComponent<Canvas>();
    makeButton(canvas, "UnderBanner", 40, 10, 100, 30);  // the top-left banner covers (0, 0) to (320, 50)
    makeButton(canvas, "BesideBanner", 400, 10, 100, 30);
    makeButton(canvas, "UnderClose", 1180, 0, 100, 100);  // the close button covers (1200, 16) to (1264, 80)
    // AdPointer takes the UI input by reference, so UiInput has to be added first.
    auto& input = e.addSystem<UiInput>(e);
    pointer = &e.addSystem<AdPointer>(e, input);
  }
  // Takes x and y from the top-left corner with y pointing down, like the mouse positions in these
  // tests; the negated y turns that into the layout's upward axis.
  void makeButton(SceneObject& parent, std::string name, float x, float y, float w, float h) {
    SceneObject& o = e.scene().create(std::move(name), &parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.place({0, 1}, {x, -y}, {w, h});
    rt.pivot = {0, 1};
    o.addComponent<Image>();
    o.addComponent<Button>().addListener([this, &o] { clicked.push_back(o.name); });
  }
  // Press and release get a frame each, so the UI sees them as two separate changes.
  void tap(float x, float y) {
    Input::setMouse(x, y, true);
    e.frame(kFrame);
    Input::setMouse(x, y, false);
    e.frame(kFrame);
  }
  void showBanner() {
    sdk->requestBanner("banner-1", AdPosition::TopLeft);
    // Longer than the default loadDelay of 0.5, so the banner has loaded by the check. A failed
    // ASSERT leaves only this helper, not the test that called it.
    e.runFor(0.6, kFrame);
    ASSERT_EQ(sdk->bannerState("banner-1"), BannerState::Shown);
  }
  void showInterstitial() {
    sdk->requestInterstitial("inter-1");
    e.runFor(0.6, kFrame);
    // The overlay is set inside this call, so it can be checked without another frame; only the
    // shown event waits.
    sdk->showInterstitial("inter-1");
    ASSERT_TRUE(sdk->overlay().has_value());
  }

  test::LogCapture log;
  test::TempFolder creatives;  // empty: labelled frames
  // Declared after the log capture and the folder, so it is destroyed before them. It is not
  // headless, so it runs as a game with a window would.
  Engine e{{.headless = false}};
  MediationSdk* sdk = nullptr;
  AdPointer* pointer = nullptr;
  std::vector<std::string> clicked;
  int closedEvents = 0;
};

TEST_F(AdPointerTest, WithNoAdUpClicksReachTheButtons) {
  tap(60, 20);
  tap(1230, 40);
  EXPECT_EQ(clicked, (std::vector<std::string>{"UnderBanner", "UnderClose"}));
}

TEST_F(AdPointerTest, AShownBannerKeepsTheButtonUnderItFromThePress) {
  showBanner();
  // (60, 20) lies inside the 320 x 50 banner, while (410, 20) lies to the right of it.
  tap(60, 20);
  tap(410, 20);
  EXPECT_EQ(clicked, std::vector<std::string>{"BesideBanner"});
  sdk->showBanner("banner-1", false);  // hidden: it covers nothing
  tap(60, 20);
  EXPECT_EQ(clicked, (std::vector<std::string>{"BesideBanner", "UnderBanner"}));
}

TEST_F(AdPointerTest, ALoadingBannerCoversNothing) {
  sdk->requestBanner("banner-1", AdPosition::TopLeft);
  ASSERT_EQ(sdk->bannerState("banner-1"), BannerState::Loading);
  EXPECT_FALSE(pointer->covers({60, 20}));
  // The two frames of the tap take about 0.03 s, far less than the load delay, so the banner is
  // still loading at the release.
  tap(60, 20);
  EXPECT_EQ(clicked, std::vector<std::string>{"UnderBanner"});
}

TEST_F(AdPointerTest, UnderAnOverlayNoPressReachesAButton) {
  showInterstitial();
  tap(410, 20);
  tap(60, 20);
  // UnderClose spans (1180, 0) to (1280, 100), but the close button only starts at x 1200 and ends
  // at y 80.
  tap(1190, 90);  // on the button, beside the close button
  EXPECT_TRUE(clicked.empty());
  EXPECT_TRUE(sdk->overlay().has_value());
  EXPECT_EQ(closedEvents, 0);
}

TEST_F(AdPointerTest, TheCloseButtonClosesTheOverlayAndClicksNothingBeneath) {
  showInterstitial();
  Input::setMouse(1230, 40, true);
  e.frame(kFrame);
  EXPECT_TRUE(pointer->closeHeld());
  EXPECT_TRUE(sdk->overlay().has_value());  // a press alone does not close
  // The release is two pixels away from the press but still on the close button, so small
  // movements count as a click.
  Input::setMouse(1232, 42, false);
  e.frame(kFrame);
  EXPECT_FALSE(sdk->overlay().has_value());
  // Closing only queues the closed event; the listener hears it at the start of this extra frame.
  e.frame(kFrame);
  EXPECT_EQ(closedEvents, 1);
  EXPECT_TRUE(clicked.empty());  // the button under the close button heard nothing
  tap(1230, 40);                 // with the overlay gone, it does
  EXPECT_EQ(clicked, std::vector<std::string>{"UnderClose"});
}

struct CloseGesture {
  const char* name;
  engine::Vec2 press, release;
  bool closes;
};
void PrintTo(const CloseGesture& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CloseGestureTest : public AdPointerTest, public ::testing::WithParamInterface<CloseGesture> {};

TEST_P(CloseGestureTest, OnlyAPressAndReleaseOnTheButtonClose) {
  showInterstitial();
  Input::setMouse(GetParam().press.x, GetParam().press.y, true);
  e.frame(kFrame);
  Input::setMouse(GetParam().release.x, GetParam().release.y, false);
  e.frame(kFrame);
  EXPECT_EQ(!sdk->overlay().has_value(), GetParam().closes);
  EXPECT_TRUE(clicked.empty());
}

// The first case touches two opposite corners, one pixel inside the button. JustOutside uses x =
// 1200 + 64 = 1264, which shows that the right edge itself no longer belongs to it.
INSTANTIATE_TEST_SUITE_P(Ads, CloseGestureTest,
                         ::testing::Values(CloseGesture{"OnTheButton", {1201, 17}, {1263, 79}, true},
                                           CloseGesture{"DraggedOff", {1230, 40}, {600, 400}, false},
                                           CloseGesture{"DraggedOn", {600, 400}, {1230, 40}, false},
                                           CloseGesture{"JustOutside", {1264, 40}, {1264, 40}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both changes arrive before the single frame, so the mouse is already up when it runs; the press
// must still count.
TEST_F(AdPointerTest, AQuickTapOnTheCloseButtonWithinOneFrameCloses) {
  showInterstitial();
  Input::setMouse(1230, 40, true);
  Input::setMouse(1230, 40, false);
  e.frame(kFrame);
  EXPECT_FALSE(sdk->overlay().has_value());
  EXPECT_TRUE(clicked.empty());
}

// Notes whether a screen's behaviour hears a press that could close an ad.
class KeyListener : public Behaviour {
  BY_BEHAVIOUR(KeyListener)
 public:
  // Dereferenced without a check in update, so it must be set before a key goes down.
  bool* heard = nullptr;
  void update() override {
    for (Key key : {Key::Escape, Key::Enter, Key::Space})
      if (Input::keyDown(key)) *heard = true;
    if (Input::gamepadButtonDown(GamepadButton::East)) *heard = true;
  }
};

// The keyboard and the controller close it as the close button does, and the
// press goes no further: the screen under the ad does not hear it.
TEST_F(AdPointerTest, EscapeEnterSpaceAndTheControllersBClose) {
  // The lambdas capture nothing and so convert to plain function pointers.
  struct Case {
    const char* what;
    void (*press)(bool down);
  };
  for (const Case& c : {Case{"Escape", [](bool down) { Input::setKey(Key::Escape, down); }},
                        Case{"Enter", [](bool down) { Input::setKey(Key::Enter, down); }},
                        Case{"Space", [](bool down) { Input::setKey(Key::Space, down); }},
                        Case{"B", [](bool down) { Input::setGamepadButton(GamepadButton::East, down); }}}) {
    SCOPED_TRACE(c.what);
    // An ad is used up by its show, so each round requests and loads a new one.
    showInterstitial();
    bool heardBeneath = true;
    e.scene().create("Listener").addComponent<KeyListener>().heard = &heardBeneath;
    heardBeneath = false;
    c.press(true);
    e.frame(kFrame);
    EXPECT_FALSE(sdk->overlay().has_value());
    EXPECT_FALSE(heardBeneath);
    c.press(false);
    e.frame(kFrame);
    // The listener points at a local of this round, so it must not live on into the next one.
    e.scene().destroy(*e.find("Listener"));
    e.frame(kFrame);
  }
  EXPECT_EQ(closedEvents, 4);
  Input::setKey(Key::Escape, true);  // with no ad up, a key is left to the game
  e.frame(kFrame);
  EXPECT_TRUE(Input::key(Key::Escape));
  // Input is set through static calls rather than through this engine, so the key is let go before
  // the test ends.
  Input::setKey(Key::Escape, false);
}

TEST_F(AdPointerTest, AButtonHeldWhenTheOverlayCameUpIsNotClicked) {
  Input::setMouse(60, 20, true);
  e.frame(kFrame);
  // The mouse stays down for the 0.6 s this runs, so the press began on a free button and the
  // release falls under the overlay.
  showInterstitial();
  Input::setMouse(60, 20, false);
  e.frame(kFrame);
  EXPECT_TRUE(clicked.empty());
}

TEST(AdPointerEngineTest, WithoutAnSdkNothingIsCovered) {
  Engine e;
  auto& input = e.addSystem<UiInput>(e);
  const auto& pointer = e.addSystem<AdPointer>(e, input);
  // The pointer and the UI input are both asked, because AdPointer affects presses through
  // `input`.
  EXPECT_FALSE(pointer.covers({10, 10}));
  EXPECT_FALSE(input.blocked({10, 10}));
}

}  // namespace
}  // namespace engine::ads
