#include "engine/render/gl_renderer.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/render/gl_api.h"
#include "engine/render/png_util.h"
#include "engine/render/shader_header.h"

namespace engine {
namespace {

// Mirrors projectorSample (projector.cpp): outside the box or frustum the
// surface keeps its colour (1); inside, white texels leave it as it is and
// darker ones darken it by `uStrength` of their darkness. Its uniforms come
// with it, so each shader that shades by a projector declares them once.
constexpr const char* kProjectorShade = R"(
uniform mat4 uWorldToProjector;
uniform bool uOrthographic;
uniform vec2 uHalfSize;
uniform vec2 uClip;
uniform float uStrength;
uniform float uDrift;
uniform sampler2D uShadowTex;
float projectorShade(vec3 world) {
  vec3 p = (uWorldToProjector * vec4(world, 1.0)).xyz;
  if (p.z < uClip.x || p.z > uClip.y) return 1.0;
  float scale = uOrthographic ? 1.0 : p.z;
  if (scale <= 0.0) return 1.0;
  vec2 uv = p.xy / (2.0 * uHalfSize * scale) + 0.5;
  if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) return 1.0;
  uv.y = fract(uv.y - uDrift);
  return mix(1.0, texture(uShadowTex, uv).r, uStrength);
}
)";

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
invariant gl_Position;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uViewProjection * world;
}
)";

// Lambert sun plus ambient, with a little more ambient on faces that look up
// so shaded sides keep their shape; linear fog by distance from the eye.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform bool uShadowOn;
out vec4 fragColor;
)";

constexpr const char* kFragmentShaderMain = R"(
void main() {
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, uToSun), 0.0);
  vec3 light = uAmbient * (0.85 + 0.15 * n.y) + uSunColor * diffuse;
  vec3 lit = uColor.rgb * light;
  if (uShadowOn) lit *= projectorShade(vWorld);
  float fog = 0.0;
  if (uFog.y > uFog.x) fog = clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  fragColor = vec4(mix(lit, uFogColor, fog), uColor.a);
}
)";

// The projector pass draws the opaque meshes again with the mesh shader's
// positions (the same sums, so equal depths pass GL_LEQUAL) and multiplies the
// colour below by the shade it works out.
constexpr const char* kProjectorVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec3 vWorld;
invariant gl_Position;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  gl_Position = uViewProjection * world;
}
)";

// A projector after the first, as a pass of its own; fog fades its shade out.
constexpr const char* kProjectorFragmentShader = R"(#version 330 core
in vec3 vWorld;
uniform vec3 uEye;
uniform vec2 uFog;
out vec4 fragColor;
)";

constexpr const char* kProjectorFragmentShaderMain = R"(
void main() {
  float shade = projectorShade(vWorld);
  if (shade >= 1.0) discard;
  if (uFog.y > uFog.x) shade = mix(shade, 1.0, clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0));
  fragColor = vec4(shade, shade, shade, 1.0);
}
)";

// A camera-facing quad per particle instance: the corner (-1..1) turned by the
// particle's rotation and stretched to half its size along the camera's axes.
constexpr const char* kParticleVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 iPosition;
layout(location = 2) in float iSize;
layout(location = 3) in float iRotation;
layout(location = 4) in vec4 iColor;
layout(location = 5) in float iVariant;
uniform mat4 uViewProjection;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
flat out float vStretch;
void main() {
  float a = radians(iRotation);
  float c = cos(a), s = sin(a);
  vec2 turned = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y);
  vec3 world = iPosition + (uCamRight * turned.x + uCamUp * turned.y) * (0.5 * iSize);
  vCorner = aCorner;
  vColor = iColor;
  vWorld = world;
  // Six shapes: from round to a puff a third wider than high (the rotation turns it).
  vStretch = 1.0 + 0.07 * mod(iVariant, 6.0);
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// A soft round puff, no texture: full alpha in the middle, fading smoothly to
// nothing at the rim. Unlit; fogged like the meshes.
constexpr const char* kParticleFragmentShader = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
flat in float vStretch;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
  float r = length(vec2(vCorner.x, vCorner.y * vStretch));
  float alpha = vColor.a * (1.0 - smoothstep(0.2, 1.0, r));
  if (alpha < 0.004) discard;
  vec3 rgb = vColor.rgb;
  if (uFog.y > uFog.x) rgb = mix(rgb, uFogColor, clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0));
  fragColor = vec4(rgb, alpha);
}
)";

