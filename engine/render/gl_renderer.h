// The OpenGL 3.3 core renderer: lit primitive meshes under one sun, with fog,
// on a sky-coloured background.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"

namespace engine {

class GlRenderer : public Renderer {
 public:
  explicit GlRenderer(Engine& engine) : engine_(&engine) {}
  // Frees what it still holds, so the context it was built in must still be current.
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Builds the shader and the meshes in the current OpenGL context (3.3 core
  // or later). False, with the reason in `error`, when that fails.
  bool initGpu(std::string* error);
  // Frees the GPU objects while their context is still current. Until the
  // next `initGpu` nothing is drawn.
  void releaseGpu();
  bool gpuReady() const { return program_ != 0; }

  // Draws into the back buffer of the current context.
  void render() override;
  // Reads the back buffer as the frame left it (with anything drawn over the
  // scene since) when it has not been presented yet; else draws the scene first.
  bool saveScreenshot(const std::string& pngPath) override;
  // The picture size: the engine's screen size, which the window keeps up to date.
  int width() const override { return engine_->screenWidth; }
  int height() const override { return engine_->screenHeight; }

  // Tells the renderer the back buffer has been shown (swapped) and is no longer the frame's.
  void presented() { frameInBackBuffer_ = false; }

  // Meshes drawn in the last frame (a capsule counts three).
  int lastDrawCount() const { return lastDrawCount_; }

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
  };

  void drawScene();
  void drawItem(const DrawItem& item);

  Engine* engine_;
  unsigned program_ = 0;
  std::array<GpuMesh, static_cast<size_t>(MeshShape::Count)> meshes_{};
  struct {
    int model = -1, normalMatrix = -1, viewProjection = -1, color = -1, toSun = -1, sunColor = -1,
        ambient = -1, eye = -1, fogColor = -1, fog = -1;
  } uniforms_;
  std::vector<DrawItem> items_;
  std::vector<const DrawItem*> blended_;
  bool frameInBackBuffer_ = false;
  int lastDrawCount_ = 0;
};

}  // namespace engine
