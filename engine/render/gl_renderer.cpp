#include "engine/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/render/png_util.h"

namespace engine {
namespace {

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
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
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, uToSun), 0.0);
  vec3 light = uAmbient * (0.85 + 0.15 * n.y) + uSunColor * diffuse;
  vec3 lit = uColor.rgb * light;
  float fog = 0.0;
  if (uFog.y > uFog.x) fog = clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  fragColor = vec4(mix(lit, uFogColor, fog), uColor.a);
}
)";

GLuint compile(GLenum kind, const char* source, std::string* error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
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

GLuint link(std::string* error) {
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vs) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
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

void setVec3(int location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }
void setRgb(int location, Color c, float k = 1) { glUniform3f(location, c.r * k, c.g * k, c.b * k); }

void setMat3(int location, const Mat4& m) {
  float upper[9];
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) upper[c * 3 + r] = m.at(r, c);
  glUniformMatrix3fv(location, 1, GL_FALSE, upper);
}

}  // namespace

GlRenderer::~GlRenderer() { releaseGpu(); }

bool GlRenderer::initGpu(std::string* error) {
  releaseGpu();
  const int version = epoxy_gl_version();
  if (!epoxy_is_desktop_gl() || version < 33) {
    if (error)
      *error = "OpenGL 3.3 is needed, the context offers " + std::to_string(version / 10) + "." +
               std::to_string(version % 10);
    return false;
  }
  program_ = link(error);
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
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    if (error) *error = "OpenGL error " + std::to_string(e) + " while building meshes";
    releaseGpu();
    return false;
  }
  return true;
}

void GlRenderer::releaseGpu() {
  if (!program_) return;
  for (GpuMesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    m = {};
  }
  glDeleteProgram(program_);
  program_ = 0;
  frameInBackBuffer_ = false;
}

void GlRenderer::render() {
  if (!gpuReady()) return;
  drawScene();
  frameInBackBuffer_ = true;
}

void GlRenderer::drawScene() {
  const int w = width(), h = height();
  lastDrawCount_ = 0;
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

  blended_.clear();
  for (const DrawItem& item : items_) {
    if (item.color.a < 1) {
      blended_.push_back(&item);
    } else {
      drawItem(item);
    }
  }
  // See-through meshes last, far to near, testing depth but not writing it.
  if (!blended_.empty()) {
    const auto distanceOf = [&](const DrawItem* d) {
      return distance(Vec3{d->model.at(0, 3), d->model.at(1, 3), d->model.at(2, 3)}, view.eye);
    };
    std::stable_sort(blended_.begin(), blended_.end(),
                     [&](const DrawItem* a, const DrawItem* b) { return distanceOf(a) > distanceOf(b); });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const DrawItem* item : blended_) drawItem(*item);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
  glUseProgram(0);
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