constexpr const char* kSpriteVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(0.5 * aCorner, 0.0, 1.0);
  vUv = 0.5 * aCorner + 0.5;
  vWorld = world.xyz;
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kSpriteFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec3 vWorld;
uniform vec4 uColor;
uniform bool uTextured;
uniform sampler2D uTexture;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
  vec4 c = uColor;
  if (uTextured) c *= texture(uTexture, vUv);
  if (c.a < 0.004) discard;
  if (uFog.y > uFog.x) c.rgb = mix(c.rgb, uFogColor, clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0));
  fragColor = c;
}
)";

// A shader from its source in parts, joined in order.
GLuint compile(GLenum kind, std::initializer_list<const char*> parts, std::string* error) {
  const GLuint shader = glCreateShader(kind);
  // Each part in the context's dialect; only a first part carries the version line.
  std::vector<std::string> texts;
  for (const char* part : parts) texts.push_back(shaderForDialect(part, kContextShaderDialect));
  std::vector<const char*> sources;
  for (const std::string& text : texts) sources.push_back(text.c_str());
  glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + info;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint link(std::initializer_list<const char*> vertexSource,
            std::initializer_list<const char*> fragmentSource, std::string* error) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetProgramInfoLog(program, sizeof info, nullptr, info);
    if (error) *error = std::string("shader link: ") + info;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// The two triangles of a quad from (-1, -1) to (1, 1), as a strip.
constexpr float kQuadCorners[] = {-1, -1, 1, -1, -1, 1, 1, 1};

// Points the particle attributes 1..5 at `base` bytes into the bound buffer, `stride` apart.
void particleAttributes(size_t base, GLsizei stride) {
  const auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, position)));
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, size)));
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, rotation)));
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(ParticleInstance, color)));
  glVertexAttribPointer(5, 1, GL_UNSIGNED_INT, GL_FALSE, stride, at(offsetof(ParticleInstance, variant)));
}

void setVec3(int location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }
void setRgb(int location, Color c, float k = 1) { glUniform3f(location, c.r * k, c.g * k, c.b * k); }

void setMat3(int location, const Mat4& m) {
  float upper[9];
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) upper[c * 3 + r] = m.at(r, c);
  glUniformMatrix3fv(location, 1, GL_FALSE, upper);
}

}  // namespace

int GlRenderer::Program::operator[](const std::string& name) const {
  const auto it = uniforms.find(name);
  return it == uniforms.end() ? -1 : it->second;
}

namespace {

// Links a program and looks up the uniforms it is drawn with; false when it does not build.
bool buildProgram(std::initializer_list<const char*> vs, std::initializer_list<const char*> fs,
                  std::initializer_list<const char*> names, std::unordered_map<std::string, int>& uniforms,
                  unsigned& id, std::string* error) {
  id = link(vs, fs, error);
  if (!id) return false;
  for (const char* name : names) uniforms[name] = glGetUniformLocation(id, name);
  return true;
}

}  // namespace

GlRenderer::~GlRenderer() { releaseGpu(); }

