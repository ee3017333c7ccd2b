/*
 * Checks Quat::euler, which takes degrees, by turning unit axes and by feeding it NaN.
 */
#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::Quat;

TEST(QuatEuler, SingleTurnsAreTheExpectedRotations) {
  const engine::Vec3 x{1, 0, 0}, y{0, 1, 0};
  // Yaw carries +z to +x; below, roll carries +x to +y and pitch +y to +z.
  const engine::Vec3 yawed = Quat::euler(0, 90, 0) * engine::Vec3{0, 0, 1};
  EXPECT_NEAR(yawed.x, 1, 1e-6f);
  EXPECT_NEAR(yawed.z, 0, 1e-6f);
  const engine::Vec3 rolled = Quat::euler(0, 0, 90) * x;
  EXPECT_NEAR(rolled.y, 1, 1e-6f);
  const engine::Vec3 pitched = Quat::euler(90, 0, 0) * y;
  EXPECT_NEAR(pitched.z, 1, 1e-6f);
  EXPECT_EQ(Quat::euler(0, 0, 0), Quat{});
}

TEST(QuatEuler, NotANumberStaysNotANumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each angle is tried alone, since w must show a NaN from whichever one it came.
  for (const Quat q : {Quat::euler(0, nan, 0), Quat::euler(0, 0, nan), Quat::euler(nan, 0, 0)})
    EXPECT_TRUE(std::isnan(q.w));
}

}  // namespace
