// A projector: throws its material's texture onto the scene's surfaces inside
// its box (orthographic) or frustum, along its object's forward axis. Plain
// data; the OpenGL renderer's projector pass draws it with the shader the
// material names and the values set on the material.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/matrix.h"

namespace engine {

// RGBA pixels, 8 bits a channel. Pixel (x, y) starts at byte 4 × (x + y × width);
// row 0 is the bottom of the picture (texture coordinate v = 0).
struct Texture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint64_t version = 0;  // bumped by whoever changes the pixels, so the renderer uploads them again

  Texture() = default;
  // Opaque white; a negative size is taken as 0.
  Texture(int w, int h)
      : width(w > 0 ? w : 0), height(h > 0 ? h : 0), rgba(static_cast<size_t>(width) * height * 4, 255) {}

  uint8_t* at(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
  const uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Values a shader reads by name ("_ShadowTex", "_Transparency"...).
struct ProjectorMaterial {
  std::string shader;  // asset name of the shader
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, std::shared_ptr<const Texture>, std::less<>> textures;

  void setFloat(std::string_view name, float value) { floats.insert_or_assign(std::string(name), value); }
  // `fallback` when the material has no such value.
  float getFloat(std::string_view name, float fallback = 0) const {
    const auto it = floats.find(name);
    return it == floats.end() ? fallback : it->second;
  }
  bool hasFloat(std::string_view name) const { return floats.find(name) != floats.end(); }
  // The texture is shared: later changes to its pixels show without setting it again.
  void setTexture(std::string_view name, std::shared_ptr<const Texture> texture) {
    textures.insert_or_assign(std::string(name), std::move(texture));
  }
  const Texture* texture(std::string_view name) const {
    const auto it = textures.find(name);
    return it == textures.end() ? nullptr : it->second.get();
  }
};

class Projector : public Component {
 public:
  bool enabled = true;
  bool orthographic = true;
  float orthographicSize = 10;  // half the height of the projected rectangle (world units)
  float fieldOfView = 60;       // vertical, degrees, when not orthographic
  float aspectRatio = 1;        // width over height of the projected rectangle
  float nearClipPlane = 0.1f;   // world units along the forward axis
  float farClipPlane = 100;     // world units along the forward axis
  ProjectorMaterial material;
};

// Where a projector throws its picture, from its object's pose and settings.
struct ProjectorView {
  bool valid =
      false;          // false for a box or frustum with no inside (non-positive size, aspect, or depth range)
  Mat4 worldToLocal;  // world to the projector's axes: x right, y up, z forward (the throw)
  bool orthographic = true;
  // Half the picture's width and height: world units when orthographic, per
  // unit of distance along the throw (tangents of the half angles) when not.
  float halfWidth = 1, halfHeight = 1;
  float nearClip = 0, farClip = 1;  // world units along the throw
};

ProjectorView projectorView(const Projector& projector);

// A world point seen from the projector: whether it lies inside the box or
// frustum, and the texture coordinates it gets there. u runs from the left
// edge (0) to the right (1), v from the bottom (0) to the top (1), then v is
// moved back by `drift` (a fraction of the picture) and wrapped into [0, 1),
// so a picture drifting forward along the projector's up axis is shown.
struct ProjectorSample {
  bool inside = false;
  float u = 0, v = 0;
};

ProjectorSample projectorSample(const ProjectorView& view, Vec3 world, float drift = 0);

}  // namespace engine
