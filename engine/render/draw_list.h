// What the renderer draws this frame, gathered from the scenes' mesh renderers.
// Kept apart from OpenGL so the placement of every shape can be checked headless.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/matrix.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/projector.h"
#include "engine/render/render_types.h"

namespace engine {

class Camera;
class SceneObject;
class MeshInstance;
class MeshRenderer;
class SpriteRenderer;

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
  MeshShape mesh = MeshShape::Box;         // the unit primitive drawn when `instance` is null
  const MeshInstance* instance = nullptr;  // a shared mesh made in code, drawn in place of `mesh`
  Mat4 model;                              // mesh to world
  Mat4 normalMatrix;                       // mesh normals to world (upper 3 x 3), renormalise after
  Color color;                             // linear; alpha below 1 is drawn blended
  Material material;                       // its tint is already in `color`
  bool castShadow = true;
  bool mirrored = false;  // an odd number of negative scales: faces wind the other way
};

// An authored sRGB colour channel as linear light, and back.
float srgbToLinear(float channel);
float linearToSrgb(float channel);
Color srgbToLinear(Color c);  // alpha kept
Color linearToSrgb(Color c);  // alpha kept

// Appends the items of one renderer at its object's current pose; a capsule
// gives three (a cylinder and two end spheres), the others one each. The
// colour is the renderer's, made linear, times its material's tint.
void appendDraws(const MeshRenderer& renderer, std::vector<DrawItem>& out);
// One item for a mesh instance with a mesh at its object's pose and lossy
// scale, coloured by its material's tint; nothing for one without a mesh.
void appendDraws(const MeshInstance& instance, std::vector<DrawItem>& out);

// Where `object` and the objects below it show in a picture of `width` x
// `height` from `camera`: the box round the corners of everything they draw,
// in pixels from the top-left corner. Nothing when none of it is in front of
// the camera or nothing is drawn.
struct ScreenBox {
  float left = 0, top = 0, right = 0, bottom = 0;
};
std::optional<ScreenBox> screenBoxOf(const SceneObject& object, const Camera& camera, int width, int height);

// Every enabled mesh renderer and mesh instance on an active object of the
// current scene and of the objects kept across loads, in scene and component
// order. Clears `out` first.
void collectDraws(Engine& engine, std::vector<DrawItem>& out);

}  // namespace engine

namespace engine {

// One live particle as the instanced quad draw takes it: 28 bytes a particle.
struct ParticleInstance {
  Vec3 position;     // world
  float size;        // world units, the quad's width and height
  float rotation;    // degrees about the view axis, counter-clockwise on the screen
  Color32 color;     // alpha blended
  uint32_t variant;  // the particle's random seed: picks the shape of its soft edge
};

// The instances of one particle system: one draw call.
struct ParticleBatch {
  size_t first = 0;
  size_t count = 0;
};

// Leaves out particles that cannot show: those wholly behind the eye, and
// those wholly beyond `maxDistance` from it (past the end of the fog, where
// they would be the sky's own colour).
struct ParticleCull {
  Vec3 eye;
  Vec3 forward{0, 0, 1};  // the eye's viewing direction, unit
  float maxDistance = 0;  // world units; not above 0 keeps every distance
};

// The live particles (remaining lifetime above 0) of every particle system on
// an active object of the current scene and of the objects kept across loads,
// thinned to each system's draw share, in scene and component order, each
// system's in its own order; a system with nothing to draw gets no batch.
// Clears both outputs first.
void collectParticles(Engine& engine, std::vector<ParticleInstance>& out, std::vector<ParticleBatch>& batches,
                      const ParticleCull* cull = nullptr);

// One sprite placed for this frame.
struct SpriteItem {
  Mat4 model;                              // the unit quad (-0.5..0.5 in x and y) to world
  Color color;                             // multiplies the texture
  std::shared_ptr<const Texture> texture;  // none: plain colour
  float distance = 0;                      // of its centre from the eye, for drawing far to near
};

// The enabled sprites on active objects, in scene order; billboards turned to
// face `view`'s eye with its up. Clears `out` first.
void collectSprites(Engine& engine, const CameraView& view, std::vector<SpriteItem>& out);

// The enabled projectors on active objects whose material holds a texture
// "_ShadowTex" with pixels and whose box or frustum has an inside, in scene order.
struct ProjectorItem {
  const Projector* projector = nullptr;
  ProjectorView view;
  std::shared_ptr<const Texture> texture;  // "_ShadowTex"
  float strength = 1;                      // "_Transparency", clamped to 0..1 (1 when unset)
  float drift = 0;                         // "_Distance", a fraction of the texture (0 when unset)
};

void collectProjectors(Engine& engine, std::vector<ProjectorItem>& out);

}  // namespace engine