bool GlRenderer::initGpu(std::string* error) {
  releaseGpu();
#ifndef __EMSCRIPTEN__  // a WebGL 2 context is OpenGL ES 3.0, asked for by the window
  const int version = epoxy_gl_version();
  if (!epoxy_is_desktop_gl() || version < 33) {
    if (error)
      *error = "OpenGL 3.3 is needed, the context offers " + std::to_string(version / 10) + "." +
               std::to_string(version % 10);
    return false;
  }
#endif
  program_ = link({kVertexShader}, {kFragmentShader, kProjectorShade, kFragmentShaderMain}, error);
  if (!program_) return false;
  const auto loc = [this](const char* name) { return glGetUniformLocation(program_, name); };
  uniforms_.model = loc("uModel");
  uniforms_.normalMatrix = loc("uNormalMatrix");
  uniforms_.viewProjection = loc("uViewProjection");
  uniforms_.color = loc("uColor");
  uniforms_.toSun = loc("uToSun");
  uniforms_.sunColor = loc("uSunColor");
  uniforms_.ambient = loc("uAmbient");
  uniforms_.eye = loc("uEye");
  uniforms_.fogColor = loc("uFogColor");
  uniforms_.fog = loc("uFog");
  for (const char* name : {"uShadowOn", "uWorldToProjector", "uOrthographic", "uHalfSize", "uClip",
                           "uStrength", "uDrift", "uShadowTex"})
    meshShadowUniforms_[name] = loc(name);

  const bool built = buildProgram({kProjectorVertexShader},
                                  {kProjectorFragmentShader, kProjectorShade, kProjectorFragmentShaderMain},
                                  {"uModel", "uViewProjection", "uWorldToProjector", "uOrthographic",
                                   "uHalfSize", "uClip", "uStrength", "uDrift", "uShadowTex", "uEye", "uFog"},
                                  projectorProgram_.uniforms, projectorProgram_.id, error) &&
                     buildProgram({kParticleVertexShader}, {kParticleFragmentShader},
                                  {"uViewProjection", "uCamRight", "uCamUp", "uEye", "uFogColor", "uFog"},
                                  particleProgram_.uniforms, particleProgram_.id, error) &&
                     buildProgram({kSpriteVertexShader}, {kSpriteFragmentShader},
                                  {"uModel", "uViewProjection", "uColor", "uTextured", "uTexture", "uEye",
                                   "uFogColor", "uFog"},
                                  spriteProgram_.uniforms, spriteProgram_.id, error);
  if (!built) {
    releaseGpu();
    return false;
  }

  for (size_t i = 0; i < meshes_.size(); ++i) {
    const MeshData data = buildMesh(static_cast<MeshShape>(i));
    GpuMesh& m = meshes_[i];
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    m.indexCount = static_cast<int>(data.indices.size());
  }

  // The quad's corners, shared by the sprite and the particle vertex arrays.
  glGenBuffers(1, &quadVbo_);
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
  for (unsigned a = 0; a <= 5; ++a) glEnableVertexAttribArray(a);
  streamCapacity_ = streamQuads_ = 0;
  const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = rendererName ? rendererName : "";
  instancedParticles_ =
      name.find("llvmpipe") == std::string::npos && name.find("softpipe") == std::string::npos;

  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    if (error) *error = "OpenGL error " + std::to_string(e) + " while building meshes";
    releaseGpu();
    return false;
  }
  textureUploads_ = 0;
  return true;
}

void GlRenderer::releaseGpu() {
  if (!program_) return;
  for (GpuMesh& m : meshes_) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    m = {};
  }
  for (Program* p : {&projectorProgram_, &particleProgram_, &spriteProgram_}) {
    if (p->id) glDeleteProgram(p->id);
    *p = {};
  }
  for (unsigned* vao : {&quadVao_, &particleVao_, &streamVao_}) {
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
  glDeleteProgram(program_);
  program_ = 0;
  frameInBackBuffer_ = false;
}

void GlRenderer::render() {
  if (!gpuReady()) return;
  drawScene();
  frameInBackBuffer_ = true;
}

void GlRenderer::setFog(const Program& program, const CameraView& view) const {
  setVec3(program["uEye"], view.eye);
  if (program["uFogColor"] >= 0) setRgb(program["uFogColor"], settings.sky);
  glUniform2f(program["uFog"], settings.fogStart, settings.fogEnd);
}

void GlRenderer::drawScene() {
  const int w = width(), h = height();
  lastDrawCount_ = 0;
  lastParticleBatches_ = lastParticleCount_ = lastProjectorCount_ = lastSpriteCount_ = 0;
  if (w <= 0 || h <= 0) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glDepthMask(GL_TRUE);
  glClearColor(settings.sky.r, settings.sky.g, settings.sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const Camera* camera = Camera::viewing();
  if (!camera) return;
  const CameraView view = viewFrom(*camera, w, h);
  collectDraws(*engine_, items_);
  collectProjectors(*engine_, projectors_);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glUseProgram(program_);
  glUniformMatrix4fv(uniforms_.viewProjection, 1, GL_FALSE, view.viewProjection.data());
  setVec3(uniforms_.toSun, (-settings.sunDirection).normalized());
  setRgb(uniforms_.sunColor, settings.sunColor, settings.sunIntensity);
  setRgb(uniforms_.ambient, settings.ambient);
  setVec3(uniforms_.eye, view.eye);
  setRgb(uniforms_.fogColor, settings.sky);
  glUniform2f(uniforms_.fog, settings.fogStart, settings.fogEnd);
  // The first projector darkens the opaque meshes as they are drawn; any others get a pass each.
  const bool shadowOn = !projectors_.empty() && projectors_.front().strength > 0;
  glUniform1i(meshShadowUniforms_["uShadowOn"], shadowOn ? 1 : 0);
  if (shadowOn) {
    setProjectorUniforms(meshShadowUniforms_, projectors_.front());
    ++lastProjectorCount_;
  }

  blended_.clear();
  for (const DrawItem& item : items_) {
    if (item.color.a < 1) {
      blended_.push_back(&item);
    } else {
      drawItem(item);
    }
  }

  glDepthMask(GL_FALSE);
  drawProjectors(view);
  drawParticles(view);

  // See-through meshes last, far to near, testing depth but not writing it.
  if (!blended_.empty()) {
    const auto distanceOf = [&](const DrawItem* d) {
      return distance(Vec3{d->model.at(0, 3), d->model.at(1, 3), d->model.at(2, 3)}, view.eye);
    };
    std::stable_sort(blended_.begin(), blended_.end(),
                     [&](const DrawItem* a, const DrawItem* b) { return distanceOf(a) > distanceOf(b); });
    glUseProgram(program_);
    glUniform1i(meshShadowUniforms_["uShadowOn"], 0);  // see-through meshes are drawn over the shadows
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const DrawItem* item : blended_) drawItem(*item);
  }
  drawSprites(view);

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
  glUseProgram(0);
  dropUnusedTextures();
}

