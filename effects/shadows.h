// The cloud field's shadow on the ground: a grey texture painted from the
// field's noise grid and thrown down by the projector on the same object.
//
// Sits on the cloud field's child "Shadow" beside a Projector. The field calls
// it by message name: "SetNoise" after each build (repaints), "SetSpeed",
// "SetDistance" on each drift tick (one material float, the texture is never
// scrolled on the CPU) and "ChangeShadow_transparency".
//
// The projector's shader draws "_ShadowTex" with the strength "_Transparency"
// and shifts it along the drift axis by "_Distance", a fraction 0..1 of the
// field's length.
#pragma once

#include <memory>
#include <vector>

#include "effects/clouds.h"
#include "engine/core/behaviour.h"
#include "engine/core/color.h"
#include "engine/render/projector.h"

namespace effects {

class Shadows : public engine::Behaviour {
  BY_BEHAVIOUR(Shadows)
 public:
  std::shared_ptr<const NoiseGrid> noise;     // the field's grid once "SetNoise" came; shared, not a copy
  int height = 0, width = 0;                  // grid size, from the field at creation
  std::shared_ptr<engine::Texture> noiseTex;  // (width x resize_k) by (height x resize_k) pixels
  std::vector<engine::Color> pix;             // the texture's pixels, (x, y) at x + y x texture width
  float treshold = 0;                         // the field's threshold
  float speed_k = 0;                          // the field's drift speed (world units per second)
  int smooth_rad = 4;               // radius (pixels) of the soft circles; placed every smooth_rad / 2
  int resize_k = 2;                 // texture pixels per noise cell along each axis
  float shadow_density = 0;         // the field's density
  float transparency_value = 0.5f;  // base shadow transparency
  float clouds_scale = 0;           // world units per cell, from the field at creation
  float shadow_transparency = 0;    // the field's transparency slider
  float distance = 0;               // the field's drift (world units)

  // Set-up: sizes, texture and projector from the cloud field on the parent.
  void awake() override;

  // Messages from the cloud field.
  void SetNoise();
  void SetSpeed();
  void SetDistance();
  void ChangeShadow_transparency();

  // Repaints the texture from the noise grid.
  void ApplyTexture();
  // Stamps one soft circle into `pix`: the centre darkened by the factor
  // `col`, the rim not at all. `tex` only names the texture; the stamp goes to `pix`.
  void Circle(const engine::Texture& tex, int cx, int cy, int r, float col);

  int textureWidth() const { return width * resize_k; }
  int textureHeight() const { return height * resize_k; }

 private:
  Clouds* field() const;
  engine::Projector* projector() const;

  int rimRadius_ = 0;       // radius `rim_` was worked out for
  std::vector<float> rim_;  // distance over radius per offset of a circle's square, -1 outside
};

}  // namespace effects
