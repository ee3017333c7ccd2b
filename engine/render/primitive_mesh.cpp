/*
 * Builds the unit shapes as indexed triangle lists on the CPU. buildMesh picks one builder; each
 * builder appends vertices, then joins them by index through addTriangle, directly or by way of
 * addQuad. Builders need not care about winding, because addTriangle orients each triangle by its
 * corners' normals, so vertices must be stored with correct normals before any triangle uses them.
 * Indices are 16 bits wide; the largest mesh, the sphere, has 17 * 33 = 561 vertices.
 */
#include "engine/render/primitive_mesh.h"

#include <cmath>
#include <utility>

#include "engine/core/math.h"

namespace engine {
namespace {

constexpr int kSegments = 32;  // around the sphere and the cylinder
constexpr int kRings = 16;     // pole to pole on the sphere

uint16_t addVertex(MeshData& mesh, Vec3 position, Vec3 normal) {
  mesh.vertices.push_back({position, normal});
  return static_cast<uint16_t>(mesh.vertices.size() - 1);
}

// Adds the triangle facing the way its corners' normals point; drops
// triangles of no area (the sphere's poles).
void addTriangle(MeshData& mesh, uint16_t a, uint16_t b, uint16_t c) {
  // These references stay valid because only `indices` grows here; adding a vertex while holding
  // them could move the array.
  const MeshVertex& va = mesh.vertices[a];
  const MeshVertex& vb = mesh.vertices[b];
  const MeshVertex& vc = mesh.vertices[c];
  const Vec3 n = cross(vb.position - va.position, vc.position - va.position);
  // n's length is twice the triangle's area, so this is a limit on the squared doubled area. It
  // also catches the south pole, where sin(kPi) is only nearly zero in floats.
  if (n.lengthSquared() < 1e-12f) return;
  const Vec3 outward = va.normal + vb.normal + vc.normal;
  if (dot(n, outward) < 0) std::swap(b, c);
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// Corners must go round the quad in order, either way, since it is split along the diagonal a to
// c.
void addQuad(MeshData& mesh, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  addTriangle(mesh, a, b, c);
  addTriangle(mesh, a, c, d);
}

// A square of side 1 centred at `centre`, facing `normal`.
void addSquare(MeshData& mesh, Vec3 centre, Vec3 normal) {
  // u must not be parallel to the normal, or the cross product below would be zero. For normal (0,
  // 1, 0), u is z and v is x.
  const Vec3 u = std::abs(normal.y) > 0.5f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  const Vec3 v = cross(normal, u);
  const uint16_t a = addVertex(mesh, centre - u * 0.5f - v * 0.5f, normal);
  const uint16_t b = addVertex(mesh, centre + u * 0.5f - v * 0.5f, normal);
  const uint16_t c = addVertex(mesh, centre + u * 0.5f + v * 0.5f, normal);
  const uint16_t d = addVertex(mesh, centre - u * 0.5f + v * 0.5f, normal);
  addQuad(mesh, a, b, c, d);
}

// Faces share no vertices, so each keeps its own flat normal: 24 vertices and 36 indices.
MeshData box() {
  MeshData mesh;
  for (const Vec3 n :
       {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, -1, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}})
    addSquare(mesh, n * 0.5f, n);
  return mesh;
}

MeshData plane() {
  MeshData mesh;
  addSquare(mesh, {}, {0, 1, 0});
  return mesh;
}

MeshData sphere() {
  MeshData mesh;
  for (int i = 0; i <= kRings; ++i) {
    const float theta = kPi * static_cast<float>(i) / kRings;
    // The last column repeats the first at phi = 2 * pi, so quads can use j + 1 without wrapping.
    for (int j = 0; j <= kSegments; ++j) {
      const float phi = 2 * kPi * static_cast<float>(j) / kSegments;
      const Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      addVertex(mesh, n * 0.5f, n);
    }
  }
  const int row = kSegments + 1;
  for (int i = 0; i < kRings; ++i)
    for (int j = 0; j < kSegments; ++j) {
      const auto at = [&](int r, int s) { return static_cast<uint16_t>(r * row + s); };
      addQuad(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    }
  return mesh;
}

MeshData cylinder() {
  MeshData mesh;
  // Side: its own ring of vertices so the edges stay sharp.
  for (int j = 0; j <= kSegments; ++j) {
    const float phi = 2 * kPi * static_cast<float>(j) / kSegments;
    const Vec3 n{std::cos(phi), 0, std::sin(phi)};
    addVertex(mesh, n * 0.5f + Vec3{0, -0.5f, 0}, n);
    addVertex(mesh, n * 0.5f + Vec3{0, 0.5f, 0}, n);
  }
  for (int j = 0; j < kSegments; ++j) {
    // Vertices alternate bottom, top: pair j starts at 2 * j, so i + 2 and i + 3 are the next
    // pair.
    const auto i = static_cast<uint16_t>(2 * j);
    addQuad(mesh, i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 3),
            static_cast<uint16_t>(i + 2));
  }
  // Caps: a fan around a centre vertex.
  for (const float y : {-0.5f, 0.5f}) {
    const Vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
    const uint16_t centre = addVertex(mesh, {0, y, 0}, n);
    // Taken after the centre is added, so it is the index of the rim's first vertex.
    const uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
    for (int j = 0; j <= kSegments; ++j) {
      const float phi = 2 * kPi * static_cast<float>(j) / kSegments;
      addVertex(mesh, {0.5f * std::cos(phi), y, 0.5f * std::sin(phi)}, n);
    }
    for (int j = 0; j < kSegments; ++j)
      addTriangle(mesh, centre, static_cast<uint16_t>(first + j), static_cast<uint16_t>(first + j + 1));
  }
  return mesh;
}

}  // namespace

MeshData buildMesh(MeshShape shape) {
  switch (shape) {
    case MeshShape::Box:
      return box();
    case MeshShape::Sphere:
      return sphere();
    case MeshShape::Cylinder:
      return cylinder();
    case MeshShape::Plane:
      return plane();
    case MeshShape::Count:
      break;
  }
  // Count and values outside the enum give an empty mesh.
  return {};
}

}  // namespace engine