void GlRenderer::setProjectorUniforms(const std::unordered_map<std::string, int>& u,
                                      const ProjectorItem& item) {
  const auto at = [&u](const char* name) {
    const auto it = u.find(name);
    return it == u.end() ? -1 : it->second;
  };
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textureFor(item.texture, true));
  glUniform1i(at("uShadowTex"), 0);
  const ProjectorView& v = item.view;
  glUniformMatrix4fv(at("uWorldToProjector"), 1, GL_FALSE, v.worldToLocal.data());
  glUniform1i(at("uOrthographic"), v.orthographic ? 1 : 0);
  glUniform2f(at("uHalfSize"), v.halfWidth, v.halfHeight);
  glUniform2f(at("uClip"), v.nearClip, v.farClip);
  glUniform1f(at("uStrength"), item.strength);
  glUniform1f(at("uDrift"), item.drift);
}

void GlRenderer::drawProjectors(const CameraView& view) {
  if (projectors_.size() < 2) return;  // the first is drawn with the meshes
  const Program& p = projectorProgram_;
  glUseProgram(p.id);
  glUniformMatrix4fv(p["uViewProjection"], 1, GL_FALSE, view.viewProjection.data());
  setFog(p, view);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ZERO, GL_SRC_COLOR);  // the colour below times the shade
  glDepthFunc(GL_LEQUAL);
  for (size_t i = 1; i < projectors_.size(); ++i) {
    const ProjectorItem& item = projectors_[i];
    if (item.strength <= 0) continue;  // nothing to darken
    setProjectorUniforms(p.uniforms, item);
    for (const DrawItem& d : items_) {
      if (d.color.a < 1) continue;  // see-through meshes are drawn over the shadows, not under them
      const GpuMesh& mesh = meshes_[static_cast<size_t>(d.mesh)];
      glFrontFace(d.mirrored ? GL_CCW : GL_CW);
      glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, d.model.data());
      glBindVertexArray(mesh.vao);
      glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr);
    }
    ++lastProjectorCount_;
  }
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
}

