// What the renderer draws this frame, gathered from the scenes' mesh renderers.
// Kept apart from OpenGL so the placement of every shape can be checked headless.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/render/matrix.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_types.h"

namespace engine {

class Camera;
class MeshRenderer;

// A camera's matrices for a picture of a given size.
struct CameraView {
  Mat4 view;            // world to camera
  Mat4 projection;      // camera to clip
  Mat4 viewProjection;  // world to clip
  Vec3 eye;             // camera position (world)
};

// From the camera's object pose, vertical field of view and clip planes.
CameraView viewFrom(const Camera& camera, int width, int height);

struct DrawItem {
  MeshShape mesh = MeshShape::Box;
  Mat4 model;         // unit mesh to world
  Mat4 normalMatrix;  // unit mesh normals to world (upper 3 x 3), renormalise after
  Color color;
  bool castShadow = true;
  bool mirrored = false;  // an odd number of negative scales: faces wind the other way
};

// Appends the items of one renderer at its object's current pose; a capsule
// gives three (a cylinder and two end spheres), the others one each.
void appendDraws(const MeshRenderer& renderer, std::vector<DrawItem>& out);

// Every enabled mesh renderer on an active object of the current scene and of
// the objects kept across loads, in scene order. Clears `out` first.
void collectDraws(Engine& engine, std::vector<DrawItem>& out);

}  // namespace engine
