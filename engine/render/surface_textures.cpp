/*
 * Paints square surface pictures from seeded integer hashes, so the same kind and size give the
 * same pixels on each call. latticeValue supplies the random values, tileNoise blends them
 * smoothly, fractal layers that noise, and grain gives single texels their speckle. One painter
 * per surface turns these into a colour, which paintSurfaceTexture writes texel by texel.
 * surfaceTexture keeps one finished picture per kind behind a mutex. Seamless tiling depends on
 * whole numbers of noise cells across the square, so keep cell counts integers.
 */
#include "engine/render/surface_textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "engine/core/math.h"

namespace engine {
namespace {

// A lattice value in 0..1 for integer cell (x, y), repeating every `period` cells.
float latticeValue(int x, int y, int period, uint32_t seed) {
  // The second modulo brings negative cells into range: with period 4, -1 becomes -1 + 4 = 3.
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  uint32_t h =
      static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  // Unsigned arithmetic wraps on overflow, which the hash relies on; signed overflow would be
  // undefined.
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // 24 bits fit a float exactly, so the result can reach both 0 and 1.
  return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Flat at t = 0 and t = 1, so the noise shows no creases along cell borders.
float smooth(float t) { return t * t * (3 - 2 * t); }

// Smooth value noise of 0..1 over the unit square (u, v in 0..1), with
// `cellsU` by `cellsV` lattice cells, so it wraps at the square's edges.
float tileNoise(float u, float v, int cellsU, int cellsV, uint32_t seed) {
  const float x = u * static_cast<float>(cellsU), y = v * static_cast<float>(cellsV);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
  const auto at = [&](int i, int j) {
    // Each axis wraps by its own cell count here, as latticeValue has one period for both. The
    // period 1 << 30 leaves these small indices alone, and adding it to a remainder still fits an
    // int.
    return latticeValue(((i % cellsU) + cellsU) % cellsU, ((j % cellsV) + cellsV) % cellsV, 1 << 30, seed);
  };
  const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  // Blends along u on both lattice rows, then between the rows along v.
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}
// Square cells: in a call with four arguments the last is the seed, not a second cell count.
float tileNoise(float u, float v, int cells, uint32_t seed) { return tileNoise(u, v, cells, cells, seed); }

// Octaves of tileNoise, each twice as fine and half as strong; about 0..1.
float fractal(float u, float v, int cells, int octaves, uint32_t seed) {
  // Dividing by the summed weights keeps the range: three octaves weigh 1 + 0.5 + 0.25 = 1.75.
  // `octaves` must be at least 1.
  float sum = 0, weight = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * tileNoise(u, v, cells << i, seed + static_cast<uint32_t>(i) * 7919u);
    total += weight;
    weight *= 0.5f;
  }
  return sum / total;
}

// One texel's own random value, 0..1, for speckles.
float grain(int x, int y, int size, uint32_t seed) { return latticeValue(x, y, size, seed ^ 0x9e3779b9u); }

struct Rgb {
  float r, g, b;
};
Rgb mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

Rgb asphalt(float u, float v, int x, int y, int n) {
  const float blotch = fractal(u, v, 4, 3, 11);
  const float warmth = fractal(u, v, 8, 2, 14) - 0.5f;  // worn patches lean brown, fresh ones blue-grey
  const float fine = grain(x, y, n, 12);
  Rgb c = scale({0.27f + 0.05f * warmth, 0.27f, 0.28f - 0.05f * warmth}, 0.86f + 0.24f * blotch);
  if (fine > 0.9f) {
    // Aggregate: stones of a few tints show through the binder.
    const float kind = grain(x, y, n, 15);
    const Rgb stone = kind < 0.33f   ? Rgb{0.58f, 0.53f, 0.46f}
                      : kind < 0.66f ? Rgb{0.48f, 0.50f, 0.54f}
                                     : Rgb{0.56f, 0.44f, 0.40f};
    // Fades in from the threshold: fine = 0.95 is half stone, half binder.
    c = mix(c, stone, (fine - 0.9f) / 0.1f);
  }
  if (fine < 0.05f) c = scale(c, 0.7f);  // pits
  return scale(c, 0.92f + 0.16f * grain(x, y, n, 13));
}

Rgb concrete(float u, float v, int x, int y, int n) {
  const float blotch = fractal(u, v, 4, 4, 21);
  const float stain = fractal(u, v, 2, 3, 24);
  // Squaring holds the brown stain back to the noise's peaks: 0.5 counts as only 0.25.
  Rgb c = scale(mix({0.66f, 0.65f, 0.62f}, {0.64f, 0.60f, 0.52f}, stain * stain), 0.88f + 0.2f * blotch);
  // One value decides both pores and sand grains, at opposite ends, so no texel gets both.
  const float pore = grain(x, y, n, 22);
  if (pore < 0.025f) c = scale(c, 0.72f);
  if (pore > 0.97f) c = mix(c, {0.55f, 0.52f, 0.48f}, 0.6f);  // sand grains
  return scale(c, 0.95f + 0.1f * grain(x, y, n, 23));
}

Rgb grass(float u, float v, int x, int y, int n) {
  const float patch = fractal(u, v, 4, 3, 31);
  // Blades: noise stretched along v, so the strokes stand upright in the picture.
  const float blades = tileNoise(u, v, 64, 16, 32) * 0.5f + tileNoise(u, v, 128, 33) * 0.5f;
  Rgb c = mix({0.30f, 0.52f, 0.16f}, {0.50f, 0.60f, 0.22f}, patch * patch);
  c = scale(c, 0.72f + 0.5f * blades);
  if (grain(x, y, n, 34) > 0.985f) c = {0.55f, 0.58f, 0.30f};  // dry tips
  return c;
}

Rgb dirt(float u, float v, int x, int y, int n) {
  const float blotch = fractal(u, v, 4, 4, 41);
  Rgb c = mix({0.36f, 0.26f, 0.17f}, {0.50f, 0.39f, 0.27f}, blotch);
  const float pebble = tileNoise(u, v, 48, 42);
  // Reaches at most 0.2 * 4 = 0.8, so some soil colour stays in each pebble.
  if (pebble > 0.8f) c = mix(c, {0.58f, 0.54f, 0.48f}, (pebble - 0.8f) * 4);
  return scale(c, 0.9f + 0.2f * grain(x, y, n, 43));
}

Rgb sand(float u, float v, int x, int y, int n) {
  // 12 must stay a whole number for the ripples to meet across the top and bottom edges. The noise
  // bends them by up to 0.6 of a ripple.
  const float ripple = 0.5f + 0.5f * std::sin((v * 12 + 0.6f * fractal(u, v, 4, 2, 51)) * (2 * kPi));
  Rgb c = mix({0.76f, 0.68f, 0.50f}, {0.86f, 0.79f, 0.61f}, 0.6f * ripple + 0.4f * fractal(u, v, 8, 2, 52));
  return scale(c, 0.94f + 0.12f * grain(x, y, n, 53));
}

Rgb water(float u, float v, int, int, int) {
  const float waves = fractal(u, v, 4, 4, 61);
  // The sixth power leaves only sharp crests: 0.9 gives about 0.53, 0.5 only about 0.016.
  const float crest = std::pow(tileNoise(u, v, 16, 62), 6.0f);
  Rgb c = mix({0.10f, 0.26f, 0.36f}, {0.18f, 0.40f, 0.50f}, waves);
  return mix(c, {0.70f, 0.82f, 0.88f}, crest * 0.6f);
}

Rgb metal(float u, float v, int x, int y, int n) {
  // Brushed: fine streaks along u, a little soft variation across the sheet.
  const float streak = tileNoise(u, v, 4, 256, 71) * 0.6f + tileNoise(u, v, 8, 128, 72) * 0.4f;
  Rgb c = scale({0.72f, 0.73f, 0.75f}, 0.86f + 0.18f * streak + 0.06f * fractal(u, v, 2, 2, 73));
  return scale(c, 0.98f + 0.04f * grain(x, y, n, 74));
}

// Clamped before scaling, so the cast can't wrap; 0.5 rounds to 128.
uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

Texture paintSurfaceTexture(SurfaceTexture kind, int size) {
  using Painter = Rgb (*)(float, float, int, int, int);
  Painter paint = nullptr;
  switch (kind) {
    case SurfaceTexture::Asphalt:
      paint = asphalt;
      break;
    case SurfaceTexture::Concrete:
      paint = concrete;
      break;
    case SurfaceTexture::Grass:
      paint = grass;
      break;
    case SurfaceTexture::Dirt:
      paint = dirt;
      break;
    case SurfaceTexture::Sand:
      paint = sand;
      break;
    case SurfaceTexture::Water:
      paint = water;
      break;
    case SurfaceTexture::Metal:
      paint = metal;
      break;
    case SurfaceTexture::None:
      break;
  }
  // None, values outside the enum and sizes of 0 or less give an empty texture.
  if (!paint || size <= 0) return {};
  Texture t(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples texel centres, so the step across the picture's edge is one texel, like any other.
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      const Rgb c = paint(u, v, x, y, size);
      uint8_t* p = t.at(x, y);
      p[0] = byte(c.r);
      p[1] = byte(c.g);
      p[2] = byte(c.b);
      p[3] = 255;
    }
  t.version = 1;
  return t;
}

std::shared_ptr<const Texture> surfaceTexture(SurfaceTexture kind) {
  // Counts on Metal being the last kind; one added after it would get null until this changes.
  constexpr size_t kKinds = static_cast<size_t>(SurfaceTexture::Metal) + 1;
  static std::array<std::shared_ptr<const Texture>, kKinds> made;
  static std::mutex lock;
  const auto index = static_cast<size_t>(kind);
  if (kind == SurfaceTexture::None || index >= kKinds) return nullptr;
  // Held while painting too, so threads asking for the same kind at once share one picture.
  std::lock_guard<std::mutex> hold(lock);
  if (!made[index]) made[index] = std::make_shared<const Texture>(paintSurfaceTexture(kind));
  return made[index];
}

}  // namespace engine
