// The OpenGL renderer's small helpers that need none of its state: building
// programs, uniform setters, mesh uploads and the culling sums.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/matrix.h"
#include "engine/render/mesh.h"

namespace engine::gl {

// Links a program from its vertex and fragment sources, each in parts joined
// in order, and looks up the uniforms it is drawn with into `uniforms`. False,
// with the reason in `error`, when it does not build.
bool buildProgram(std::initializer_list<const char*> vs, std::initializer_list<const char*> fs,
                  std::initializer_list<const char*> names, std::unordered_map<std::string, int>& uniforms,
                  unsigned& id, std::string* error);

// Uniform setters for the bound program; `k` scales the colour.
void setVec3(int location, Vec3 v);
void setRgb(int location, Color c, float k = 1);
// The upper 3x3 of `m`.
void setMat3(int location, const Mat4& m);

// Points the particle attributes 1..5 at `base` bytes into the bound buffer, `stride` apart.
void particleAttributes(size_t base, int stride);

// Uploads vertices and 32-bit indices into a fresh vertex array.
void upload(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices, unsigned& vao,
            unsigned& vbo, unsigned& ebo);
// Frees what `upload` made; the names become 0.
void freeMesh(unsigned& vao, unsigned& vbo, unsigned& ebo);

// The smallest sphere round the box of the points: enough for culling.
void boundingSphere(const std::vector<Vertex>& vertices, Vec3& centre, float& radius);
// The longest of the model matrix's axes: how much it stretches a sphere at most.
float largestScale(const Mat4& m);
// The six planes of a view's frustum (Gribb and Hartmann), each (a, b, c, d)
// with the inside where a x + b y + c z + d >= 0 and (a, b, c) unit.
std::array<Vec4, 6> frustumPlanes(const Mat4& m);
bool sphereInside(const std::array<Vec4, 6>& planes, Vec3 c, float r);

// The current context's GL_RENDERER string, empty when it has none.
std::string rendererName();

}  // namespace engine::gl
