/*
 * Builds the matrices that take points from object space through camera space to clip space, and
 * multiplies them. Points are column vectors, so the rightmost factor of a product acts first:
 * projection * view * model. A new Mat4 is the identity, and the builders rely on that by writing
 * only the entries that differ. worldToScreen goes the whole way to pixels, given both the
 * combined matrix and the view alone.
 */
#include "engine/render/matrix.h"

#include <cmath>

namespace engine {
namespace {
void setColumn(Mat4& m, int col, Vec3 v) {
  m.at(0, col) = v.x;
  m.at(1, col) = v.y;
  m.at(2, col) = v.z;
}
void setRow(Mat4& m, int row, Vec3 v, float w) {
  m.at(row, 0) = v.x;
  m.at(row, 1) = v.y;
  m.at(row, 2) = v.z;
  m.at(row, 3) = w;
}
}  // namespace

Mat4 Mat4::operator*(const Mat4& o) const {
  // The product is gathered in its own matrix, so the operands stay intact while they are still
  // being read, as in m = m * m.
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
  const float in[4] = {v.x, v.y, v.z, v.w};
  float out[4];
  for (int row = 0; row < 4; ++row)
    out[row] = at(row, 0) * in[0] + at(row, 1) * in[1] + at(row, 2) * in[2] + at(row, 3) * in[3];
  return {out[0], out[1], out[2], out[3]};
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  const Vec4 r = *this * Vec4{p.x, p.y, p.z, 1};
  return {r.x, r.y, r.z};
}

// With w = 0 the translation column drops out, so only the rotation and scale act on d.
Vec3 Mat4::transformDirection(Vec3 d) const {
  const Vec4 r = *this * Vec4{d.x, d.y, d.z, 0};
  return {r.x, r.y, r.z};
}

Mat4 translation(Vec3 t) {
  Mat4 r;
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Mat4 rotation(Quat q) {
  // The columns are the images of the unit axes.
  const Vec3 x = q * Vec3{1, 0, 0}, y = q * Vec3{0, 1, 0}, z = q * Vec3{0, 0, 1};
  Mat4 r;
  setColumn(r, 0, x);
  setColumn(r, 1, y);
  setColumn(r, 2, z);
  return r;
}

Mat4 scaling(Vec3 s) {
  Mat4 r;
  r.at(0, 0) = s.x;
  r.at(1, 1) = s.y;
  r.at(2, 2) = s.z;
  return r;
}

// Equals translation(t) * rotation(q) * scaling(s) without the two products. Scale acts first, so
// it multiplies whole columns: s.x stretches column 0, the image of the x axis.
Mat4 trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r = rotation(q);
  for (int row = 0; row < 3; ++row) {
    r.at(row, 0) *= s.x;
    r.at(row, 1) *= s.y;
    r.at(row, 2) *= s.z;
  }
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Mat4 viewMatrix(Vec3 eye, Quat q) {
  // The inverse of the camera's pose: rotate back by the transposed rotation, after moving eye to the origin.
  const Vec3 right = q * Vec3{1, 0, 0}, up = q * Vec3{0, 1, 0}, forward = q * Vec3{0, 0, 1};
  Mat4 r;
  // Each row gives axis · p - axis · eye, which is axis · (p - eye). With no rotation and eye (0,
  // 0, -10), the forward row ends in +10, so the world origin gets depth 10.
  setRow(r, 0, right, -dot(right, eye));
  setRow(r, 1, up, -dot(up, eye));
  setRow(r, 2, forward, -dot(forward, eye));
  return r;
}

Mat4 perspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
  // The cotangent of half the angle: 90 degrees gives f = 1, so a point with y equal to its depth
  // lies on the top edge.
  const float f = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
  Mat4 r;
  r.at(0, 0) = f / aspect;
  r.at(1, 1) = f;
  // Camera z (forward, positive) goes to w; depth runs -1..1 from near to far.
  r.at(2, 2) = (farClip + nearClip) / (farClip - nearClip);
  // With near 1 and far 3 the two entries are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3
  // / 3 = 1.
  r.at(2, 3) = -2.0f * farClip * nearClip / (farClip - nearClip);
  r.at(3, 2) = 1;
  // Clears the identity's 1, which would otherwise be added to the depth held in w.
  r.at(3, 3) = 0;
  return r;
}

Mat4 orthographic(float halfWidth, float halfHeight, float nearClip, float farClip) {
  Mat4 r;
  r.at(0, 0) = 1 / halfWidth;
  r.at(1, 1) = 1 / halfHeight;
  r.at(2, 2) = 2 / (farClip - nearClip);
  // With near 1 and far 3 the scale is 1 and the offset -2, so z = 1 maps to -1 and z = 3 to 1.
  r.at(2, 3) = -(farClip + nearClip) / (farClip - nearClip);
  return r;
}

Vec3 worldToScreen(const Mat4& viewProjection, const Mat4& view, Vec3 world, int width, int height) {
  const Vec4 clip = viewProjection * Vec4{world.x, world.y, world.z, 1};
  const float depth = view.transformPoint(world).z;
  // A w this close to 0 has no usable quotient, so x and y are given as 0 and only the depth means
  // anything.
  if (std::abs(clip.w) < 1e-12f) return {0, 0, depth};
  // Under perspective, w is negative behind the camera and the divide mirrors x and y, so callers
  // must check the depth's sign before using the position.
  const float ndcX = clip.x / clip.w, ndcY = clip.y / clip.w;
  return {(ndcX * 0.5f + 0.5f) * static_cast<float>(width), (0.5f - ndcY * 0.5f) * static_cast<float>(height),
          depth};
}

}  // namespace engine
