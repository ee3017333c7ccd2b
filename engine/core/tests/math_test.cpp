#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using engine::Quat;

// The three turns multiplied out in full, every time: what `euler` must match to the bit.
Quat threeTurns(float xDeg, float yDeg, float zDeg) {
  constexpr float k = 3.14159265358979f / 180.0f;
  return Quat::axisAngle({0, 1, 0}, yDeg * k) * Quat::axisAngle({1, 0, 0}, xDeg * k) *
         Quat::axisAngle({0, 0, 1}, zDeg * k);
}

bool sameBits(Quat a, Quat b) {
  return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
         std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
         std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z) &&
         std::bit_cast<uint32_t>(a.w) == std::bit_cast<uint32_t>(b.w);
}

// Zero angles (either sign) in every pattern, with angles that are small,
// tiny enough for the sine to underflow, negative, past a half turn and huge.
TEST(QuatEuler, ZeroAnglesGiveTheBitsOfTheFullProduct) {
  std::vector<float> angles = {0.0f,    -0.0f,  1e-40f,     -1e-40f, 1e-45f,  -1e-45f,   1e-30f,
                               0.5f,    -0.5f,  0.6666667f, 40.0f,   -40.0f,  90.0f,     180.0f,
                               -180.0f, 270.0f, 359.999f,   360.0f,  720.5f,  -12345.6f, 1e7f,
                               -3e9f,   1e-7f,  0.0012f,    33.333f, -0.0001f};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> any(-720.0f, 720.0f);
  for (int i = 0; i < 400; ++i) angles.push_back(any(rng));

  const float zeros[] = {0.0f, -0.0f};
  int checked = 0;
  for (float a : angles) {
    for (float z0 : zeros) {
      for (float z1 : zeros) {
        const float cases[][3] = {{z0, z1, a},  {z0, a, z1}, {a, z0, z1},
                                  {z0, z1, z0}, {a, z0, a},  {z0, a, a}};
        for (const auto& c : cases) {
          const Quat got = Quat::euler(c[0], c[1], c[2]);
          const Quat want = threeTurns(c[0], c[1], c[2]);
          ASSERT_TRUE(sameBits(got, want))
              << "euler(" << c[0] << ", " << c[1] << ", " << c[2] << ") = {" << got.x << ", " << got.y << ", "
              << got.z << ", " << got.w << "}, want {" << want.x << ", " << want.y << ", " << want.z << ", "
              << want.w << "}";
          ++checked;
        }
      }
    }
  }
  EXPECT_EQ(checked, static_cast<int>(angles.size()) * 24);
}

TEST(QuatEuler, SingleTurnsAreTheExpectedRotations) {
  const engine::Vec3 x{1, 0, 0}, y{0, 1, 0};
  const engine::Vec3 yawed = Quat::euler(0, 90, 0) * engine::Vec3{0, 0, 1};
  EXPECT_NEAR(yawed.x, 1, 1e-6f);
  EXPECT_NEAR(yawed.z, 0, 1e-6f);
  const engine::Vec3 rolled = Quat::euler(0, 0, 90) * x;
  EXPECT_NEAR(rolled.y, 1, 1e-6f);
  const engine::Vec3 pitched = Quat::euler(90, 0, 0) * y;
  EXPECT_NEAR(pitched.z, 1, 1e-6f);
  EXPECT_TRUE(sameBits(Quat::euler(0, 0, 0), Quat{}));
}

TEST(QuatEuler, NotANumberStaysNotANumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Quat q : {Quat::euler(0, nan, 0), Quat::euler(0, 0, nan), Quat::euler(nan, 0, 0)})
    EXPECT_TRUE(std::isnan(q.w));
}

// sinAsFloat must give the very float of the library's sine, wherever its
// own polynomials are used and wherever it hands over to the library.
void expectLibrarySine(double x) {
  const float want = static_cast<float>(std::sin(x));
  const float got = engine::sinAsFloat(x);
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << x;
  } else {
    ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want)) << std::hexfloat << x;
  }
}

TEST(SinAsFloat, GivesTheBitsOfTheLibrarySine) {
  constexpr double kHalfPi = 1.5707963267948966;
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> xs = {
      0.0,    -0.0,    1e-300, -5e-324, 0x1p-21, 0x1p-19, 1e-6,
      0.5,    1.0,     2.0,    3.0,     -3.0,    1023.99, -1023.99,
      1024.0, -1024.0, 1e5,    1e300,   inf,     -inf,    std::numeric_limits<double>::quiet_NaN()};
  // Next to the zeros and peaks, where the quarter turns meet.
  for (int k = -700; k <= 700; ++k) {
    const double x = k * kHalfPi;
    xs.push_back(x);
    for (int ulps = 1; ulps <= 4; ++ulps) {
      xs.push_back(std::nextafter(x, inf) + (ulps - 1) * 1e-15 * k);
      xs.push_back(std::nextafter(x, -inf) - (ulps - 1) * 1e-15 * k);
    }
  }
  // A swinging clip's phases, frame after frame.
  for (double t = 0; t < 40; t += 1.0 / 60) xs.push_back(6.283185307179586 * std::fmod(t, 0.8) / 0.8f);
  // Sines that land next to the middle of two floats, where only the
  // library can tell which way it rounds.
  for (float f = 0.001f; f < 0.999f; f += 0.0037f) {
    const double middle = (static_cast<double>(f) + std::nextafter(f, 2.0f)) / 2;
    for (double x : {std::asin(middle), 3.141592653589793 - std::asin(middle), -std::asin(middle)}) {
      xs.push_back(std::nextafter(x, -inf));
      xs.push_back(x);
      xs.push_back(std::nextafter(x, inf));
    }
  }
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> anywhere(-1100.0, 1100.0), turn(0.0, 6.3);
  for (int i = 0; i < 300000; ++i) xs.push_back(i % 2 ? anywhere(rng) : turn(rng));

  for (double x : xs) expectLibrarySine(x);
}

}  // namespace
