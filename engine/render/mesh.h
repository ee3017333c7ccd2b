// Meshes made in code (terrain, road surfaces, vehicle bodies, props) and the
// material they are drawn with. A mesh is plain CPU data shared by every
// object that shows it; a windowed renderer uploads each one once, the
// headless renderer never looks at it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/vec2.h"

namespace engine {

struct Vertex {
  Vec3 position;  // object space (m)
  Vec3 normal;    // unit, object space
  Vec2 uv;        // texture coordinates, in metres of surface for the tiling textures
  Color color;    // multiplies the material's tint and texture (linear)
};

// Triangles wound so that cross(b - a, c - a) points the way the face looks.
struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
};

// The procedural textures every process makes once, tiled by the vertices' uv.
enum class SurfaceTexture { None, Asphalt, Concrete, Grass, Dirt, Sand, Water, Metal };

struct Material {
  Color tint = Color::white();  // linear; multiplies vertex colour and texture
  SurfaceTexture texture = SurfaceTexture::None;
  float uvScale = 1;                // texture repeats per uv unit
  float specular = 0.08f;           // strength of the sun's highlight, 0..1
  float shininess = 24;             // highlight exponent: paint and glass high, ground low
  Color emissive = Color::clear();  // added after lighting (lamps, glowing outlines); alpha unused
};

// Draws a shared mesh at its object's pose, scaled by the object's lossy scale.
class MeshInstance : public Component {
 public:
  MeshInstance() = default;
  MeshInstance(std::shared_ptr<const Mesh> mesh_, Material material_)
      : mesh(std::move(mesh_)), material(material_) {}

  std::shared_ptr<const Mesh> mesh;
  Material material;
  bool enabled = true;
  bool castShadow = true;
};

}  // namespace engine
