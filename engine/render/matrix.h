// 4x4 matrices for drawing, and the camera conventions that go with them.
//
// World and camera space share the engine's axes: +X right, +Y up, +Z forward
// (the way `Transform::forward()` points). A camera looks down its own +Z with
// +Y up and +X to the right of the picture. Clip space is OpenGL's: x and y
// from -1 (left, bottom) to 1 (right, top), depth -1 at the near plane and 1
// at the far one. Because the axes are not mirrored on the way to the screen,
// a triangle whose corners (a, b, c) satisfy cross(b - a, c - a) pointing
// towards the viewer appears clockwise on screen.
#pragma once

#include <array>

#include "engine/core/math.h"

namespace engine {

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

// Column-major, as OpenGL takes it: element (row r, column c) is m[c * 4 + r].
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 identity() { return {}; }
  float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
  const float* data() const { return m.data(); }

  Mat4 operator*(const Mat4& o) const;
  Vec4 operator*(Vec4 v) const;
  Vec3 transformPoint(Vec3 p) const;      // w = 1, no perspective divide
  Vec3 transformDirection(Vec3 d) const;  // w = 0
};

// Translation, then rotation, then scale, applied to a point right to left: T * R * S.
Mat4 translation(Vec3 t);
Mat4 rotation(Quat q);
Mat4 scaling(Vec3 s);
Mat4 trs(Vec3 t, Quat r, Vec3 s);

// World to camera space for a camera at `eye` turned by `rotation`.
Mat4 viewMatrix(Vec3 eye, Quat rotation);
// Camera space to clip space. `fovYDegrees` is the vertical field of view;
// `aspect` is width over height.
Mat4 perspective(float fovYDegrees, float aspect, float nearClip, float farClip);

// A box of camera space to clip space without perspective: x from -halfWidth
// to halfWidth, y from -halfHeight to halfHeight, and z (forward) from
// nearClip to farClip map to -1..1.
Mat4 orthographic(float halfWidth, float halfHeight, float nearClip, float farClip);

// Where a world point lands in a picture of `width` x `height` pixels: x from
// the left edge, y from the top edge (as the mouse is given), z the distance
// in front of the camera along its forward axis (negative when behind it).
Vec3 worldToScreen(const Mat4& viewProjection, const Mat4& view, Vec3 world, int width, int height);

}  // namespace engine
