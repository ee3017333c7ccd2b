// Small helpers that add shapes to a mesh: quads, boxes, cylinders, frustums
// and other meshes, each face with its own vertices so edges stay sharp.
#pragma once

#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace world {

using engine::Color;
using engine::Mesh;
using engine::Quat;
using engine::Vec3;

// A rigid placement of a part: rotate, then move.
struct Placement {
  Vec3 position{};
  Quat rotation = Quat::identity();
  float scale = 1;
  Vec3 apply(Vec3 p) const { return position + rotation * (p * scale); }
};

class MeshBuilder {
 public:
  // A planar quad with corners counter-clockwise as seen from the side it faces.
  // Texture coordinates are the corners' metres across the face.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color colour);
  void triangle(Vec3 a, Vec3 b, Vec3 c, Color colour);
  // An axis-aligned box (full extents) turned by `rotation` about its centre.
  void box(Vec3 centre, Vec3 size, Color colour, Quat rotation = Quat::identity());
  // A box whose top face is `topScale` times the bottom's width (x) and depth (z): a
  // tub, a hood or a tapered tower.
  void taperedBox(Vec3 bottomCentre, Vec3 size, float topScaleX, float topScaleZ, Color colour,
                  Quat rotation = Quat::identity());
  // A frustum from `base` along `axis` (unit) for `length`, radius r0 at the base and
  // r1 at the far end, with `sides` faces round and caps at both ends when `caps`.
  void frustum(Vec3 base, Vec3 axis, float r0, float r1, float length, int sides, Color colour,
               bool caps = true);
  void cylinder(Vec3 base, Vec3 axis, float radius, float length, int sides, Color colour, bool caps = true) {
    frustum(base, axis, radius, radius, length, sides, colour, caps);
  }
  // Another mesh, placed.
  void append(const Mesh& other, const Placement& at = {});

  const Mesh& mesh() const { return mesh_; }
  Mesh take() { return std::move(mesh_); }

 private:
  void vertex(Vec3 p, Vec3 n, engine::Vec2 uv, Color c);
  Mesh mesh_;
};

struct Bounds {
  Vec3 min{}, max{};
  Vec3 size() const { return max - min; }
};
// Bounds of every vertex; zero bounds for an empty mesh.
Bounds bounds(const Mesh& mesh);

// A unit vector across `axis` (any one of them).
Vec3 perpendicular(Vec3 axis);

}  // namespace world
