/*
 * Checks the painted surface textures by measuring pixels, not by comparing with stored pictures.
 * Mean colours tell whether a kind looks like its surface, and differences between neighbouring
 * texels tell whether it is varied and tiles. Painting directly gives a fresh texture of a chosen
 * size, while the shared lookup hands out one texture per kind.
 */
#include "engine/render/surface_textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using engine::SurfaceTexture;

// The kinds the tiling test goes through; None is left out because it has no picture. A new kind
// is covered only once it is listed here.
constexpr SurfaceTexture kAll[] = {SurfaceTexture::Asphalt, SurfaceTexture::Concrete, SurfaceTexture::Grass,
                                   SurfaceTexture::Dirt,    SurfaceTexture::Sand,     SurfaceTexture::Water,
                                   SurfaceTexture::Metal};

struct Mean {
  double r = 0, g = 0, b = 0;
};

// Averages red, green and blue apart, on the 0 to 255 scale; alpha is left out.
Mean mean(const engine::Texture& t) {
  Mean m;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      m.r += t.at(x, y)[0];
      m.g += t.at(x, y)[1];
      m.b += t.at(x, y)[2];
    }
  const double n = static_cast<double>(t.width) * t.height;
  return {m.r / n, m.g / n, m.b / n};
}

// Mean difference between neighbouring texels along x, with the pair across the wrap apart.
struct Steps {
  double inside = 0, acrossWrap = 0;
};
Steps steps(const engine::Texture& t) {
  Steps s;
  // Sums the absolute differences of the three colour channels, so one step can reach 765.
  const auto diff = [&](int x0, int x1, int y) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(t.at(x0, y)[c] - t.at(x1, y)[c]);
    return d;
  };
  for (int y = 0; y < t.height; ++y) {
    for (int x = 0; x + 1 < t.width; ++x) s.inside += diff(x, x + 1, y);
    s.acrossWrap += diff(t.width - 1, 0, y);
  }
  // Each row has width - 1 pairs inside but only one across the wrap, hence the two divisors.
  s.inside /= static_cast<double>(t.height) * (t.width - 1);
  s.acrossWrap /= t.height;
  return s;
}

// Swaps rows and columns so that steps, which only walks along x, can measure the vertical
// direction as well.
engine::Texture transposed(const engine::Texture& t) {
  engine::Texture out(t.height, t.width);
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) std::copy_n(t.at(x, y), 4, out.at(y, x));
  return out;
}

TEST(SurfaceTexturesTest, EachKindIsAnOpaqueVariedSquareThatTilesWithoutASeam) {
  for (const SurfaceTexture kind : kAll) {
    SCOPED_TRACE(static_cast<int>(kind));
    const engine::Texture t = engine::paintSurfaceTexture(kind, 128);
    ASSERT_EQ(t.width, 128);
    ASSERT_EQ(t.height, 128);
    ASSERT_EQ(t.rgba.size(), 128u * 128u * 4u);
    bool opaque = true;
    // Alpha is every fourth byte, starting at 3. Gathering the result in one flag gives a single
    // failure instead of one per texel.
    for (size_t i = 3; i < t.rgba.size(); i += 4) opaque = opaque && t.rgba[i] == 255;
    EXPECT_TRUE(opaque);
    // The step from the last column to the first (and the last row to the
    // first) is no bigger than a step anywhere inside: the edges meet.
    for (const Steps s : {steps(t), steps(transposed(t))}) {
      EXPECT_GT(s.inside, 0.5) << "not one flat colour";
      // With a mean step of 3 inside, the wrap may reach 8. The extra 2 keeps a very smooth
      // picture from failing on small noise.
      EXPECT_LT(s.acrossWrap, s.inside * 2 + 2) << "a seam where the picture repeats";
    }
  }
}

TEST(SurfaceTexturesTest, KindsLookLikeTheirSurfaces) {
  const Mean asphalt = mean(engine::paintSurfaceTexture(SurfaceTexture::Asphalt, 64));
  const Mean concrete = mean(engine::paintSurfaceTexture(SurfaceTexture::Concrete, 64));
  const Mean grass = mean(engine::paintSurfaceTexture(SurfaceTexture::Grass, 64));
  const Mean dirt = mean(engine::paintSurfaceTexture(SurfaceTexture::Dirt, 64));
  const Mean water = mean(engine::paintSurfaceTexture(SurfaceTexture::Water, 64));
  EXPECT_LT(asphalt.r, concrete.r - 40) << "asphalt is darker than concrete";
  EXPECT_NEAR(asphalt.r, asphalt.b, 10) << "asphalt is grey";
  EXPECT_GT(grass.g, grass.r + 20);
  EXPECT_GT(grass.g, grass.b + 30);
  EXPECT_GT(dirt.r, dirt.b + 25) << "dirt is brown";
  EXPECT_GT(water.b, water.r + 30);
}

TEST(SurfaceTexturesTest, MadeOncePerProcessAndNoneForNone) {
  const auto first = engine::surfaceTexture(SurfaceTexture::Grass);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width, engine::kSurfaceTextureSize);
  // Compares pointers, so the second call must return the same texture, not an equal copy.
  EXPECT_EQ(engine::surfaceTexture(SurfaceTexture::Grass), first);
  EXPECT_NE(engine::surfaceTexture(SurfaceTexture::Dirt), first);
  EXPECT_EQ(engine::surfaceTexture(SurfaceTexture::None), nullptr);
  // A number that is no kind at all gives null, just as None does.
  EXPECT_EQ(engine::surfaceTexture(static_cast<SurfaceTexture>(99)), nullptr);
  EXPECT_TRUE(engine::paintSurfaceTexture(SurfaceTexture::Asphalt, 0).rgba.empty());
}

}  // namespace
