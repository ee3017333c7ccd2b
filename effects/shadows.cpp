#include "effects/shadows.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/object.h"

namespace effects {
namespace {

float lerp01(float a, float b, float t) { return a + (b - a) * engine::clamp01(t); }

}  // namespace

void Shadows::awake() {
  if (resize_k < 1) resize_k = 1;  // a texture needs at least a pixel per cell
  if (const Clouds* clouds = field()) {
    height = clouds->height;
    width = clouds->width;
    clouds_scale = clouds->clouds_scale;
  }
  noise = std::make_shared<NoiseGrid>(width, height);
  noiseTex = std::make_shared<engine::Texture>(textureWidth(), textureHeight());
  pix.assign(static_cast<size_t>(noiseTex->width) * noiseTex->height, engine::Color::white());

  if (engine::Projector* p = projector()) {
    p->material.setTexture("_ShadowTex", noiseTex);
    p->orthographicSize = clouds_scale * static_cast<float>(height * 1250) / 2560;
    p->material.setFloat("_Transparency", 0.5f);
  }
}

void Shadows::SetNoise() {
  const Clouds* clouds = field();
  if (!clouds) return;
  noise = clouds->noise;
  treshold = clouds->treshold;
  shadow_density = clouds->density;
  ApplyTexture();
}

void Shadows::SetSpeed() {
  if (const Clouds* clouds = field()) speed_k = clouds->speed_k;
}

void Shadows::SetDistance() {
  const Clouds* clouds = field();
  if (!clouds) return;
  distance = clouds->distance_covered;
  if (engine::Projector* p = projector())
    p->material.setFloat("_Distance", distance / (clouds_scale * static_cast<float>(height)));
}

void Shadows::ChangeShadow_transparency() {
  const Clouds* clouds = field();
  if (!clouds) return;
  shadow_transparency = clouds->transparency_extra;
  if (engine::Projector* p = projector())
    p->material.setFloat("_Transparency", transparency_value + shadow_transparency);
}

void Shadows::ApplyTexture() {
  if (!noiseTex) return;  // not set up
  const int W = noiseTex->width;
  const int H = noiseTex->height;
  // Below 2 the placement step would be 0 and the loops would never end: a
  // radius under 1 is taken as 1, and circles then sit on every pixel.
  const int r = std::max(smooth_rad, 1);
  const int step = std::max(r / 2, 1);
  std::fill(pix.begin(), pix.end(), engine::Color::white());

  const NoiseGrid& grid = *noise;
  const float spread = lerp01(0.5f, 4.5f, 1 - shadow_density);
  auto stamp = [&](int cx, int cy) {
    // Clamped so a grid smaller than the texture (a field resized after set-up) is never overrun.
    const int gx = std::min(cx / resize_k, grid.width() - 1);
    const int gy = std::min(cy / resize_k, grid.height() - 1);
    const float n = (gx >= 0 && gy >= 0) ? grid(gx, gy) : 0.0f;
    const float col = lerp01(0.5f, 1, (1 - n) * spread);
    Circle(*noiseTex, cx, cy, r, col);
  };

  if (shadow_density < 0.75f) {
    for (int cy = r; cy < H - r; cy += step)
      for (int cx = r; cx < W - r; cx += step) stamp(cx, cy);
  } else {
    engine::Log::write("__");
    for (int cy = 0; cy < H; cy += step)
      for (int cx = 0; cx < W; cx += step) stamp(cx, cy);
  }

  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const engine::Color& c = pix[static_cast<size_t>(x) + static_cast<size_t>(y) * W];
      uint8_t* out = noiseTex->at(x, y);
      out[0] = static_cast<uint8_t>(std::lround(engine::clamp01(c.r) * 255));
      out[1] = static_cast<uint8_t>(std::lround(engine::clamp01(c.g) * 255));
      out[2] = static_cast<uint8_t>(std::lround(engine::clamp01(c.b) * 255));
      out[3] = static_cast<uint8_t>(std::lround(engine::clamp01(c.a) * 255));
    }
  }
  ++noiseTex->version;
}

void Shadows::Circle([[maybe_unused]] const engine::Texture& tex, int cx, int cy, int r, float col) {
  if (!noiseTex || r <= 0) return;
  const int W = noiseTex->width;  // the size of `pix`, whatever texture is named
  const int H = noiseTex->height;
  // Distance over radius for each offset of the 2r x 2r square, negative outside
  // the circle: a repaint stamps thousands of circles of one radius, and this
  // spares each pixel its square root. Same values as computing them in place.
  if (rimRadius_ != r) {
    rimRadius_ = r;
    const int side = 2 * r;
    rim_.assign(static_cast<size_t>(side) * side, -1.0f);
    for (int dy = -r; dy < r; ++dy)
      for (int dx = -r; dx < r; ++dx) {
        const int d2 = dx * dx + dy * dy;
        if (d2 < r * r)
          rim_[static_cast<size_t>((dy + r) * side + dx + r)] =
              std::sqrt(static_cast<float>(d2)) / static_cast<float>(r);
      }
  }
  const int side = 2 * r;
  const float fade = 1 - col;
  for (int y = std::max(cy - r, 0); y < std::min(cy + r, H); ++y) {
    const float* weights = rim_.data() + static_cast<size_t>(y - cy + r) * side;
    engine::Color* row = pix.data() + static_cast<size_t>(y) * W;
    for (int x = std::max(cx - r, 0); x < std::min(cx + r, W); ++x) {
      const float w = weights[x - cx + r];
      if (w < 0) continue;
      const float g = row[x].r * (col + fade * w);  // Lerp(col, 1, d / r), w already in [0, 1)
      row[x] = {g, g, g, 1};
    }
  }
}

Clouds* Shadows::field() const {
  engine::SceneObject* parent = object().parentObject();
  return parent ? parent->getComponent<Clouds>() : nullptr;
}

engine::Projector* Shadows::projector() const { return object().getComponent<engine::Projector>(); }

}  // namespace effects
