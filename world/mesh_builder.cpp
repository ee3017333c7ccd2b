/*
 * Builds triangle meshes from simple solids by adding vertices and indices to one shared mesh_.
 * The shapes note the vertex count before adding their own, and offset their indices by it, so
 * earlier geometry stays untouched. Boxes reduce to tapered boxes and those to quads, while
 * frustums write their rings directly. Front faces are wound counter-clockwise seen from outside,
 * and the flat shapes take their normals from that same corner order.
 */
#include "world/mesh_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace world {

void MeshBuilder::vertex(Vec3 p, Vec3 n, engine::Vec2 uv, Color c) {
  mesh_.vertices.push_back({p, n, uv, c});
}

// Corners run counter-clockwise seen from the front. The normal comes from a, b and c alone, so d
// has to lie in their plane, and the split along a-c expects a convex outline.
void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color colour) {
  const Vec3 n = engine::cross(b - a, c - a).normalized();
  const Vec3 across = (b - a).normalized();
  const Vec3 up = engine::cross(n, across);
  // Texture coordinates are lengths measured from a, along a-b and at right angles to it, so a
  // texture keeps its scale whatever the quad's size.
  const auto uv = [&](Vec3 p) { return engine::Vec2{engine::dot(p - a, across), engine::dot(p - a, up)}; };
  const auto first = static_cast<uint32_t>(mesh_.vertices.size());
  vertex(a, n, uv(a), colour);
  vertex(b, n, uv(b), colour);
  vertex(c, n, uv(c), colour);
  vertex(d, n, uv(d), colour);
  for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh_.indices.push_back(first + i);
}

void MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, Color colour) {
  const Vec3 n = engine::cross(b - a, c - a).normalized();
  const auto first = static_cast<uint32_t>(mesh_.vertices.size());
  vertex(a, n, {0, 0}, colour);
  // The two edges from a are laid along the texture axes, which is true to shape only when they
  // meet at a right angle.
  vertex(b, n, {(b - a).length(), 0}, colour);
  vertex(c, n, {0, (c - a).length()}, colour);
  for (const uint32_t i : {0u, 1u, 2u}) mesh_.indices.push_back(first + i);
}

void MeshBuilder::box(Vec3 centre, Vec3 size, Color colour, Quat rotation) {
  // Goes down half the height along the box's own y axis, not the world's, so a rotated box still
  // turns about its centre.
  taperedBox(centre - rotation * Vec3{0, size.y / 2, 0}, size, 1, 1, colour, rotation);
}

void MeshBuilder::taperedBox(Vec3 bottomCentre, Vec3 size, float topScaleX, float topScaleZ, Color colour,
                             Quat rotation) {
  const float bx = size.x / 2, bz = size.z / 2, tx = bx * topScaleX, tz = bz * topScaleZ, h = size.y;
  // Rotation is applied about the bottom centre, before the shift into place.
  const auto at = [&](float x, float y, float z) { return bottomCentre + rotation * Vec3{x, y, z}; };
  // Bottom corners b*, top corners t*; l/r is -x/+x, f/k is +z/-z.
  const Vec3 blf = at(-bx, 0, bz), brf = at(bx, 0, bz), blk = at(-bx, 0, -bz), brk = at(bx, 0, -bz);
  const Vec3 tlf = at(-tx, h, tz), trf = at(tx, h, tz), tlk = at(-tx, h, -tz), trk = at(tx, h, -tz);
  // The faces share no vertices, so the six of them add 24 and the edges stay sharp.
  quad(tlf, trf, trk, tlk, colour);  // top
  quad(blk, brk, brf, blf, colour);  // bottom
  quad(blf, brf, trf, tlf, colour);  // front (+z)
  quad(brk, blk, tlk, trk, colour);  // back (-z)
  quad(brf, brk, trk, trf, colour);  // right (+x)
  quad(blk, blf, tlf, tlk, colour);  // left (-x)
}

Vec3 perpendicular(Vec3 axis) {
  // A cross product with a nearly parallel vector shrinks towards zero, so a steep axis takes
  // another helper. The 0.9 limit assumes an axis of unit length.
  const Vec3 other = std::abs(axis.y) < 0.9f ? Vec3::up() : Vec3::right();
  return engine::cross(axis, other).normalized();
}

