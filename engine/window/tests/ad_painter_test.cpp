#include "engine/window/ad_painter.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/ads/mediation_sdk.h"
#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/input.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/png_util.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/window/engine_systems.h"
#include "engine/window/imgui_layer.h"
#include "engine/window/tests/window_test_support.h"
#include "engine/window/window.h"

namespace engine {
namespace {

// 960 x 540: three quarters of the reference size.
constexpr int kWidth = 960, kHeight = 540;

// An ImGui window of onGui code, at (20, 20), 240 x 120 pixels.
class SliderPanel : public Behaviour {
  BY_BEHAVIOUR(SliderPanel)
 public:
  float value = 0.5f;
  void onGui(GuiPass pass) override {
    if (pass != GuiPass::Paint) return;
    ImGui::SetNextWindowPos({20, 20});
    ImGui::SetNextWindowSize({240, 120});
    ImGui::Begin("Tuning");
    ImGui::SliderFloat("Grip", &value, 0, 1);
    ImGui::End();
  }
};

class AdPainterWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!displayAvailable()) GTEST_SKIP() << "no display to open a window on";
    ads::MediationOptions options;
    options.creativeFolder = creatives.file("");  // empty: labelled frames
    options.overlaysCloseByThemselves = false;
    installSystems(e, {.window = true, .ads = options});
    sdk = e.system<ads::MediationSdk>();
    sdk->loadBannerPluginsForAdUnits({"banner-1", "big-1"});
    sdk->loadInterstitialPluginsForAdUnits({"inter-1"});
    sdk->loadRewardedVideoPluginsForAdUnits({"video-1"});
    canvas = &e.scene().create("Canvas");
    canvas->addComponent<Canvas>();
    widget("Backdrop", 0, 0, 1280, 720).color = {0.1f, 0.1f, 0.15f};  // window 26, 26, 38
  }
  Image& widget(const char* name, float x, float y, float w, float h) {
    SceneObject& o = e.scene().create(name, canvas);
    auto& rt = o.addComponent<RectTransform>();
    rt.place({0, 1}, {x, -y}, {w, h});
    rt.pivot = {0, 1};
    return o.addComponent<Image>();
  }
  // Frames of 1/60 s until frame `captureAt`, saved; `beforeFrame` sees each frame's number first.
  std::optional<RgbImage> shoot(const std::string& name, int captureAt,
                                std::function<void(int)> beforeFrame = {}) {
    auto& capture = e.addSystem<test::CaptureOnFrame>(e, shots.file(name), captureAt);
    int frame = 0;
    const int rc = runWindowed(
        e, {.width = kWidth, .height = kHeight, .vsync = false, .title = "ads", .fixedFrameTime = 1.0 / 60},
        [&](double) {
          test::keepGlDriverLoaded();
          if (beforeFrame) beforeFrame(++frame);
        });
    if (rc != 0 || !capture.saved) return std::nullopt;
    test::keepShot(shots.file(name), name);
    return readPng(shots.file(name));
  }

  test::ScratchFolder creatives, shots;
  test::LogLines log;
  Engine e{{.headless = false, .screenWidth = kWidth, .screenHeight = kHeight}};
  ads::MediationSdk* sdk = nullptr;
  SceneObject* canvas = nullptr;
};

// The placeholder's colours: violet panel (and its gloss), gold frame and badge, white label.
int panelPixels(const RgbImage& s, int x0, int y0, int x1, int y1) {
  return test::countNear(s, x0, y0, x1, y1, 58, 46, 122) + test::countNear(s, x0, y0, x1, y1, 70, 56, 146);
}
int goldPixels(const RgbImage& s, int x0, int y0, int x1, int y1) {
  return test::countNear(s, x0, y0, x1, y1, 255, 194, 51, 10);
}
int whitePixels(const RgbImage& s, int x0, int y0, int x1, int y1) {
  return test::countNear(s, x0, y0, x1, y1, 255, 255, 255, 30);
}

