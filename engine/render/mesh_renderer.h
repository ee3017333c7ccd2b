// A primitive shape drawn at its object's pose: the scene's visible geometry.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/render_types.h"

namespace engine {

enum class Primitive { Box, Sphere, Cylinder, Plane, Capsule };

// Drawn every frame while its object is active in the hierarchy and `enabled`
// is set. The shape sits at the object's world position and rotation, scaled
// by the object's lossy scale; `offset` and `size` are in the object's local
// units, so they scale with it. What `size` means depends on the shape:
//   Box       full extents along x, y, z
//   Sphere    x is the diameter (y, z unused)
//   Cylinder  x is the diameter, y the height, along local y
//   Plane     x by z, lying in the local xz plane and seen from +y only
//   Capsule   x is the diameter, y the full height including the caps, along local y
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(Primitive shape_, Vec3 size_ = Vec3::one(), Color color_ = Color::white())
      : shape(shape_), size(size_), color(color_) {}

  Primitive shape = Primitive::Box;
  Vec3 size{1, 1, 1};
  Vec3 offset{};  // centre of the shape from the object's origin (local)
  Color color{};  // as authored (sRGB); the material's tint multiplies it
  // Specular, emissive and a tiling texture; the texture is laid on each face
  // along the two world axes closest to it, so it keeps its size as the shape
  // stretches. No highlight unless asked for, as primitives have always been drawn.
  Material material{.specular = 0};
  bool enabled = true;
  bool castShadow = true;  // dark on the surfaces below it in the sun's shadow map
};

}  // namespace engine
