/*
 * Checks two promises of the renderer that draws nothing: a screenshot fails with one log line and
 * no file, and the size comes from the engine.
 */
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/tests/render_test_support.h"

namespace {

TEST(NullRendererTest, ScreenshotFailsWithALogLineAndWritesNoFile) {
  engine::Engine e;
  auto& renderer = e.addSystem<engine::NullRenderer>(e);
  e.frame(1.0 / 60);
  engine::test::ScratchFolder folder;
  // Attached after the frame, so the count covers the screenshot call alone.
  engine::test::LogLines log;
  EXPECT_FALSE(renderer.saveScreenshot(folder.file("shot.png")));
  EXPECT_FALSE(std::filesystem::exists(folder.file("shot.png")));
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(NullRendererTest, ReportsTheEngineScreenSize) {
  engine::Engine e({.headless = true, .screenWidth = 800, .screenHeight = 450});
  const auto& renderer = e.addSystem<engine::NullRenderer>(e);
  EXPECT_EQ(renderer.width(), 800);
  e.screenHeight = 600;
  EXPECT_EQ(renderer.height(), 600);
}

}  // namespace