TEST_F(AdPainterWindowTest, ShownBannersDrawTheirPanelsInsideTheirFrames) {
  sdk->requestBanner("banner-1", ads::AdPosition::TopLeft);  // window (0, 0) to (240, 37.5)
  sdk->requestBanner("big-1", ads::AdPosition::Centre,
                     ads::kMediumRectangle);  // (367.5, 176.25) to (592.5, 363.75)
  const auto shot = shoot("ads_banners.png", 40);
  ASSERT_TRUE(shot.has_value());
  ASSERT_EQ(sdk->bannerState("banner-1"), ads::BannerState::Shown);

  EXPECT_GT(panelPixels(*shot, 0, 0, 240, 37), 240 * 37 / 3);
  EXPECT_GT(goldPixels(*shot, 0, 0, 240, 37), 200);   // frame and badge
  EXPECT_GT(whitePixels(*shot, 60, 0, 240, 37), 40);  // the label beside the badge
  EXPECT_EQ(panelPixels(*shot, 250, 0, 360, 40) + goldPixels(*shot, 250, 0, 360, 40),
            0);  // beside it: nothing
  EXPECT_GT(panelPixels(*shot, 368, 177, 592, 363), 225 * 187 / 2);
  EXPECT_GT(whitePixels(*shot, 380, 220, 580, 330), 100);
  EXPECT_EQ(panelPixels(*shot, 368, 370, 592, 400), 0);  // below it: nothing
  EXPECT_TRUE(test::near(shot->at(700, 270), 26, 26, 38)) << test::rgb(shot->at(700, 270));
}

// 2 x 1 pixels: orange on the left, teal on the right.
void writeHouseAd(const test::ScratchFolder& creatives) {
  ASSERT_TRUE(writePng(creatives.file("house.png"), 2, 1, {240, 120, 20, 20, 160, 150}));
}

TEST_F(AdPainterWindowTest, APublisherPictureFillsTheBannerFrame) {
  writeHouseAd(creatives);
  sdk->requestBanner("banner-1", ads::AdPosition::TopLeft);  // window (0, 0) to (240, 37.5)
  const auto shot = shoot("ads_picture_banner.png", 40);
  ASSERT_TRUE(shot.has_value());
  ASSERT_EQ(sdk->banner("banner-1")->creative.image, "house.png");
  EXPECT_TRUE(test::near(shot->at(30, 25), 240, 120, 20)) << test::rgb(shot->at(30, 25));
  EXPECT_TRUE(test::near(shot->at(210, 25), 20, 160, 150)) << test::rgb(shot->at(210, 25));
  EXPECT_TRUE(test::near(shot->at(250, 25), 26, 26, 38)) << test::rgb(shot->at(250, 25));  // beside it
  EXPECT_TRUE(test::near(shot->at(120, 42), 26, 26, 38)) << test::rgb(shot->at(120, 42));  // below it
}

TEST_F(AdPainterWindowTest, AnOverlaysPictureKeepsItsShapeInTheMiddle) {
  writeHouseAd(creatives);
  sdk->requestInterstitial("inter-1");
  const auto shot = shoot("ads_picture_overlay.png", 45, [&](int frame) {
    if (frame == 40) sdk->showInterstitial("inter-1");
  });
  ASSERT_TRUE(shot.has_value());
  ASSERT_EQ(sdk->overlay()->creative.image, "house.png");
  // Inside margins of 64.8 pixels, a 2:1 picture is as tall as the room left
  // (410.4) and centred across: x from 69.6 to 890.4, y from 64.8 to 475.2.
  EXPECT_TRUE(test::near(shot->at(200, 270), 240, 120, 20)) << test::rgb(shot->at(200, 270));
  EXPECT_TRUE(test::near(shot->at(760, 270), 20, 160, 150)) << test::rgb(shot->at(760, 270));
  EXPECT_TRUE(test::near(shot->at(480, 40), 21, 17, 43)) << test::rgb(shot->at(480, 40));    // above it
  EXPECT_TRUE(test::near(shot->at(50, 270), 21, 17, 43)) << test::rgb(shot->at(50, 270));    // beside it
  EXPECT_TRUE(test::near(shot->at(480, 500), 21, 17, 43)) << test::rgb(shot->at(480, 500));  // below it
}

TEST_F(AdPainterWindowTest, AnOverlayCoversTheWindowAndImGuiWindowsAndShowsItsCloseButton) {
  e.scene().create("Panel").addComponent<SliderPanel>();
  sdk->requestBanner("banner-1", ads::AdPosition::BottomCentre);
  sdk->requestInterstitial("inter-1");
  const auto shot = shoot("ads_interstitial.png", 45, [&](int frame) {
    if (frame == 40) sdk->showInterstitial("inter-1");
  });
  ASSERT_TRUE(shot.has_value());
  ASSERT_TRUE(sdk->overlay().has_value());
  for (const auto& [x, y] : {std::pair{4, 4}, {120, 60}, {955, 535}, {480, 520}, {20, 300}})
    EXPECT_TRUE(test::near(shot->at(x, y), 21, 17, 43)) << x << "," << y << ": " << test::rgb(shot->at(x, y));
  // The labelled frame, large in the middle.
  EXPECT_GT(panelPixels(*shot, 200, 100, 760, 440), 560 * 340 / 2);
  EXPECT_GT(whitePixels(*shot, 380, 200, 580, 340), 200);
  // The close button: a white disc round (924, 36) of radius 24, crossed by an ink X.
  EXPECT_TRUE(test::near(shot->at(924, 36), 40, 30, 84, 25)) << test::rgb(shot->at(924, 36));
  EXPECT_TRUE(test::near(shot->at(924, 52), 236, 236, 237)) << test::rgb(shot->at(924, 52));
  EXPECT_TRUE(test::near(shot->at(908, 36), 236, 236, 237)) << test::rgb(shot->at(908, 36));
  EXPECT_GT(goldPixels(*shot, 898, 10, 950, 62), 60);  // its rim
}

