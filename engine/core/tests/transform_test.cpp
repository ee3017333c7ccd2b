/*
 * Builds small scenes, each in its own Engine, and checks the world poses and versions that
 * Transform derives from local values along the parent chain. The angle tests need no scene and
 * work on Quat alone.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace {

using engine::Quat;
using engine::Vec3;

void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Transform, ChildFollowsParentPoseAndScale) {
  engine::Engine e;
  auto& parent = e.scene().create("P");
  auto& child = e.scene().create("C", &parent);
  child.transform.setLocalPosition({0, 0, 2});
  parent.transform.setPosition({10, 0, 0});
  parent.transform.setRotation(Quat::euler(0, 90, 0));
  parent.transform.setLocalScale({2, 2, 2});
  // The local offset of 2 along z is doubled by the parent's scale, turned onto +x by the yaw, and
  // added to x = 10, which gives 14.
  expectNear(child.transform.position(), {14, 0, 0});
  expectNear(child.transform.forward(), {1, 0, 0});
  child.transform.setPosition({0, 0, 0});
  expectNear(child.transform.position(), {0, 0, 0});
  expectNear(parent.transform.inverseTransformPoint({14, 0, 0}), {0, 0, 2});
}

TEST(Transform, ReparentingKeepsTheWorldPoseAndRefusesCycles) {
  engine::Engine e;
  auto& a = e.scene().create("A");
  auto& b = e.scene().create("B");
  a.transform.setPosition({1, 2, 3});
  b.transform.setPosition({5, 0, 0});
  a.transform.setParent(&b.transform);
  expectNear(a.transform.position(), {1, 2, 3});
  // The local position is rewritten to hold the world pose: 1 - 5 = -4 on x.
  expectNear(a.transform.localPosition(), {-4, 2, 3});
  b.transform.setParent(&a.transform);  // would be a cycle
  EXPECT_EQ(b.transform.parent(), nullptr);
}

TEST(Transform, VersionChangesWhenAnAncestorMoves) {
  engine::Engine e;
  auto& a = e.scene().create("A");
  auto& b = e.scene().create("B", &a);
  // B's version is the greatest in its chain, so A's change raises it though B's local values stay
  // the same.
  const auto v = b.transform.version();
  a.transform.setPosition({1, 0, 0});
  EXPECT_GT(b.transform.version(), v);
}

struct EulerCase {
  Vec3 degrees;
};
class EulerTest : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerTest, EulerAnglesRoundTrip) {
  const Vec3 d = GetParam().degrees;
  const Quat q = Quat::euler(d.x, d.y, d.z);
  // These angles may differ from the input and still mean the same turn, so the quaternions are
  // compared instead.
  const Vec3 back = q.eulerAngles();
  const Quat q2 = Quat::euler(back.x, back.y, back.z);
  // Same rotation (q and -q are equal rotations).
  const float dotq = std::abs(q.x * q2.x + q.y * q2.y + q.z * q2.z + q.w * q2.w);
  EXPECT_NEAR(dotq, 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerTest,
                         ::testing::Values(EulerCase{{0, 180, 0}}, EulerCase{{0, 270, 0}},
                                           EulerCase{{30, 45, 10}}, EulerCase{{-20, 300, 5}},
                                           EulerCase{{0, 0, 0}}));

TEST(Transform, RotateAroundKeepsDistanceAndFacing) {
  engine::Engine e;
  auto& cam = e.scene().create("Cam");
  cam.transform.setPosition({10, 5, 0});
  cam.transform.lookAt({0, 5, 0});
  cam.transform.rotateAround({0, 5, 0}, {0, 1, 0}, 90);
  // The offset from the point, (10, 0, 0), turns onto -z, and the facing turns with it from -x to
  // +z.
  expectNear(cam.transform.position(), {0, 5, -10});
  expectNear(cam.transform.forward(), {0, 0, 1});
}

}  // namespace
