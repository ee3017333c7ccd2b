// The OpenGL 3.3 core renderer: a sky with the sun's disc, lit meshes under
// one sun with its shadow map, hemisphere ambient, specular highlights,
// emissive parts, tiling surface textures and distance fog matched to the sky
// at the horizon, all lit in linear light and written out in sRGB; projected
// textures darkening the opaque surfaces (cloud shadows); instanced
// particles; sprites.
//
// A frame: the sun's shadow map (every opaque shadow caster near the view),
// then, in the multisampled target when the quality asks for one, the opaque
// meshes darkened by the first projector as they are drawn, the sky as a
// full-screen pass behind them (at the far plane, where nothing was drawn),
// each further projector as a pass of its own, the particle systems (one
// draw each, in scene order, unsorted: soft puffs of one colour hide the
// order), see-through meshes far to near, then sprites far to near.
// Everything after the opaque meshes tests depth without writing it. The
// multisampled picture, with the UI drawn over it, is resolved into the
// window's back buffer as the frame is shown.
//
// Shared meshes made in code (MeshInstance) go up to the GPU once, keyed by
// the mesh, and are freed once nothing holds the mesh any more.
//
// The member functions are in gl_renderer.cpp (setup and the frame's order)
// and, by pass, gl_renderer_shadows.cpp, gl_renderer_effects.cpp and
// gl_renderer_resources.cpp.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/graphics_quality.h"
#include "engine/render/renderer.h"

namespace engine {

class GlRenderer : public Renderer {
 public:
  explicit GlRenderer(Engine& engine) : engine_(&engine) {}
  // Frees what it still holds, so the context it was built in must still be current.
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Builds the shaders and the meshes in the current OpenGL context (3.3 core
  // or later) and applies the stored graphics quality (low on a software
  // renderer when none is stored). False, with the reason in `error`, when that fails.
  bool initGpu(std::string* error);
  // Frees the GPU objects while their context is still current. Until the
  // next `initGpu` nothing is drawn.
  void releaseGpu();
  bool gpuReady() const { return program_.id != 0; }

  // Draws the scene from the viewing camera. With multisampling the picture
  // is in the renderer's own target, which stays bound so that the UI drawn
  // after it lands there too, until `finishFrame`.
  void render() override;
  // Puts the frame into the window's back buffer (resolving a multisampled
  // picture, with everything drawn over it since); the window loop calls it
  // just before showing the frame. Does nothing when already done.
  void finishFrame();
  // Reads the back buffer as the frame left it (with anything drawn over the
  // scene since) when it has not been presented yet; else draws the scene first.
  bool saveScreenshot(const std::string& pngPath) override;
  // The picture size: the engine's screen size, which the window keeps up to date.
  int width() const override { return engine_->screenWidth; }
  int height() const override { return engine_->screenHeight; }

  // Tells the renderer the back buffer has been shown (swapped) and is no longer the frame's.
  void presented() { frameInBackBuffer_ = false; }

  // The level drawn at. Setting it takes effect from the next frame on (the
  // multisampled target and the shadow map are made again); it is not stored.
  // A write of the stored preference applies the same way.
  void setQuality(GraphicsQuality quality);
  GraphicsQuality quality() const { return quality_; }
  // What the level gives, as applied: samples the driver refused are 0 here.
  const QualitySettings& qualitySettings() const { return applied_; }

  // Meshes drawn in the last frame (a capsule counts three), and those of
  // them drawn into the sun's shadow map.
  int lastDrawCount() const { return lastDrawCount_; }
  int lastShadowCasterCount() const { return lastShadowCasterCount_; }
  // Shared meshes made in code that are on the GPU now.
  int uploadedMeshCount() const { return static_cast<int>(customMeshes_.size()); }
  // Shared-mesh uploads since `initGpu`.
  int meshUploads() const { return meshUploads_; }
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
    Vec3 centre;  // bounding sphere in mesh space
    float radius = 0;
  };
  struct CustomMesh {
    std::weak_ptr<const Mesh> source;  // to tell a freed mesh from a new one at the same address
    GpuMesh gpu;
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
  // An opaque or blended item with the mesh it is drawn from, kept for the frame.
  struct Visible {
    const DrawItem* item;
    const GpuMesh* mesh;
  };
  // The sun's view for the shadow map of this frame.
  struct SunView {
    Mat4 viewProjection;  // world to the shadow map's clip space
    Vec3 right, up, forward, centre;
    float halfSize = 0, nearClip = 0, farClip = 0;
  };

  void drawScene();
  // The whole window in the sky's colour, straight into its back buffer.
  void clearToSky(int w, int h);
  void applyQuality();
  bool makeSceneTarget(int w, int h);
  void freeSceneTarget();
  void makeShadowMap(int size);
  void freeShadowMap();
  SunView sunView(const CameraView& view, float halfSize) const;
  void drawShadowMap(const SunView& sun);
  void drawSky(const CameraView& view, const Camera& camera, int w, int h);
  void drawItem(const Visible& v);
  void setMaterial(const DrawItem& item);
  const GpuMesh* meshFor(const DrawItem& item);
  // The surface texture's GL name; made on first use, which binds it on the active unit.
  unsigned surfaceTextureFor(SurfaceTexture kind);
  void dropUnusedMeshes();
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
  Program program_, shadowProgram_, skyProgram_, projectorProgram_, particleProgram_, spriteProgram_;
  std::array<GpuMesh, static_cast<size_t>(MeshShape::Count)> meshes_{};
  std::unordered_map<const Mesh*, CustomMesh> customMeshes_;
  std::array<unsigned, static_cast<size_t>(SurfaceTexture::Metal) + 1> surfaceTextures_{};
  std::vector<DrawItem> items_;
  std::vector<Visible> opaque_, blended_;
  bool frameInBackBuffer_ = false;
  bool resolved_ = true;  // the frame is in the window's back buffer
  int lastDrawCount_ = 0, lastShadowCasterCount_ = 0, meshUploads_ = 0;

  // Quality, and the targets it sizes.
  GraphicsQuality quality_ = GraphicsQuality::High;
  bool qualityPending_ = false;
  QualitySettings applied_;
  int prefsListener_ = -1;
  unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;  // multisampled target
  int sceneWidth_ = 0, sceneHeight_ = 0, sceneSamples_ = 0;
  unsigned shadowFbo_ = 0, shadowDepth_ = 0;
  int shadowSize_ = 0;
  bool shadowsDrawn_ = false;  // the shadow map holds this frame's casters
  SunView sun_;
  float fogStart_ = 0, fogEnd_ = 0;  // this frame's, after the draw distance
  unsigned skyVao_ = 0;

  // The lit program's per-draw uniforms.
  struct {
    int model = -1, normalMatrix = -1, color = -1, textured = -1, uvScale = -1, uvFromPosition = -1,
        specular = -1, shininess = -1, emissive = -1;
  } lit_;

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
