// Helpers for tests that draw in a real window: keeping the GL driver loaded
// for the leak check, saving a frame, and reading pixels back.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/png_util.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/window/window.h"

namespace engine::test {

// Mesa's driver stays loaded once used, so leak checking sees its globals as reachable.
inline void keepGlDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos)
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// An engine drawing into a small window of its own, with the renderer's GPU
// objects made; they go before the window does. A failure to open either is
// reported and leaves `renderer` null or not ready.
struct GlSession {
  static constexpr int kWidth = 320, kHeight = 240;

  explicit GlSession(const std::string& title)
      : engine({.headless = false, .screenWidth = kWidth, .screenHeight = kHeight}) {
    std::string error;
    window = Window::open({.width = kWidth, .height = kHeight, .vsync = false, .title = title}, &error);
    if (!window) {
      ADD_FAILURE() << error;
      return;
    }
    window->pumpEvents(engine);
    renderer = &engine.addSystem<GlRenderer>(engine);
    if (!renderer->initGpu(&error)) ADD_FAILURE() << error;
    keepGlDriverLoaded();
  }
  ~GlSession() {
    if (renderer) renderer->releaseGpu();
  }
  GlSession(const GlSession&) = delete;
  GlSession& operator=(const GlSession&) = delete;

  bool ready() const { return renderer && renderer->gpuReady(); }
  // The last drawn frame, read back (and kept when $BY_TEST_SHOTS_DIR is set).
  std::optional<RgbImage> shoot();

  Engine engine;
  std::unique_ptr<Window> window;
  GlRenderer* renderer = nullptr;
  ScratchFolder folder;
};

// Saves the finished frame on frame `at` and quits; added after the UI layer.
class CaptureOnFrame : public System {
 public:
  CaptureOnFrame(Engine& e, std::string path, int at = 2) : engine_(&e), path_(std::move(path)), at_(at) {}
  void render() override {
    if (++frames_ == at_) {
      saved = engine_->system<GlRenderer>()->saveScreenshot(path_);
      Application::quit();
    }
  }
  bool saved = false;

 private:
  Engine* engine_;
  std::string path_;
  int at_;
  int frames_ = 0;
};

// Keeps a copy of a test picture in $BY_TEST_SHOTS_DIR, when set, for a person to look at.
inline void keepShot(const std::string& path, const std::string& name) {
  if (const char* dir = std::getenv("BY_TEST_SHOTS_DIR"); dir && *dir) {
    std::error_code ec;
    std::filesystem::copy_file(path, std::filesystem::path(dir) / name,
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
}

// The same, named after the running test ("/" of parameterised names made "_").
inline void keepShot(const std::string& path) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name)
    if (c == '/') c = '_';
  keepShot(path, name + ".png");
}

inline std::optional<RgbImage> GlSession::shoot() {
  const std::string path = folder.file("shot.png");
  if (!renderer->saveScreenshot(path)) return std::nullopt;
  keepShot(path);
  return readPng(path);
}

inline bool near(const uint8_t* p, int r, int g, int b, int tolerance = 6) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
         std::abs(p[2] - b) <= tolerance;
}
inline std::string rgb(const uint8_t* p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}
// Pixels of the box [x0, x1) x [y0, y1) near the colour.
inline int countNear(const RgbImage& image, int x0, int y0, int x1, int y1, int r, int g, int b,
                     int tolerance = 6) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += near(image.at(x, y), r, g, b, tolerance);
  return n;
}

}  // namespace engine::test
