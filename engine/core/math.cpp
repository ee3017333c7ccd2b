#include "engine/core/math.h"

#include <cstdint>

namespace engine {

Vec3 Quat::eulerAngles() const {
  // Inverse of y * x * z order.
  const float sinX = 2.0f * (w * x - y * z);
  const float ex = std::abs(sinX) >= 1.0f ? std::copysign(1.5707963f, sinX) : std::asin(sinX);
  const float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
  const float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
  auto wrap = [](float deg) { return deg < 0 ? deg + 360.0f : deg; };
  return {wrap(ex * kRadToDeg), wrap(ey * kRadToDeg), wrap(ez * kRadToDeg)};
}

Quat slerp(Quat a, Quat b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  const float theta = std::acos(d);
  const float s = std::sin(theta);
  const float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float sinAsFloat(double x) {
  // A quarter-turn reduction and short polynomials give sin(x) to about 1e-16,
  // far finer than a float's step. The float is taken only when everything
  // within 2^-40 (relative) of that value rounds to it: the library's sine,
  // off by well under that, then rounds to the same float. The rare value
  // too near the middle of two floats, a result near zero (where the
  // reduction's error counts), a reduction past the eighth turn the
  // polynomials cover (only under another rounding mode) and large or odd
  // arguments go to the library.
  if (!(std::abs(x) < 1024.0)) return static_cast<float>(std::sin(x));
  constexpr double kTwoOverPi = 6.36619772367581382433e-01;
  constexpr double kHalfPiHigh = 1.57079632673412561417e+00;  // pi/2 to 33 bits: k times it is exact
  constexpr double kHalfPiLow = 6.07710050650619224932e-11;   // pi/2 - kHalfPiHigh
  constexpr double kRoundToInteger = 0x1.8p52;
  const double k = (x * kTwoOverPi + kRoundToInteger) - kRoundToInteger;
  const double r = (x - k * kHalfPiHigh) - k * kHalfPiLow;  // |r| <= pi/4 (and a hair)
  if (!(std::abs(r) >= 0x1p-20 && std::abs(r) < 0.786)) return static_cast<float>(std::sin(x));
  // The polynomials in z = r^2, evaluated in pairs (Estrin's scheme): a
  // shorter chain of dependent steps than one term after the other.
  const double z = r * r;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const auto quadrant = static_cast<int64_t>(k) & 3;
  double y;
  if ((quadrant & 1) == 0) {
    const double p = (-1.66666666666666324348e-01 + z * 8.33333333332248946124e-03) +
                     z2 * (-1.98412698298579493134e-04 + z * 2.75573137070700676789e-06) +
                     z4 * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10);
    y = r + (r * z) * p;  // sin(r)
  } else {
    const double p = (4.16666666666666019037e-02 + z * -1.38888888888741095749e-03) +
                     z2 * (2.48015872894767294178e-05 + z * -2.75573143513906633035e-07) +
                     z4 * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11);
    y = (1.0 - 0.5 * z) + z2 * p;  // cos(r)
  }
  if (quadrant >= 2) y = -y;
  const double margin = std::abs(y) * 0x1p-40;
  const float low = static_cast<float>(y - margin);
  if (low == static_cast<float>(y + margin)) return low;
  return static_cast<float>(std::sin(x));
}

}  // namespace engine
