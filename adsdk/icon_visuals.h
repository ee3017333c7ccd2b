// What a cross-promotion icon draws on. An icon object shows its picture on
// the first of these it carries: a mesh (IconMesh), the widget UI's
// engine::Image, or a SpriteRenderer. The platform has the UI image; the other
// two are the ad SDK's own small components that hold what a renderer needs
// (mesh, texture, sprite, shader); the renderer does not draw them yet.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/projector.h"
#include "engine/ui/ui_types.h"

namespace adsdk {

// The unlit shader the icons are drawn with, whatever they are shown on.
inline constexpr std::string_view kSpriteShader = "Sprites/Default";

// A decoded picture. `name` is the file it was read from or written to (the
// texture's asset name as engine::Image::sprite holds it).
struct IconTexture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // rows top to bottom, 4 bytes a pixel
};

// The same pixels as an engine texture (row 0 at the bottom), for the
// engine's TextureLibrary; empty when the size does not match the pixels.
engine::Texture toEngineTexture(const IconTexture& icon);

// A sprite cut from a texture.
struct IconSprite {
  std::shared_ptr<const IconTexture> texture;
  engine::Rect rect;               // in texture pixels
  engine::Vec2 pivot{0.5f, 0.5f};  // fraction of the rect
  float pixelsPerUnit = 128;       // texture pixels per world unit
};

// A 2-D sprite drawn at its object's pose.
class SpriteRenderer : public engine::Component {
 public:
  bool enabled = true;
  engine::Color color = engine::Color::white();  // multiplies the sprite's texels
  std::shared_ptr<const IconSprite> sprite;
  std::string shader;
};

// A mesh filter with the material of its renderer.
class IconMesh : public engine::Component {
 public:
  engine::Primitive mesh = engine::Primitive::Box;
  std::shared_ptr<const IconTexture> mainTexture;
  std::string shader;
};

}  // namespace adsdk
