#include "engine/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/application.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/png_util.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/window/engine_systems.h"
#include "engine/window/imgui_layer.h"
#include "engine/window/tests/window_test_support.h"

namespace {

using engine::test::keepGlDriverLoaded;
using engine::test::keepShot;

using engine::Color;
using engine::Primitive;
using engine::Vec3;

constexpr int kWidth = engine::test::GlSession::kWidth, kHeight = engine::test::GlSession::kHeight;

bool reddish(const uint8_t* p) { return p[0] > 80 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; }
bool greenish(const uint8_t* p) { return p[1] > 200 && p[0] < 60 && p[2] < 60; }
bool sky(const uint8_t* p, const Color& c) {
  const auto near = [](uint8_t v, float f) {
    return std::abs(static_cast<int>(v) - static_cast<int>(f * 255 + 0.5f)) <= 3;
  };
  return near(p[0], c.r) && near(p[1], c.g) && near(p[2], c.b);
}
// Clear sky above the horizon, somewhere between its horizon and zenith colours.
bool skyAbove(const uint8_t* p) { return p[2] > 180 && p[2] > p[0] + 40 && p[1] > p[0]; }

// Leak checking in sanitizer builds. SDL's D-Bus connection keeps a little
// memory for the life of the process. Mesa unloads its driver when the display
// closes, and what the driver's globals still pointed to then looks leaked, so
// the driver is kept loaded once a window has used it. Allocations made inside
// the driver itself (its threads under load keep some past the last window)
// are the driver's, so they are left out by module name.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libglapi.so\n";
}

void addCamera(engine::Engine& e) {
  auto& o = e.scene().create("Camera");
  o.tag = "MainCamera";
  o.addComponent<engine::Camera>();
}

using Session = engine::test::GlSession;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  }
};

TEST_F(WindowTest, RedBoxInFrontOfTheCameraFillsTheCentreOverTheSky) {
  Session s("red box");
  ASSERT_TRUE(s.renderer && s.renderer->gpuReady());
  EXPECT_EQ(s.renderer->width(), kWidth);
  EXPECT_EQ(s.renderer->height(), kHeight);
  addCamera(s.engine);
  auto& box = s.engine.scene().create("Box");
  box.transform.setPosition({0, 0, 5});
  box.transform.setEulerAngles({0, 30, 0});
  box.addComponent<engine::MeshRenderer>(Primitive::Box, Vec3{2, 2, 2}, Color{0.8f, 0.1f, 0.1f});
  s.engine.frame(1.0 / 60);
  EXPECT_EQ(s.renderer->lastDrawCount(), 1);

  const auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, kWidth);
  ASSERT_EQ(image->height, kHeight);
  const uint8_t* centre = image->at(kWidth / 2, kHeight / 2);
  EXPECT_TRUE(reddish(centre)) << int(centre[0]) << "," << int(centre[1]) << "," << int(centre[2]);
  const uint8_t* corner = image->at(2, 2);
  EXPECT_TRUE(skyAbove(corner)) << int(corner[0]) << "," << int(corner[1]) << "," << int(corner[2]);
}

struct PlaneCase {
  const char* name;
  Vec3 eulerDegrees;
  Vec3 scale;
  bool seen;
};
void PrintTo(const PlaneCase& c, std::ostream* os) { *os << c.name; }

class PlaneFacingTest : public WindowTest, public ::testing::WithParamInterface<PlaneCase> {};