void GlRenderer::drawParticles(const CameraView& view) {
  ParticleCull cull;
  cull.eye = view.eye;
  cull.forward = Vec3{view.view.at(2, 0), view.view.at(2, 1), view.view.at(2, 2)};
  // Past the end of the fog a particle is the sky's own colour; without fog the camera's far plane limits.
  const Camera* camera = Camera::viewing();
  cull.maxDistance =
      settings.fogEnd > settings.fogStart ? settings.fogEnd : (camera ? camera->farClip : 0.0f);
  collectParticles(*engine_, particles_, batches_, &cull);
  if (batches_.empty()) return;

  const Program& p = particleProgram_;
  glUseProgram(p.id);
  glUniformMatrix4fv(p["uViewProjection"], 1, GL_FALSE, view.viewProjection.data());
  setVec3(p["uCamRight"], Vec3{view.view.at(0, 0), view.view.at(0, 1), view.view.at(0, 2)});
  setVec3(p["uCamUp"], Vec3{view.view.at(1, 0), view.view.at(1, 1), view.view.at(1, 2)});
  setFog(p, view);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (!instancedParticles_) {
    drawParticleStream();
  } else {
    const size_t bytes = particles_.size() * sizeof(ParticleInstance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    // A fresh store each frame, so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particles_.data());
    glBindVertexArray(particleVao_);
    for (const ParticleBatch& b : batches_) {
      particleAttributes(b.first * sizeof(ParticleInstance), sizeof(ParticleInstance));
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
      ++lastParticleBatches_;
      lastParticleCount_ += static_cast<int>(b.count);
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

void GlRenderer::drawParticleStream() {
  static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  std::vector<ParticleCorner>& corners = corners_;  // kept, so its memory is reused frame to frame
  corners.resize(particles_.size() * 4);
  for (size_t i = 0; i < particles_.size(); ++i)
    for (size_t k = 0; k < 4; ++k) corners[i * 4 + k] = {{kCorners[k][0], kCorners[k][1]}, particles_[i]};

  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  const size_t bytes = corners.size() * sizeof(ParticleCorner);
  if (bytes > streamCapacity_) streamCapacity_ = std::max(bytes, streamCapacity_ * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), corners.data());
  if (particles_.size() > streamQuads_) {
    // Two triangles a quad, as the strip of the instanced path has them.
    streamQuads_ = std::max(particles_.size(), streamQuads_ * 2);
    std::vector<uint32_t> indices(streamQuads_ * 6);
    for (size_t q = 0; q < streamQuads_; ++q) {
      const auto v = static_cast<uint32_t>(q * 4);
      const uint32_t quad[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
      std::copy_n(quad, 6, indices.data() + q * 6);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
  }
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleCorner), nullptr);
  particleAttributes(offsetof(ParticleCorner, particle), sizeof(ParticleCorner));
  for (const ParticleBatch& b : batches_) {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(b.first * 6 * sizeof(uint32_t)));
    ++lastParticleBatches_;
    lastParticleCount_ += static_cast<int>(b.count);
  }
}

void GlRenderer::drawSprites(const CameraView& view) {
  collectSprites(*engine_, view, sprites_);
  if (sprites_.empty()) return;
  std::stable_sort(sprites_.begin(), sprites_.end(),
                   [](const SpriteItem& a, const SpriteItem& b) { return a.distance > b.distance; });
  const Program& p = spriteProgram_;
  glUseProgram(p.id);
  glUniformMatrix4fv(p["uViewProjection"], 1, GL_FALSE, view.viewProjection.data());
  setFog(p, view);
  glUniform1i(p["uTexture"], 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_CULL_FACE);  // seen from both sides
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(quadVao_);
  for (const SpriteItem& s : sprites_) {
    glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, s.model.data());
    glUniform4f(p["uColor"], s.color.r, s.color.g, s.color.b, s.color.a);
    glUniform1i(p["uTextured"], s.texture ? 1 : 0);
    if (s.texture) glBindTexture(GL_TEXTURE_2D, textureFor(s.texture, false));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++lastSpriteCount_;
  }
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

unsigned GlRenderer::textureFor(const std::shared_ptr<const Texture>& texture, bool repeatV) {
  GpuTexture& g = textures_[texture.get()];
  const bool same = !g.source.owner_before(texture) && !texture.owner_before(g.source) && !g.source.expired();
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  if (!same || g.version != texture->version) {
    // Rows go up from the bottom in both, so the pixels go as they are.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g.source = texture;
    g.version = texture->version;
    ++textureUploads_;
  }
  // A drifting picture wraps along v; otherwise the edge texels hold.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeatV ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  return g.id;
}

void GlRenderer::dropUnusedTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlRenderer::drawItem(const DrawItem& item) {
  const GpuMesh& mesh = meshes_[static_cast<size_t>(item.mesh)];
  // Our axes are not mirrored on the way to the screen, so outward faces come out clockwise (matrix.h).
  glFrontFace(item.mirrored ? GL_CCW : GL_CW);
  glUniformMatrix4fv(uniforms_.model, 1, GL_FALSE, item.model.data());
  setMat3(uniforms_.normalMatrix, item.normalMatrix);
  glUniform4f(uniforms_.color, item.color.r, item.color.g, item.color.b, item.color.a);
  glBindVertexArray(mesh.vao);
  glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr);
  ++lastDrawCount_;
}

bool GlRenderer::saveScreenshot(const std::string& pngPath) {
  if (!gpuReady()) {
    Log::write("Screenshot " + pngPath + " not taken: the renderer has no OpenGL context");
    return false;
  }
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) {
    Log::write("Screenshot " + pngPath + " not taken: the picture is empty");
    return false;
  }
  if (!frameInBackBuffer_) {
    drawScene();
    frameInBackBuffer_ = true;
  }
  std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    Log::write("Screenshot " + pngPath + " not taken: OpenGL error " + std::to_string(e) + " reading pixels");
    return false;
  }
  // OpenGL's rows start at the bottom, PNG's at the top.
  const size_t row = static_cast<size_t>(w) * 3;
  std::vector<uint8_t> topDown(bottomUp.size());
  for (int y = 0; y < h; ++y)
    std::copy_n(bottomUp.data() + static_cast<size_t>(h - 1 - y) * row, row,
                topDown.data() + static_cast<size_t>(y) * row);
  return writePng(pngPath, w, h, topDown);
}

}  // namespace engine
