// The OpenGL renderer's setup and its frame: building and freeing the GPU
// objects, the quality and its multisampled target, then a frame in order
// (shadow map, lit meshes, sky, later passes, see-through meshes, sprites),
// its resolve into the window and screenshots. The shadow map, the later
// passes and the GPU copies of meshes and textures have files of their own
// (gl_renderer_shadows.cpp, gl_renderer_effects.cpp, gl_renderer_resources.cpp).
#include "engine/render/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/core/math.h"
#include "engine/prefs/prefs.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_helpers.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/mesh.h"
#include "engine/render/png_util.h"

namespace engine {
namespace {

// The two triangles of a quad from (-1, -1) to (1, 1), as a strip.
constexpr float kQuadCorners[] = {-1, -1, 1, -1, -1, 1, 1, 1};

}  // namespace

// Looks up without inserting, so a const program can be asked for a uniform it was not built with.
// The -1 it then gets is ignored by glUniform and can be tested, as setFog does.
int GlRenderer::Program::operator[](const std::string& name) const {
  const auto it = uniforms.find(name);
  return it == uniforms.end() ? -1 : it->second;
}

// The OpenGL context that made the objects must still be current here, since releasing them calls
// into it.
GlRenderer::~GlRenderer() { releaseGpu(); }

bool GlRenderer::initGpu(std::string* error) {
  // Starting again from nothing lets initGpu be called twice without leaking objects or leaving
  // two preference listeners behind.
  releaseGpu();
#ifndef __EMSCRIPTEN__  // a WebGL 2 context is OpenGL ES 3.0, asked for by the window
  // epoxy gives ten times the major version plus the minor, so 3.3 is 33 and a 3.2 context is
  // refused as "3.2". An OpenGL ES context is refused here whatever its number.
  const int version = epoxy_gl_version();
  if (!epoxy_is_desktop_gl() || version < 33) {
    if (error)
      *error = "OpenGL 3.3 is needed, the context offers " + std::to_string(version / 10) + "." +
               std::to_string(version % 10);
    return false;
  }
#endif
  // The chain stops at the first program that fails, so `error` keeps that one's reason and the
  // later programs keep id 0. The lit program comes first because releaseGpu takes its id as the
  // sign that there is something to free.
  const bool built =
      gl::buildProgram(
          {gl::kVertexShader, gl::kSkyColour, gl::kVertexShaderMain},
          {gl::kFragmentShader, gl::kProjectorShade, gl::kSkyColour, gl::kToSrgb, gl::kFragmentShaderMain},
          {"uModel",
           "uNormalMatrix",
           "uViewProjection",
           "uColor",
           "uTextured",
           "uTexture",
           "uUvScale",
           "uUvFromPosition",
           "uSpecular",
           "uShininess",
           "uEmissive",
           "uToSun",
           "uSunColor",
           "uAmbientSky",
           "uAmbientGround",
           "uEye",
           "uFog",
           "uSkyHorizon",
           "uSkyZenith",
           "uShadowOn",
           "uWorldToProjector",
           "uOrthographic",
           "uHalfSize",
           "uClip",
           "uStrength",
           "uDrift",
           "uShadowTex",
           "uSunShadowOn",
           "uSunShadow",
           "uSunViewProjection",
           "uSunTexel"},
          program_.uniforms, program_.id, error) &&
      gl::buildProgram({gl::kShadowVertexShader}, {gl::kShadowFragmentShader}, {"uModel", "uViewProjection"},
                       shadowProgram_.uniforms, shadowProgram_.id, error) &&
      gl::buildProgram({gl::kSkyVertexShader},
                       {gl::kSkyFragmentShader, gl::kSkyColour, gl::kToSrgb, gl::kSkyFragmentShaderMain},
                       {"uCamRight", "uCamUp", "uCamForward", "uTanHalf", "uSkyHorizon", "uSkyZenith",
                        "uToSun", "uSunColor"},
                       skyProgram_.uniforms, skyProgram_.id, error) &&
      gl::buildProgram(
          {gl::kProjectorVertexShader},
          {gl::kProjectorFragmentShader, gl::kProjectorShade, gl::kToSrgb, gl::kProjectorFragmentShaderMain},
          {"uModel", "uViewProjection", "uWorldToProjector", "uOrthographic", "uHalfSize", "uClip",
           "uStrength", "uDrift", "uShadowTex", "uEye", "uFog"},
          projectorProgram_.uniforms, projectorProgram_.id, error) &&
      gl::buildProgram({gl::kParticleVertexShader}, {gl::kParticleFragmentShader},
                       {"uViewProjection", "uCamRight", "uCamUp", "uEye", "uFogColor", "uFog"},
                       particleProgram_.uniforms, particleProgram_.id, error) &&
      gl::buildProgram(
          {gl::kSpriteVertexShader}, {gl::kSpriteFragmentShader},
          {"uModel", "uViewProjection", "uColor", "uTextured", "uTexture", "uEye", "uFogColor", "uFog"},
          spriteProgram_.uniforms, spriteProgram_.id, error);
  if (!built) {
    releaseGpu();
    return false;
  }
  // drawItem and setMaterial run for every mesh drawn, so their locations are kept as plain
  // numbers instead of being looked up by name. They hold for this link only and must be read
  // again after each build.
  lit_.model = program_["uModel"];
  lit_.normalMatrix = program_["uNormalMatrix"];
  lit_.color = program_["uColor"];
  lit_.textured = program_["uTextured"];
  lit_.uvScale = program_["uUvScale"];
  lit_.uvFromPosition = program_["uUvFromPosition"];
  lit_.specular = program_["uSpecular"];
  lit_.shininess = program_["uShininess"];
  lit_.emissive = program_["uEmissive"];

  for (size_t i = 0; i < meshes_.size(); ++i) {
    // The index is the shape's value, so meshes_ has to follow the order of MeshShape.
    const MeshData data = buildMesh(static_cast<MeshShape>(i));
    std::vector<Vertex> vertices;
    vertices.reserve(data.vertices.size());
    for (const MeshVertex& v : data.vertices) vertices.push_back({v.position, v.normal, {}, Color::white()});
    // Copied into 32-bit indices because drawItem draws with GL_UNSIGNED_INT.
    const std::vector<uint32_t> indices(data.indices.begin(), data.indices.end());
    GpuMesh& m = meshes_[i];
    gl::upload(vertices, indices, m.vao, m.vbo, m.ebo);
    m.indexCount = static_cast<int>(indices.size());
    gl::boundingSphere(vertices, m.centre, m.radius);
  }
  glGenVertexArrays(1, &skyVao_);

  // The quad's corners, shared by the sprite and the particle vertex arrays.
  glGenBuffers(1, &quadVbo_);
  // Stays bound while both vertex arrays below are set up: each glVertexAttribPointer records the
  // buffer bound at that moment, so the sprite and particle arrays both read their corners from
  // here.
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof kQuadCorners, kQuadCorners, GL_STATIC_DRAW);
  glGenVertexArrays(1, &quadVao_);
  glBindVertexArray(quadVao_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glGenBuffers(1, &instanceVbo_);
  instanceCapacity_ = 0;
  // Attributes 1 to 5 step once per instance while the corner in attribute 0 steps per vertex.
  // Their pointers are not set here; gl::particleAttributes gives them.
  for (unsigned a = 1; a <= 5; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glGenVertexArrays(1, &streamVao_);
  glBindVertexArray(streamVao_);
  glGenBuffers(1, &streamVbo_);
  glGenBuffers(1, &streamEbo_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamEbo_);
  // No divisor on this vertex array: all six attributes step per vertex.
  for (unsigned a = 0; a <= 5; ++a) glEnableVertexAttribArray(a);
  streamCapacity_ = streamQuads_ = 0;
  const std::string name = gl::rendererName();
  // A software renderer draws the particles from one vertex stream, not instanced.
  instancedParticles_ = !isSoftwareRenderer(name);

  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // One check covers every call above, as GL keeps an error flag until it is read.
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    if (error) *error = "OpenGL error " + std::to_string(e) + " while building meshes";
    releaseGpu();
    return false;
  }
  textureUploads_ = meshUploads_ = 0;

  quality_ = storedQuality(defaultQualityFor(name));
  // The settings themselves wait for applyQuality at the next frame; until then applied_ is blank.
  qualityPending_ = true;
  setActiveQuality(quality_);
  applied_ = {};
  // The listener holds `this`, so releaseGpu must remove it before the renderer goes. It makes no
  // GL calls and only marks the change, leaving the GPU work to the next frame.
  prefsListener_ =
      PreferenceStore::addWriteListener([this](const std::string& key, const PreferenceStore::Value&) {
        if (key == kGraphicsQualityKey) {
          quality_ = storedQuality(quality_);
          qualityPending_ = true;
        }
      });
  return true;
}

void GlRenderer::releaseGpu() {
  // Done before the early return below, so the listener goes even when there are no GPU objects.
  // Handle 0 counts as a real one; -1 means none.
  if (prefsListener_ >= 0) PreferenceStore::removeWriteListener(prefsListener_);
  prefsListener_ = -1;
  // Without the lit program nothing else was built, which also makes a second call harmless.
  if (!program_.id) return;
  for (GpuMesh& m : meshes_) {
    gl::freeMesh(m.vao, m.vbo, m.ebo);
    m = {};
  }
  for (auto& [key, mesh] : customMeshes_) gl::freeMesh(mesh.gpu.vao, mesh.gpu.vbo, mesh.gpu.ebo);
  customMeshes_.clear();
  for (unsigned& t : surfaceTextures_) {
    if (t) glDeleteTextures(1, &t);
    t = 0;
  }
  freeSceneTarget();
  freeShadowMap();
  // Resetting the whole Program drops its uniform locations too, as they mean nothing to the next
  // link.
  for (Program* p :
       {&program_, &shadowProgram_, &skyProgram_, &projectorProgram_, &particleProgram_, &spriteProgram_}) {
    if (p->id) glDeleteProgram(p->id);
    *p = {};
  }
  for (unsigned* vao : {&quadVao_, &particleVao_, &streamVao_, &skyVao_}) {
    if (*vao) glDeleteVertexArrays(1, vao);
    *vao = 0;
  }
  for (unsigned* buffer : {&quadVbo_, &instanceVbo_, &streamVbo_, &streamEbo_}) {
    if (*buffer) glDeleteBuffers(1, buffer);
    *buffer = 0;
  }
  instanceCapacity_ = streamCapacity_ = streamQuads_ = 0;
  for (auto& [key, texture] : textures_) glDeleteTextures(1, &texture.id);
  textures_.clear();
  // Makes the next screenshot draw a frame of its own first.
  frameInBackBuffer_ = false;
  applied_ = {};
}

void GlRenderer::setQuality(GraphicsQuality quality) {
  // No GL calls here: the targets are rebuilt by applyQuality in the next frame, and several
  // changes before then cost one rebuild.
  quality_ = quality;
  qualityPending_ = true;
  setActiveQuality(quality);
}

void GlRenderer::applyQuality() {
  if (!qualityPending_) return;
  qualityPending_ = false;
  applied_ = settingsFor(quality_);
  int maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Asking for 8 samples where the context allows 4 gives 4; a setting of 0 stays 0 and means
  // drawing straight into the window.
  applied_.samples = std::min(applied_.samples, maxSamples);
  freeSceneTarget();  // made again at the picture's size on the next frame
  // The shadow map is rebuilt only when its size changes, and a size of 0 leaves none, which
  // drawScene sees as a zero shadowFbo_.
  if (applied_.shadowMapSize != shadowSize_) {
    freeShadowMap();
    if (applied_.shadowMapSize > 0) makeShadowMap(applied_.shadowMapSize);
  }
  setCloudDensityFactor(applied_.cloudDensity);
}

namespace {

// The multisampled picture is resolved into the window's framebuffer by a
// blit, which needs the same colour format on both sides: a window (or a
// WebGL canvas) without an alpha channel takes RGB8, not RGBA8.
GLenum windowColourFormat() {
#ifdef __EMSCRIPTEN__
  const GLenum back = GL_BACK;
#else
  const GLenum back = GL_BACK_LEFT;
#endif
  // Stays 8 if the query fails, so RGBA8 is the fallback.
  GLint alpha = 8;
  // The query describes whichever framebuffer is bound, so it must be the window's. It is left
  // bound; makeSceneTarget binds its own straight after.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, back, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
  // A failed query would otherwise leave an error for a later, unrelated check to report, such as
  // the one in saveScreenshot.
  while (glGetError() != GL_NO_ERROR) {
  }
  return alpha > 0 ? GL_RGBA8 : GL_RGB8;
}

}  // namespace

bool GlRenderer::makeSceneTarget(int w, int h) {
  freeSceneTarget();
  const GLenum colourFormat = windowColourFormat();
  glGenFramebuffers(1, &sceneFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glGenRenderbuffers(1, &sceneColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, applied_.samples, colourFormat, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
  glGenRenderbuffers(1, &sceneDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  // Depth takes the same sample count as colour; a framebuffer whose attachments differ in it is
  // incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, applied_.samples, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Log::write("Multisampling (" + std::to_string(applied_.samples) +
               " samples) unavailable: drawn without it");
    freeSceneTarget();
    // With 0 samples drawScene turns to the window and does not try again every frame; the next
    // applyQuality restores the wanted count.
    applied_.samples = 0;
    return false;
  }
  // Recorded only on success. drawScene compares these with the window and the settings to decide
  // when to build the target again.
  sceneWidth_ = w;
  sceneHeight_ = h;
  sceneSamples_ = applied_.samples;
  return true;
}

void GlRenderer::freeSceneTarget() {
  if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
  if (sceneColor_) glDeleteRenderbuffers(1, &sceneColor_);
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
  sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
  // Zero sizes match no drawable window, so the next multisampled frame makes a new target.
  sceneWidth_ = sceneHeight_ = sceneSamples_ = 0;
}

void GlRenderer::render() {
  if (!gpuReady()) return;
  if (drawsScene) {
    drawScene();
  } else {
    applyQuality();  // its cloud density reaches the game's clouds whether or not they are drawn
    if (width() > 0 && height() > 0) clearToSky(width(), height());
  }
  frameInBackBuffer_ = true;
}

void GlRenderer::clearToSky(int w, int h) {
  // Clears the window itself, even when a multisampled target exists. Setting resolved_ then keeps
  // finishFrame from copying an older picture over it.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  const Color sky = settings.sky;
  // The colour is written as stored, with no srgbToLinear, because no shader converts it back on
  // the way out.
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  resolved_ = true;
}

void GlRenderer::drawScene() {
  const int w = width(), h = height();
  // Reset before the size check, so an empty window reports zero draws rather than the last
  // frame's counts.
  lastDrawCount_ = lastShadowCasterCount_ = 0;
  lastParticleBatches_ = lastParticleCount_ = lastProjectorCount_ = lastSpriteCount_ = 0;
  if (w <= 0 || h <= 0) return;
  // Must precede the target check: it can change the sample count and free the target.
  applyQuality();
  if (applied_.samples > 0 && (sceneWidth_ != w || sceneHeight_ != h || sceneSamples_ != applied_.samples))
    makeSceneTarget(w, h);
  // Read after makeSceneTarget, which sets the samples to 0 when it fails; the frame then goes to
  // the window.
  const unsigned target = applied_.samples > 0 ? sceneFbo_ : 0;

  const Camera* camera = Camera::viewing();
  if (!camera) {
    clearToSky(w, h);
    dropUnusedMeshes();
    return;
  }
  // The draw distance shortens the fog, and nothing past the fog's end is drawn.
  const bool fogOn = settings.fogEnd > settings.fogStart;
  // A fog from 50 to 200 at scale 0.5 runs from 25 to 100. With the end not past the start, fog
  // counts as off and both values stay as set.
  fogStart_ = settings.fogStart * (fogOn ? applied_.drawDistanceScale : 1.0f);
  fogEnd_ = settings.fogEnd * (fogOn ? applied_.drawDistanceScale : 1.0f);
  CameraView view = viewFrom(*camera, w, h);
  // The far plane only ever moves nearer, and never to or before the near plane, where the
  // projection would break down.
  if (fogOn && fogEnd_ < camera->farClip && fogEnd_ > camera->nearClip) {
    view.projection = perspective(camera->fieldOfView, static_cast<float>(w) / static_cast<float>(h),
                                  camera->nearClip, fogEnd_);
    // Has to follow the new projection, since the culling planes and the shaders use the product.
    view.viewProjection = view.projection * view.view;
  }
  collectDraws(*engine_, items_);
  collectProjectors(*engine_, projectors_);

  shadowsDrawn_ = shadowFbo_ != 0;
  if (shadowsDrawn_) {
    sun_ = sunView(view, camera->shadowDistance);
    drawShadowMap(sun_);
  }

  // Bound after drawShadowMap, so the target and viewport are right whatever that pass left
  // behind.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, w, h);
  // glClear obeys the depth mask, so writing must be on. Colour is not cleared, because drawSky
  // fills each pixel the opaque meshes leave.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);

  // What the camera sees, each item with its mesh.
  const std::array<Vec4, 6> planes = gl::frustumPlanes(view.viewProjection);
  // Both lists hold pointers into items_ and to meshes, so neither may change until the last draw.
  // That is why dropUnusedMeshes waits for the end of the frame.
  opaque_.clear();
  blended_.clear();
  for (const DrawItem& item : items_) {
    const GpuMesh* mesh = meshFor(item);
    if (!mesh) continue;
    // The sphere is tested in world space: a mesh of radius 1 scaled by 1, 2 and 3 is tested with
    // radius 3.
    if (!gl::sphereInside(planes, item.model.transformPoint(mesh->centre),
                          mesh->radius * gl::largestScale(item.model)))
      continue;
    (item.color.a < 1 ? blended_ : opaque_).push_back({&item, mesh});
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  const Program& p = program_;
  glUseProgram(p.id);
  glUniformMatrix4fv(p["uViewProjection"], 1, GL_FALSE, view.viewProjection.data());
  // sunDirection is the way the light travels; the shaders want the way back to the sun.
  gl::setVec3(p["uToSun"], (-settings.sunDirection).normalized());
  gl::setRgb(p["uSunColor"], srgbToLinear(settings.sunColor), settings.sunIntensity);
  gl::setRgb(p["uAmbientSky"], srgbToLinear(settings.ambient));
  gl::setRgb(p["uAmbientGround"], srgbToLinear(settings.groundAmbient));
  gl::setRgb(p["uSkyHorizon"], srgbToLinear(settings.sky));
  gl::setRgb(p["uSkyZenith"], srgbToLinear(settings.skyZenith));
  gl::setVec3(p["uEye"], view.eye);
  glUniform2f(p["uFog"], fogStart_, fogEnd_);
  // Samplers take unit numbers, not texture names: unit 1 is the mesh's texture and unit 2 the
  // shadow map, while unit 0 is left to the projector's picture.
  glUniform1i(p["uTexture"], 1);
  glUniform1i(p["uSunShadow"], 2);
  glUniform1i(p["uSunShadowOn"], shadowsDrawn_ ? 1 : 0);
  glUniform1i(p["uSoftShadows"], applied_.softShadows ? 1 : 0);
  if (shadowsDrawn_) {
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadowDepth_);
    glUniformMatrix4fv(p["uSunViewProjection"], 1, GL_FALSE, sun_.viewProjection.data());
    // The width one shadow map texel covers: a half size of 40 over 2048 texels gives about 0.039.
    glUniform1f(p["uSunTexel"], 2 * sun_.halfSize / static_cast<float>(shadowSize_));
  }
  // The first projector darkens the opaque meshes as they are drawn; any others get a pass each.
  const bool shadowOn = !projectors_.empty() && projectors_.front().strength > 0;
  glUniform1i(p["uShadowOn"], shadowOn ? 1 : 0);
  if (shadowOn) {
    setProjectorUniforms(p.uniforms, projectors_.front());
    ++lastProjectorCount_;
  }
  for (const Visible& v : opaque_) drawItem(v);
  drawSky(view, *camera, w, h);

  // Depth writing stays off until the end of the frame: everything from here on is hidden by the
  // opaque meshes but hides nothing itself.
  glDepthMask(GL_FALSE);
  drawProjectors(view);
  drawParticles(view);

  // See-through meshes last, far to near, testing depth but not writing it.
  if (!blended_.empty()) {
    const auto distanceOf = [&](const Visible& v) {
      // Measured from the model's origin, its translation column, so large or overlapping meshes
      // are ordered by origin and not by triangle.
      return distance(Vec3{v.item->model.at(0, 3), v.item->model.at(1, 3), v.item->model.at(2, 3)}, view.eye);
    };
    // A stable sort keeps meshes at equal distances in collection order, so their blending does
    // not depend on the sort.
    std::stable_sort(blended_.begin(), blended_.end(),
                     [&](const Visible& a, const Visible& b) { return distanceOf(a) > distanceOf(b); });
    // The passes between used programs of their own. The lit program still holds its uniforms from
    // the opaque pass, so only the cloud shadow switch has to change.
    glUseProgram(p.id);
    glUniform1i(p["uShadowOn"], 0);  // see-through meshes are drawn over the cloud shadows
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Visible& v : blended_) drawItem(v);
  }
  drawSprites(view);

  // Puts back what the passes changed; a depth mask left off would also stop the next depth clear.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  // The widget UI and the overlays are drawn over the scene in the same target;
  // a multisampled one is resolved into the window's back buffer as the frame is shown.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  resolved_ = target == 0;
  dropUnusedTextures();
  dropUnusedMeshes();
}

void GlRenderer::drawSky(const CameraView& view, const Camera& camera, int w, int h) {
  const Program& p = skyProgram_;
  glUseProgram(p.id);
  // The rows of the view matrix's rotation are the camera's axes in world space, so no inverse is
  // needed.
  gl::setVec3(p["uCamRight"], Vec3{view.view.at(0, 0), view.view.at(0, 1), view.view.at(0, 2)});
  gl::setVec3(p["uCamUp"], Vec3{view.view.at(1, 0), view.view.at(1, 1), view.view.at(1, 2)});
  gl::setVec3(p["uCamForward"], Vec3{view.view.at(2, 0), view.view.at(2, 1), view.view.at(2, 2)});
  // The field of view is vertical and in degrees: 60 at 16:9 gives 0.577 up and 1.026 across.
  const float tanHalf = std::tan(camera.fieldOfView * 0.5f * kPi / 180.0f);
  const float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
  glUniform2f(p["uTanHalf"], tanHalf * aspect, tanHalf);
  gl::setRgb(p["uSkyHorizon"], srgbToLinear(settings.sky));
  gl::setRgb(p["uSkyZenith"], srgbToLinear(settings.skyZenith));
  gl::setVec3(p["uToSun"], (-settings.sunDirection).normalized());
  gl::setRgb(p["uSunColor"], srgbToLinear(settings.sunColor), settings.sunIntensity);
  // After the opaque meshes, at the far plane: only the pixels they left are shaded.
  glEnable(GL_DEPTH_TEST);
  // The sky lies exactly at the cleared depth, which GL_LESS would reject.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // This vertex array has no attributes: the vertex shader makes the three corners by itself, but
  // a core profile still needs an array bound to draw.
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_CULL_FACE);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
}

