// A flat picture in the world: a textured quad, unlit and alpha blended.
#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/projector.h"

namespace engine {

enum class SpriteFacing {
  Billboard,  // always faces the camera, upright on the screen
  Object,     // lies in the object's local xy plane turned by `rotation`; seen from both sides
};

// Drawn every frame while its object is active in the hierarchy and `enabled`
// is set, after the opaque meshes, without writing depth. The quad is centred
// on the object's position plus `offset` (object-local, scaled with it) and is
// `width` by `height` world units (the object's scale does not change it); the texture's bottom
// row (v = 0) is at local -y. Its pixels are multiplied by `color`; with no
// texture (or one without pixels) the quad is plain `color`.
class SpriteRenderer : public Component {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(std::shared_ptr<const Texture> texture_, float width_ = 1, float height_ = 1,
                          Color color_ = Color::white())
      : texture(std::move(texture_)), width(width_), height(height_), color(color_) {}

  std::shared_ptr<const Texture> texture;  // shared: pixel changes show once its version is bumped
  float width = 1;                         // world units, along the quad's x
  float height = 1;                        // world units, along the quad's y
  Color color{};
  SpriteFacing facing = SpriteFacing::Billboard;
  Quat rotation{};  // the quad's turn from the object's axes (Object facing only)
  Vec3 offset{};    // centre from the object's origin (local)
  bool enabled = true;
};

}  // namespace engine