TEST_F(AdPainterWindowTest, ARewardedVideoShowsHowFarItIsToTheReward) {
  sdk->requestRewardedVideo("video-1");
  const auto shot = shoot("ads_rewarded.png", 70, [&](int frame) {
    if (frame == 40) sdk->showRewardedVideo("video-1");  // a one-second video: half watched at frame 70
  });
  ASSERT_TRUE(shot.has_value());
  // The bar from x 240 to 720 at y 497..504, gold up to about the middle.
  EXPECT_GT(goldPixels(*shot, 240, 499, 440, 503), 180 * 4);
  EXPECT_EQ(goldPixels(*shot, 540, 499, 720, 503), 0);
  EXPECT_GT(whitePixels(*shot, 380, 455, 580, 492), 50);  // "Reward in 1 s"
}

TEST_F(AdPainterWindowTest, ClickingTheCloseButtonClosesTheOverlayAndNotTheButtonBeneath) {
  sdk->requestInterstitial("inter-1");
  int clicks = 0;
  SceneObject& under = widget("UnderClose", 1180, 0, 100, 100).object();
  under.addComponent<Button>().addListener([&] { ++clicks; });
  bool closedByClick = false;
  const auto shot = shoot("ads_closed.png", 48, [&](int frame) {
    if (frame == 40) sdk->showInterstitial("inter-1");
    if (frame == 42) Input::setMouse(924, 36, true);
    if (frame == 43) Input::setMouse(924, 36, false);
    if (frame == 44) closedByClick = !sdk->overlay().has_value();
  });
  ASSERT_TRUE(shot.has_value());
  EXPECT_TRUE(closedByClick);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(test::near(shot->at(480, 270), 26, 26, 38)) << test::rgb(shot->at(480, 270));  // the game again
}

// Moves the pointer of the X display to (x, y) in the test's window, raised
// first so that no other test's window lies over it, and sends the button
// event SDL would; ImGui reads the pointer from the display, the engine from the events.
void pointer(Uint32 type, int x, int y) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_RaiseWindow(window);
  SDL_WarpMouseInWindow(window, x, y);
  if (type == SDL_MOUSEMOTION) return;
  SDL_Event event{};
  event.type = type;
  event.button.windowID = SDL_GetWindowID(window);
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

TEST_F(AdPainterWindowTest, APressOnAnImGuiWindowDoesNotReachTheWidgetBeneath) {
  e.scene().create("Panel").addComponent<SliderPanel>();
  int clicks = 0;
  // Window (15, 15) to (315, 90): its left part under the ImGui window, the rest beside it.
  Image& image = widget("Beneath", 20, 20, 400, 100);
  image.object().addComponent<Button>().addListener([&] { ++clicks; });
  int clicksAfterFirst = -1;
  bool imguiHadThePointer = false;
  const auto shot = shoot("ads_imgui.png", 16, [&](int frame) {
    if (frame == 2) pointer(SDL_MOUSEMOTION, 60, 50);  // over the ImGui window
    if (frame == 4) pointer(SDL_MOUSEBUTTONDOWN, 60, 50);
    if (frame == 5) imguiHadThePointer = e.system<ImGuiLayer>()->wantsMouse();
    if (frame == 6) pointer(SDL_MOUSEBUTTONUP, 60, 50);
    if (frame == 8) {
      clicksAfterFirst = clicks;
      pointer(SDL_MOUSEMOTION, 300, 80);  // on the widget, beside the ImGui window
    }
    if (frame == 10) pointer(SDL_MOUSEBUTTONDOWN, 300, 80);
    if (frame == 12) pointer(SDL_MOUSEBUTTONUP, 300, 80);
  });
  ASSERT_TRUE(shot.has_value());
  // Windows of tests running side by side on one display can still take the pointer away.
  if (!imguiHadThePointer) GTEST_SKIP() << "the display's pointer did not reach this test's window";
  EXPECT_EQ(clicksAfterFirst, 0);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine
