#include "engine/base/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(NoiseTest, IsHalfAtLatticePoints) {
  for (int y = -300; y <= 300; y += 37) {
    for (int x = -300; x <= 300; x += 29) {
      EXPECT_EQ(perlinNoise(static_cast<float>(x), static_cast<float>(y)), 0.5f) << x << ", " << y;
    }
  }
}

TEST(NoiseTest, StaysWithinZeroToOneAndUsesTheRange) {
  float lo = 1.0f;
  float hi = 0.0f;
  for (int j = 0; j < 400; ++j) {
    for (int i = 0; i < 400; ++i) {
      const float v = perlinNoise(-20.0f + i * 0.0731f, -15.0f + j * 0.0617f);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  // Clouds built on it need real contrast, not a flat field near 0.5.
  EXPECT_LT(lo, 0.2f);
  EXPECT_GT(hi, 0.8f);
}

TEST(NoiseTest, IsContinuousAcrossAndWithinCells) {
  // The slope is bounded (a few units per unit), so a step of 1e-3 moves it by far less than 0.01.
  constexpr float kStep = 1e-3f;
  for (int i = 0; i < 2000; ++i) {
    // Points on either side of cell edges as well as inside cells.
    const float x = -10.0f + i * 0.01f;
    const float y = 3.0f + i * 0.0137f;
    const float v = perlinNoise(x, y);
    EXPECT_NEAR(perlinNoise(x + kStep, y), v, 0.01f) << x << ", " << y;
    EXPECT_NEAR(perlinNoise(x, y + kStep), v, 0.01f) << x << ", " << y;
  }
}

// Values from an independent implementation of the same noise (same permutation and
// gradients), so a change of table, gradient set or fade curve shows.
TEST(NoiseTest, MatchesReferenceValues) {
  struct Case {
    float x, y, expected;
  };
  const Case cases[] = {{0.5f, 0.5f, 0.25f},
                        {1.25f, 3.75f, 0.55004215f},
                        {-2.3f, 7.9f, 0.41862662f},
                        {100.1f, -41.6f, 0.21844610f},
                        {0.1f, 0.9f, 0.44997069f}};
  for (const Case& c : cases) EXPECT_NEAR(perlinNoise(c.x, c.y), c.expected, 1e-4f) << c.x << ", " << c.y;
}

TEST(NoiseTest, RepeatsEvery256Units) {
  for (int i = 0; i < 50; ++i) {
    const float x = 0.37f + i * 0.91f;
    const float y = 1.13f + i * 0.53f;
    EXPECT_NEAR(perlinNoise(x + 256.0f, y), perlinNoise(x, y), 1e-3f);
    EXPECT_NEAR(perlinNoise(x, y - 512.0f), perlinNoise(x, y), 1e-3f);
  }
}

TEST(NoiseTest, HugeAndNonFiniteInputsStayInRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inputs[][2] = {{3e9f, -3e9f}, {-1e30f, 1e30f}, {inf, 0.0f}, {0.0f, nan}, {-inf, -inf}};
  for (const auto& p : inputs) {
    const float v = perlinNoise(p[0], p[1]);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
}

}  // namespace
}  // namespace engine