void MeshBuilder::frustum(Vec3 base, Vec3 axis, float r0, float r1, float length, int sides, Color colour,
                          bool caps) {
  // Fewer than three sides enclose nothing; the clamp also keeps the divisions and unsigned casts
  // below valid.
  sides = std::max(sides, 3);
  // u, v and the axis form a right-handed set, so growing k runs counter-clockwise seen from the
  // top end. The windings below depend on it.
  const Vec3 u = perpendicular(axis), v = engine::cross(axis, u);
  const Vec3 top = base + axis * length;
  const auto ring = [&](Vec3 centre, float r, int k) {
    const float a = 2 * engine::kPi * static_cast<float>(k) / static_cast<float>(sides);
    return centre + (u * std::cos(a) + v * std::sin(a)) * r;
  };
  // Smooth sides: each vertex takes the outward normal of the cone's surface.
  const float slope = (r0 - r1) / std::max(length, 1e-4f);
  const auto first = static_cast<uint32_t>(mesh_.vertices.size());
  // Runs to k = sides inclusive: the seam's position is stored twice, so the texture ends at the
  // full circumference instead of running back to 0.
  for (int k = 0; k <= sides; ++k) {
    const float a = 2 * engine::kPi * static_cast<float>(k) / static_cast<float>(sides);
    const Vec3 out = u * std::cos(a) + v * std::sin(a);
    const Vec3 n = (out + axis * slope).normalized();
    const float along =
        static_cast<float>(k) / static_cast<float>(sides) * 2 * engine::kPi * std::max(r0, r1);
    vertex(ring(base, r0, k), n, {along, 0}, colour);
    vertex(ring(top, r1, k), n, {along, length}, colour);
  }
  for (uint32_t k = 0; k < static_cast<uint32_t>(sides); ++k) {
    // Vertices alternate base and top, so a and b are one base-top pair and c and d the next.
    const uint32_t a = first + 2 * k, b = a + 1, c = a + 2, d = a + 3;
    for (const uint32_t i : {a, c, d, a, d, b}) mesh_.indices.push_back(i);
  }
  if (!caps) return;
  for (int end = 0; end < 2; ++end) {
    const Vec3 centre = end == 0 ? base : top;
    const float r = end == 0 ? r0 : r1;
    // A pointed end has no disc to close.
    if (r <= 0) continue;
    const Vec3 n = end == 0 ? -axis : axis;
    const auto c = static_cast<uint32_t>(mesh_.vertices.size());
    vertex(centre, n, {0, 0}, colour);
    for (int k = 0; k <= sides; ++k) {
      const Vec3 p = ring(centre, r, k);
      vertex(p, n, {engine::dot(p - centre, u), engine::dot(p - centre, v)}, colour);
    }
    for (uint32_t k = 0; k < static_cast<uint32_t>(sides); ++k) {
      if (end == 0) {
        // The base is seen from below, so its fan runs the other way round from the top's.
        for (const uint32_t i : {c, c + 2 + k, c + 1 + k}) mesh_.indices.push_back(i);
      } else {
        for (const uint32_t i : {c, c + 1 + k, c + 2 + k}) mesh_.indices.push_back(i);
      }
    }
  }
}

void MeshBuilder::append(const Mesh& other, const Placement& at) {
  const auto first = static_cast<uint32_t>(mesh_.vertices.size());
  for (engine::Vertex v : other.vertices) {
    v.position = at.apply(v.position);
    // Normals are directions, so they take the rotation but not the offset.
    v.normal = at.rotation * v.normal;
    mesh_.vertices.push_back(v);
  }
  for (const uint32_t i : other.indices) mesh_.indices.push_back(first + i);
}

Bounds bounds(const Mesh& mesh) {
  if (mesh.vertices.empty()) return {};
  // Starts from a real vertex, not from zero, which would stretch the box to the origin for a mesh
  // lying away from it.
  Bounds b{mesh.vertices[0].position, mesh.vertices[0].position};
  for (const auto& v : mesh.vertices) {
    b.min = {std::min(b.min.x, v.position.x), std::min(b.min.y, v.position.y),
             std::min(b.min.z, v.position.z)};
    b.max = {std::max(b.max.x, v.position.x), std::max(b.max.y, v.position.y),
             std::max(b.max.z, v.position.z)};
  }
  return b;
}

}  // namespace world