// A plane has one side: it shows when it faces the camera and is culled when it
// faces away; a mirrored plane keeps its front.
TEST_P(PlaneFacingTest, PlaneShowsOnlyItsFront) {
  Session s("plane");
  ASSERT_TRUE(s.renderer && s.renderer->gpuReady());
  addCamera(s.engine);
  auto& plane = s.engine.scene().create("Plane");
  plane.transform.setPosition({0, 0, 5});
  plane.transform.setEulerAngles(GetParam().eulerDegrees);
  plane.transform.setLocalScale(GetParam().scale);
  plane.addComponent<engine::MeshRenderer>(Primitive::Plane, Vec3{3, 1, 3}, Color{0.9f, 0.1f, 0.1f});
  s.engine.frame(1.0 / 60);
  const auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  const uint8_t* centre = image->at(kWidth / 2, kHeight / 2);
  if (GetParam().seen) {
    EXPECT_TRUE(reddish(centre)) << int(centre[0]) << "," << int(centre[1]) << "," << int(centre[2]);
  } else {
    EXPECT_TRUE(sky(centre, s.renderer->settings.sky))
        << int(centre[0]) << "," << int(centre[1]) << "," << int(centre[2]);
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, PlaneFacingTest,
                         ::testing::Values(PlaneCase{"FacingTheCamera", {-90, 0, 0}, {1, 1, 1}, true},
                                           PlaneCase{"FacingAway", {90, 0, 0}, {1, 1, 1}, false},
                                           PlaneCase{
                                               "MirroredFacingTheCamera", {-90, 0, 0}, {-1, 1, 1}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Paints a green square in the bottom-left corner over everything.
class CornerMark : public engine::Behaviour {
  BY_BEHAVIOUR(CornerMark)
 public:
  void onGui(engine::GuiPass pass) override {
    if (pass != engine::GuiPass::Paint) return;
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImGui::GetForegroundDrawList()->AddRectFilled({0, size.y - 20}, {20, size.y}, IM_COL32(0, 255, 0, 255));
  }
};

// Added after the renderer and the UI layer, so it sees the finished frame.
class CaptureOnThirdFrame : public engine::System {
 public:
  CaptureOnThirdFrame(engine::Engine& e, std::string path) : engine_(&e), path_(std::move(path)) {}
  void render() override {
    if (++frames == 3) {
      saved = engine_->system<engine::GlRenderer>()->saveScreenshot(path_);
      engine::Application::quit();
    }
  }
  int frames = 0;
  bool saved = false;

 private:
  engine::Engine* engine_;
  std::string path_;
};

TEST_F(WindowTest, RunWindowedDrawsTheSceneAndTheGuiUntilQuitAtTheTargetFrameRate) {
  engine::test::ScratchFolder folder;
  engine::Engine e({.headless = false, .screenWidth = kWidth, .screenHeight = kHeight});
  addCamera(e);
  e.scene().create("Box").addComponent<engine::MeshRenderer>(Primitive::Sphere, Vec3{3, 3, 3},
                                                             Color{0.9f, 0.1f, 0.1f});
  e.scene().find("Box")->transform.setPosition({0, 0, 6});
  e.scene().create("Gui").addComponent<CornerMark>();
  engine::installSystems(e, {.window = true});
  auto& capture = e.addSystem<CaptureOnThirdFrame>(e, folder.file("run.png"));
  engine::Application::setTargetFrameRate(20);

  std::vector<double> frameTimes;
  const int rc = engine::runWindowed(e, {.width = kWidth, .height = kHeight, .vsync = false, .title = "run"},
                                     [&](double seconds) {
                                       frameTimes.push_back(seconds);
                                       keepGlDriverLoaded();
                                     });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(capture.frames, 3);
  ASSERT_EQ(frameTimes.size(), 3u);
  // The loop holds the third frame to two periods of 1/20 s after it began
  // counting (just before the first frame's events), and the engine got the
  // real times it was given.
  EXPECT_GE(frameTimes[0] + frameTimes[1] + frameTimes[2], 0.0999);
  EXPECT_NEAR(e.timeState().realtime, frameTimes[0] + frameTimes[1] + frameTimes[2], 1e-9);
  EXPECT_FALSE(e.system<engine::GlRenderer>()->gpuReady());  // released before the window closed

  ASSERT_TRUE(capture.saved);
  keepShot(folder.file("run.png"));
  const auto image = engine::readPng(folder.file("run.png"));
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(reddish(image->at(kWidth / 2, kHeight / 2)));
  EXPECT_TRUE(greenish(image->at(5, kHeight - 5)));
  EXPECT_TRUE(skyAbove(image->at(kWidth - 3, 2)));
}

// The window side of F11, run in a child process that ends with _exit: the
// full-screen switch leaves the software GL driver's threads in a state in
// which the leak checker's exit-time scan of the test process can crash, and
// the leak check of the window code is the other window tests' business.
// The child's status says which step went wrong.
int f11Steps() {
  engine::Engine e({.headless = false, .screenWidth = 1280, .screenHeight = 720});
  std::string error;
  auto window = engine::Window::open({.width = 1280, .height = 720, .vsync = false, .title = "f11"}, &error);
  if (!window) return 10;
  auto press = [&](bool repeat) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_F11;
    event.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&event);
    window->pumpEvents(e);
  };
  if (window->fullscreen()) return 11;
  press(false);
  if (!window->fullscreen()) return 12;
  press(true);  // held down: the same press
  if (!window->fullscreen()) return 13;
  press(false);
  if (window->fullscreen()) return 14;
  return 0;
}

TEST_F(WindowTest, F11TogglesFullScreenAndItsRepeatsDoNot) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(f11Steps());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // 10: no window; 11: full screen at the start; 12: F11 did not switch it on;
  // 13: the key's repeat switched it back; 14: a second F11 did not switch it off.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Runs with or without a display: with none named, the loop gives up at once.
TEST(RunWindowedTest, WithoutADisplayReturnsOneWithOneLogLine) {
  engine::test::ScopedUnset display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
  engine::Engine e;
  engine::test::LogLines log;
  EXPECT_FALSE(engine::displayAvailable());
  EXPECT_EQ(engine::runWindowed(e, {}), 1);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("No window"), std::string::npos);
}

}  // namespace
