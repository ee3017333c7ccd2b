// The renderer: the system that draws each frame from the viewing camera.
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/render/render_types.h"

namespace engine {

class Renderer : public System {
 public:
  // Draws the current scene and the objects kept across loads from
  // `Camera::viewing()`; with no camera only the sky is drawn.
  void render() override = 0;
  // Writes the frame as it is now to an RGB PNG. False (with a log line) when
  // there is no picture to take or the file can't be written.
  virtual bool saveScreenshot(const std::string& pngPath) = 0;
  // The size of the picture in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;

  // Sky, sun, ambient light and fog; scenes set these when they are built.
  RenderSettings settings;
  // False: the frame shows only the sky's colour under the UI. Screenshot runs
  // skip the scene on frames no shot is taken of; a software rasteriser spends
  // nearly all of a frame there.
  bool drawsScene = true;
};

// Headless runs: takes part in the frame, draws nothing, takes no pictures.
class NullRenderer : public Renderer {
 public:
  explicit NullRenderer(const Engine& engine) : engine_(&engine) {}

  void render() override {}
  bool saveScreenshot(const std::string& pngPath) override;
  int width() const override { return engine_->screenWidth; }
  int height() const override { return engine_->screenHeight; }

 private:
  const Engine* engine_;
};

}  // namespace engine
