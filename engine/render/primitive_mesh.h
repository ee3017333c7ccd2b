// The unit meshes every primitive is drawn from, built on the CPU once.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Centred on the origin: a 1 m cube; a sphere of 1 m diameter; a cylinder of
// 1 m diameter and 1 m height along y, with caps; a 1 m square in the xz
// plane facing +y. Capsules are drawn as a cylinder and two spheres.
enum class MeshShape { Box, Sphere, Cylinder, Plane, Count };

struct MeshVertex {
  Vec3 position;
  Vec3 normal;  // unit, pointing out of the shape
};

// Triangles wound so that cross(b - a, c - a) points the way the face looks
// (out of the shape); see matrix.h for how that appears on screen.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
};

MeshData buildMesh(MeshShape shape);

}  // namespace engine