void GlRenderer::drawItem(const Visible& v) {
  const DrawItem& item = *v.item;
  // Our axes are not mirrored on the way to the screen, so outward faces come out clockwise (matrix.h).
  glFrontFace(item.mirrored ? GL_CCW : GL_CW);
  // The lit_ locations belong to program_, which must be in use; drawScene sees to that for both
  // the opaque and the see-through meshes.
  glUniformMatrix4fv(lit_.model, 1, GL_FALSE, item.model.data());
  gl::setMat3(lit_.normalMatrix, item.normalMatrix);
  glUniform4f(lit_.color, item.color.r, item.color.g, item.color.b, item.color.a);
  setMaterial(item);
  glBindVertexArray(v.mesh->vao);
  glDrawElements(GL_TRIANGLES, v.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  ++lastDrawCount_;
}

void GlRenderer::setMaterial(const DrawItem& item) {
  const Material& m = item.material;
  // On unit 1 before the look-up: a texture made on its first use is bound
  // as it is made, and on unit 0 or 2 it would replace the projector's
  // picture or the shadow map for the rest of the frame.
  glActiveTexture(GL_TEXTURE1);
  // 0 means no texture; uTextured then tells the shader so, and whatever unit 1 still holds does
  // not matter.
  const unsigned texture = surfaceTextureFor(m.texture);
  glUniform1i(lit_.textured, texture ? 1 : 0);
  if (texture) glBindTexture(GL_TEXTURE_2D, texture);
  glActiveTexture(GL_TEXTURE0);
  glUniform1f(lit_.uvScale, m.uvScale);
  // The built-in shapes are uploaded with a zero uv, which would stretch a single texel over them,
  // so items without an instance take coordinates from the position instead.
  glUniform1i(lit_.uvFromPosition, item.instance ? 0 : 1);
  glUniform1f(lit_.specular, m.specular);
  // Never below 1: a shininess of 0 is sent as 1, while 32 stays 32.
  glUniform1f(lit_.shininess, std::max(m.shininess, 1.0f));
  glUniform3f(lit_.emissive, m.emissive.r, m.emissive.g, m.emissive.b);
}

void GlRenderer::setFog(const Program& program, const CameraView& view) const {
  gl::setVec3(program["uEye"], view.eye);
  // Programs built without uFogColor, such as the projector's, answer -1 and skip it. The sky
  // colour goes in as stored, unlike the linear one the lit shader gets.
  if (program["uFogColor"] >= 0) gl::setRgb(program["uFogColor"], settings.sky);
  // These are the scaled distances drawScene works out, so it must have set them earlier in the
  // frame.
  glUniform2f(program["uFog"], fogStart_, fogEnd_);
}

void GlRenderer::finishFrame() {
  if (!gpuReady() || resolved_) return;
  // Set first, so further calls do nothing until drawScene draws another multisampled frame.
  resolved_ = true;
  if (!sceneFbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Source and destination rectangles are the same size, as resolving a multisampled picture
  // requires. Depth is not copied.
  glBlitFramebuffer(0, 0, sceneWidth_, sceneHeight_, 0, 0, sceneWidth_, sceneHeight_, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::saveScreenshot(const std::string& pngPath) {
  if (!gpuReady()) {
    Log::warning("Screenshot " + pngPath + " not taken: the renderer has no OpenGL context");
    return false;
  }
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) {
    Log::warning("Screenshot " + pngPath + " not taken: the picture is empty");
    return false;
  }
  // A frame already drawn is read as it is; only when there is none since the GPU objects were
  // built is one drawn here.
  if (!frameInBackBuffer_) {
    drawScene();
    frameInBackBuffer_ = true;
  }
  // The pixels are read from the window, so a multisampled frame has to be resolved into it first.
  finishFrame();
  // Widened before multiplying, so a large picture does not overflow int.
  std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // By default rows are padded to 4 bytes: at width 5 a 15-byte row would take 16, and the read
  // would run past the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    Log::warning("Screenshot " + pngPath + " not taken: OpenGL error " + std::to_string(e) +
                 " reading pixels");
    return false;
  }
  // OpenGL's rows start at the bottom, PNG's at the top.
  const size_t row = static_cast<size_t>(w) * 3;
  std::vector<uint8_t> topDown(bottomUp.size());
  // With a height of 3, output row 0 comes from row 2 and row 2 from row 0.
  for (int y = 0; y < h; ++y)
    std::copy_n(bottomUp.data() + static_cast<size_t>(h - 1 - y) * row, row,
                topDown.data() + static_cast<size_t>(y) * row);
  return writePng(pngPath, w, h, topDown);
}

}  // namespace engine
