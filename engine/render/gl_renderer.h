// The OpenGL 3.3 core renderer: lit primitive meshes under one sun, with fog,
// on a sky-coloured background; projected textures darkening the opaque
// surfaces (cloud shadows); instanced particles; sprites.
//
// A frame: opaque meshes, darkened by the first projector as they are drawn,
// then each further projector over the opaque meshes as a pass of its own, then
// the particle systems (one instanced draw each, in scene order, unsorted:
// soft puffs of one colour hide the order), then see-through meshes far to
// near, then sprites far to near. Everything after the opaque meshes tests
// depth without writing it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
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
  // Particle draw calls (one per system with live particles) and the particles they drew.
  int lastParticleBatches() const { return lastParticleBatches_; }
  int lastParticleCount() const { return lastParticleCount_; }
  // Projectors drawn and sprites drawn in the last frame.
  int lastProjectorCount() const { return lastProjectorCount_; }
  int lastSpriteCount() const { return lastSpriteCount_; }
  // Texture uploads since `initGpu`: a texture goes up again only when its version changes.
  int textureUploads() const { return textureUploads_; }

  // Each particle system is one draw call either way: instanced (one quad,
  // the particles as per-instance data), or with the four corners of every
  // particle in one vertex stream. Software renderers (Mesa's llvmpipe) pay
  // some 15 microseconds per instance, so `initGpu` picks the stream there and
  // instancing elsewhere.
  void setInstancedParticles(bool on) { instancedParticles_ = on; }
  bool instancedParticles() const { return instancedParticles_; }

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
  };
  struct GpuTexture {
    std::weak_ptr<const Texture> source;  // to tell a freed texture from a new one at the same address
    unsigned id = 0;
    uint64_t version = 0;
  };
  // One corner of one particle in the stream the software renderers draw.
  struct ParticleCorner {
    float corner[2];
    ParticleInstance particle;
  };
  struct Program {
    unsigned id = 0;
    std::unordered_map<std::string, int> uniforms;
    int operator[](const std::string& name) const;
  };

  void drawScene();
  void drawItem(const DrawItem& item);
  void drawProjectors(const CameraView& view);
  void setProjectorUniforms(const std::unordered_map<std::string, int>& uniforms, const ProjectorItem& item);
  void drawParticles(const CameraView& view);
  void drawParticleStream();
  void drawSprites(const CameraView& view);
  void setFog(const Program& program, const CameraView& view) const;
  // The texture's GL name, uploaded first when new or changed.
  unsigned textureFor(const std::shared_ptr<const Texture>& texture, bool repeatV);
  // Frees the GL textures whose pictures are gone.
  void dropUnusedTextures();

  Engine* engine_;
  unsigned program_ = 0;
  std::array<GpuMesh, static_cast<size_t>(MeshShape::Count)> meshes_{};
  struct {
    int model = -1, normalMatrix = -1, viewProjection = -1, color = -1, toSun = -1, sunColor = -1,
        ambient = -1, eye = -1, fogColor = -1, fog = -1;
  } uniforms_;
  std::unordered_map<std::string, int> meshShadowUniforms_;  // the mesh shader's projector values
  std::vector<DrawItem> items_;
  std::vector<const DrawItem*> blended_;
  bool frameInBackBuffer_ = false;
  int lastDrawCount_ = 0;

  Program projectorProgram_, particleProgram_, spriteProgram_;
  unsigned quadVao_ = 0, quadVbo_ = 0;          // the unit quad's corners, for sprites
  unsigned particleVao_ = 0, instanceVbo_ = 0;  // the same corners plus the per-particle stream
  size_t instanceCapacity_ = 0;                 // bytes the instance buffer holds
  bool instancedParticles_ = true;
  unsigned streamVao_ = 0, streamVbo_ = 0, streamEbo_ = 0;  // the corner stream and its quad indices
  size_t streamCapacity_ = 0;                               // bytes the corner stream holds
  size_t streamQuads_ = 0;                                  // quads the index buffer covers
  std::vector<ParticleCorner> corners_;
  std::unordered_map<const Texture*, GpuTexture> textures_;
  std::vector<ProjectorItem> projectors_;
  std::vector<ParticleInstance> particles_;
  std::vector<ParticleBatch> batches_;
  std::vector<SpriteItem> sprites_;
  int lastParticleBatches_ = 0, lastParticleCount_ = 0, lastProjectorCount_ = 0, lastSpriteCount_ = 0;
  int textureUploads_ = 0;
};

}  // namespace engine
