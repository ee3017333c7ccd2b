// The OpenGL renderer's small helpers that need none of its state: building
// programs, uniform setters, mesh uploads and the culling sums.
#include "engine/render/gl_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/gl_api.h"
#include "engine/render/shader_header.h"

namespace engine::gl {
namespace {

// A shader from its source in parts, joined in order.
GLuint compile(GLenum kind, std::initializer_list<const char*> parts, std::string* error) {
  const GLuint shader = glCreateShader(kind);
  // Each part in the context's dialect; only a first part carries the version line.
  std::vector<std::string> texts;
  for (const char* part : parts) texts.push_back(shaderForDialect(part, kContextShaderDialect));
  // Pointers are taken only once texts is full: a later push_back could move the strings and leave
  // earlier pointers dangling.
  std::vector<const char*> sources;
  for (const std::string& text : texts) sources.push_back(text.c_str());
  // The null lengths make GL read each part up to its terminating zero. Nothing is put between
  // parts, so a part that must end its line carries its own newline.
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

// Returns 0 on failure, with both shaders already freed and the reason in `error` if one was
// given. Otherwise the caller owns the program.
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
  // A shader still attached is only marked for deletion here and goes when the program is deleted,
  // so the program name is all there is to keep.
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

// The vertex layout every lit mesh is drawn from; primitives get white and no uv.
void vertexLayout() {
  // The pointers are stored in the bound vertex array and refer to the buffer bound to
  // GL_ARRAY_BUFFER at this moment, so both must be bound before the call.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
}

}  // namespace

bool buildProgram(std::initializer_list<const char*> vs, std::initializer_list<const char*> fs,
                  std::initializer_list<const char*> names, std::unordered_map<std::string, int>& uniforms,
                  unsigned& id, std::string* error) {
  id = link(vs, fs, error);
  if (!id) return false;
  // A name the linked program does not use gets -1, a location the glUniform calls silently
  // ignore.
  for (const char* name : names) uniforms[name] = glGetUniformLocation(id, name);
  return true;
}

void particleAttributes(size_t base, int stride) {
  const auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, position)));
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, size)));
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, rotation)));
  // Normalised bytes: 255 reaches the shader as 1.0 and 0 as 0.0.
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(ParticleInstance, color)));
  // An integer in memory but a float in the shader: variant 3 arrives as 3.0.
  glVertexAttribPointer(5, 1, GL_UNSIGNED_INT, GL_FALSE, stride, at(offsetof(ParticleInstance, variant)));
}

void setVec3(int location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }
void setRgb(int location, Color c, float k) { glUniform3f(location, c.r * k, c.g * k, c.b * k); }

void setMat3(int location, const Mat4& m) {
  float upper[9];
  // Column by column, as GL expects without transposing: row 2 of column 1 lands at index 5.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) upper[c * 3 + r] = m.at(r, c);
  glUniformMatrix3fv(location, 1, GL_FALSE, upper);
}

void boundingSphere(const std::vector<Vertex>& vertices, Vec3& centre, float& radius) {
  if (vertices.empty()) {
    centre = {};
    radius = 0;
    return;
  }
  // Starting from the first vertex rather than zero keeps the origin out of the box of a mesh that
  // lies away from it.
  Vec3 lo = vertices.front().position, hi = lo;
  for (const Vertex& v : vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  centre = (lo + hi) * 0.5f;
  float r2 = 0;
  // The radius reaches the farthest vertex, not the box's corner: points at 1 and -1 on the x and
  // y axes give radius 1, where the corner would give 1.41.
  for (const Vertex& v : vertices) r2 = std::max(r2, (v.position - centre).lengthSquared());
  radius = std::sqrt(r2);
}

void upload(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices, unsigned& vao,
            unsigned& vbo, unsigned& ebo) {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ebo);
  // Bound before the buffers because the element buffer binding and the attribute layout are
  // recorded in the vertex array. The old values of the three names are overwritten, so a mesh
  // must be freed before it is uploaded again.
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  vertexLayout();
  glBindVertexArray(0);
}

void freeMesh(unsigned& vao, unsigned& vbo, unsigned& ebo) {
  if (vao) glDeleteVertexArrays(1, &vao);
  if (vbo) glDeleteBuffers(1, &vbo);
  if (ebo) glDeleteBuffers(1, &ebo);
  vao = vbo = ebo = 0;
}

float largestScale(const Mat4& m) {
  float most = 0;
  // Each column's length is the scale along one axis, whatever its sign: scales 2, -3 and 1 give
  // 3.
  for (int c = 0; c < 3; ++c)
    most = std::max(most,
                    std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c)));
  return most;
}

std::array<Vec4, 6> frustumPlanes(const Mat4& m) {
  std::array<Vec4, 6> planes;
  for (int i = 0; i < 3; ++i)
    for (int sign = 0; sign < 2; ++sign) {
      // Clip space keeps -w <= x <= w, so w + x >= 0 and w - x >= 0 are two planes, each the last
      // row plus or minus row i. The same holds for y and z.
      const float k = sign ? -1.0f : 1.0f;
      Vec4 p{m.at(3, 0) + k * m.at(i, 0), m.at(3, 1) + k * m.at(i, 1), m.at(3, 2) + k * m.at(i, 2),
             m.at(3, 3) + k * m.at(i, 3)};
      const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      // Dividing d as well makes the plane sum a true distance, which sphereInside can compare
      // with a radius. A zero normal is left undivided.
      if (length > 0) p = {p.x / length, p.y / length, p.z / length, p.w / length};
      planes[static_cast<size_t>(i * 2 + sign)] = p;
    }
  return planes;
}

bool sphereInside(const std::array<Vec4, 6>& planes, Vec3 c, float r) {
  // Only a sphere wholly behind one plane is dropped: with radius 2, a distance of -1.5 stays and
  // -2.5 goes. A sphere just outside a corner may still pass, which costs a draw but loses no
  // picture.
  for (const Vec4& p : planes)
    if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
  return true;
}

std::string rendererName() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString gives null on failure, and a std::string must not be built from null.
  return name ? name : "";
}

}  // namespace engine::gl
