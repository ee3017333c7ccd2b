/*
 * Checks the camera's matrices by projecting known world points and looking at where they land.
 * `viewFrom` turns a camera and a picture size into the view and projection, and `worldToScreen`
 * takes a point through them to pixels. The pose tests measure along the camera's own axes, the
 * later ones use fixed world coordinates and the edges of the frustum.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/render/draw_list.h"

namespace {

using engine::Vec3;

constexpr int kWidth = 320, kHeight = 240;

struct Pose {
  const char* name;
  Vec3 eye;
  Vec3 eulerDegrees;
};
void PrintTo(const Pose& c, std::ostream* os) { *os << c.name; }

class CameraPoseTest : public ::testing::TestWithParam<Pose> {};

// Whatever way the camera is turned, what lies ahead is in the middle of the
// picture, its right is on the right, its up is at the top, behind is behind.
TEST_P(CameraPoseTest, PointsAroundTheCameraLandWhereTheCameraSeesThem) {
  engine::Engine e;
  auto& o = e.scene().create("Camera");
  auto& camera = o.addComponent<engine::Camera>();
  o.transform.setPosition(GetParam().eye);
  o.transform.setEulerAngles(GetParam().eulerDegrees);
  // The pose has to be set before this, since the matrices are worked out from it here.
  const engine::CameraView v = engine::viewFrom(camera, kWidth, kHeight);
  const Vec3 eye = o.transform.position(), f = o.transform.forward(), r = o.transform.right(),
             u = o.transform.up();
  const auto screen = [&](Vec3 p) {
    return engine::worldToScreen(v.viewProjection, v.view, p, kWidth, kHeight);
  };

  const Vec3 ahead = screen(eye + f * 10);
  EXPECT_NEAR(ahead.x, kWidth / 2.0, 0.01);
  EXPECT_NEAR(ahead.y, kHeight / 2.0, 0.01);
  // The returned z is the distance along the viewing direction in world units, not a depth buffer
  // value.
  EXPECT_NEAR(ahead.z, 10, 1e-3);

  const Vec3 right = screen(eye + f * 10 + r * 2);
  EXPECT_GT(right.x, kWidth / 2.0 + 10);
  EXPECT_NEAR(right.y, kHeight / 2.0, 0.01);

  const Vec3 up = screen(eye + f * 10 + u * 2);
  // Pixel y grows downwards, so a point above the axis has a smaller y.
  EXPECT_LT(up.y, kHeight / 2.0 - 10);
  EXPECT_NEAR(up.x, kWidth / 2.0, 0.01);

  // Behind the camera only the sign of z is meaningful; dividing by a negative w would mirror x
  // and y.
  EXPECT_LT(screen(eye - f * 10).z, 0);
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraPoseTest,
                         ::testing::Values(Pose{"Unturned", {0, 0, 0}, {0, 0, 0}},
                                           Pose{"FacingPlusX", {5, 2, -3}, {0, 90, 0}},
                                           Pose{"FacingBack", {0, 1, 40}, {0, 180, 0}},
                                           Pose{"PitchedDownAndYawed", {-7, 12, 3}, {30, -45, 0}},
                                           Pose{"Rolled", {1, 1, 1}, {0, 20, 35}},
                                           Pose{"NearlyStraightDown", {0, 50, 0}, {85, 10, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraMatrixTest, UnturnedCameraShowsWorldRightOnTheRightAndWorldUpAtTheTop) {
  engine::Engine e;
  auto& camera = e.scene().create("Camera").addComponent<engine::Camera>();
  const engine::CameraView v = engine::viewFrom(camera, kWidth, kHeight);
  // World coordinates are used on purpose: a mirrored axis shared by the transform and the view
  // would go unnoticed in the pose tests, which take their directions from the transform.
  const Vec3 p = engine::worldToScreen(v.viewProjection, v.view, {1, 1, 10}, kWidth, kHeight);
  EXPECT_GT(p.x, kWidth / 2.0);
  EXPECT_LT(p.y, kHeight / 2.0);
}

// The field of view is vertical and in degrees; the width follows the aspect;
// depth runs from -1 at the near plane to 1 at the far one.
TEST(CameraMatrixTest, FrustumEdgesAndClipPlanesMapToThePictureEdgesAndDepthRange) {
  engine::Engine e;
  auto& camera = e.scene().create("Camera").addComponent<engine::Camera>();
  camera.fieldOfView = 50;
  camera.nearClip = 0.5f;
  camera.farClip = 200;
  const engine::CameraView v = engine::viewFrom(camera, kWidth, kHeight);
  // Half of the 50 degrees lies above the axis, so at a distance of 20 the top edge is 20 *
  // tan(25), about 9.33 up. The 4:3 picture makes the right edge about 12.43 across.
  const float d = 20, halfHeight = d * std::tan(25 * engine::kDegToRad),
              halfWidth = halfHeight * kWidth / kHeight;

  const Vec3 top = engine::worldToScreen(v.viewProjection, v.view, {0, halfHeight, d}, kWidth, kHeight);
  EXPECT_NEAR(top.y, 0, 0.01);
  const Vec3 rightEdge = engine::worldToScreen(v.viewProjection, v.view, {halfWidth, 0, d}, kWidth, kHeight);
  EXPECT_NEAR(rightEdge.x, kWidth, 0.01);

  // Divides the clip coordinates by hand, because `worldToScreen` gives a distance in z instead of
  // the normalised depth.
  const auto ndcDepth = [&](float z) {
    const engine::Vec4 c = v.viewProjection * engine::Vec4{0, 0, z, 1};
    return c.z / c.w;
  };
  EXPECT_NEAR(ndcDepth(0.5f), -1, 1e-4);
  EXPECT_NEAR(ndcDepth(200), 1, 1e-4);
  // Farther must mean larger, or the depth test would pick the wrong surface.
  EXPECT_LT(ndcDepth(10), ndcDepth(11));
}

}  // namespace
