/*
 * Checks how a projector maps world points to texture coordinates. `projectorView` turns the
 * component and its object's transform into a view that is either valid or not, and
 * `projectorSample` then says whether a point is inside it and at which u and v. One table walks
 * points around an orthographic and a perspective projector, the other gives settings that enclose
 * nothing.
 */
#include "engine/render/projector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace {

using engine::Vec3;

struct SampleCase {
  const char* name;
  bool orthographic;
  Vec3 point;
  float drift;
  bool inside;
  // Compared only when `inside` is expected; the zeros in the other rows are fillers.
  float u, v;
};
void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

class ProjectorSampleTest : public ::testing::TestWithParam<SampleCase> {};

// Orthographic: 100 m up, looking straight down, half height 10 and aspect 2
// (40 m across x, 20 m along z), from 1 m to 200 m below it. Its up axis is
// world +z. Perspective: at the origin looking along +z, 90 degrees, aspect 2,
// from 0.5 to 50 m.
TEST_P(ProjectorSampleTest, PointsMapToTextureCoordinatesInsideTheBoxOnly) {
  const SampleCase& c = GetParam();
  engine::Engine e;
  auto& o = e.scene().create("Projector");
  auto& p = o.addComponent<engine::Projector>();
  p.orthographic = c.orthographic;
  p.aspectRatio = 2;
  if (c.orthographic) {
    o.transform.setPosition({0, 100, 0});
    o.transform.setEulerAngles({90, 0, 0});
    // Half the height of the box; the aspect of 2 makes the half width 20.
    p.orthographicSize = 10;
    p.nearClipPlane = 1;
    p.farClipPlane = 200;
  } else {
    p.fieldOfView = 90;
    p.nearClipPlane = 0.5f;
    p.farClipPlane = 50;
  }
  const engine::ProjectorView view = engine::projectorView(p);
  // Without this, the points expected outside would pass on a view that holds nothing at all.
  ASSERT_TRUE(view.valid);
  const engine::ProjectorSample s = engine::projectorSample(view, c.point, c.drift);
  EXPECT_EQ(s.inside, c.inside);
  if (c.inside) {
    EXPECT_NEAR(s.u, c.u, 1e-4f);
    EXPECT_NEAR(s.v, c.v, 1e-4f);
  }
}

// With a half width of 20, x = -10 lies halfway to the left edge and gives u = 0.25, while x = 20
// is exactly on the edge and still inside. Drift is subtracted from v and wraps: 0.5 - 0.8 is
// -0.3, which becomes 0.7, and the point stays inside. In perspective, at 90 degrees and a
// distance of 10, the half height is 10 and the half width 20, so (10, 5) gives 0.75 for both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectorSampleTest,
    ::testing::Values(SampleCase{"OrthoCentre", true, {0, 0, 0}, 0, true, 0.5f, 0.5f},
                      SampleCase{"OrthoRightEdge", true, {20, 0, 0}, 0, true, 1, 0.5f},
                      SampleCase{"OrthoPastTheRightEdge", true, {20.5f, 0, 0}, 0, false, 0, 0},
                      SampleCase{"OrthoLeftQuarter", true, {-10, -50, 0}, 0, true, 0.25f, 0.5f},
                      SampleCase{"OrthoUpIsWorldForward", true, {0, 0, 5}, 0, true, 0.5f, 0.75f},
                      SampleCase{"OrthoPastTheFarEnd", true, {0, 0, 10.5f}, 0, false, 0, 0},
                      SampleCase{"OrthoAboveTheNearPlane", true, {0, 99.5f, 0}, 0, false, 0, 0},
                      SampleCase{"OrthoBelowTheFarPlane", true, {0, -101, 0}, 0, false, 0, 0},
                      SampleCase{"OrthoBehindTheProjector", true, {0, 150, 0}, 0, false, 0, 0},
                      SampleCase{"DriftMovesThePictureForward", true, {0, 0, 0}, 0.3f, true, 0.5f, 0.2f},
                      SampleCase{"DriftWraps", true, {0, 0, 0}, 0.8f, true, 0.5f, 0.7f},
                      SampleCase{"DriftOfAWholeTurn", true, {0, 0, 5}, 1, true, 0.5f, 0.75f},
                      SampleCase{"PerspectiveAxis", false, {0, 0, 10}, 0, true, 0.5f, 0.5f},
                      SampleCase{"PerspectiveWidensWithDistance", false, {10, 5, 10}, 0, true, 0.75f, 0.75f},
                      SampleCase{"PerspectiveOutsideTheSide", false, {21, 0, 10}, 0, false, 0, 0},
                      SampleCase{"PerspectiveBottomEdge", false, {0, -10, 10}, 0, true, 0.5f, 0},
                      SampleCase{"PerspectiveNearerThanTheNearPlane", false, {0, 0, 0.2f}, 0, false, 0, 0},
                      SampleCase{"PerspectiveBehind", false, {0, 0, -10}, 0, false, 0, 0},
                      SampleCase{"PerspectivePastTheFarPlane", false, {0, 0, 60}, 0, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case spoils one setting and keeps the rest usable, so the refusal can only come from that
// one.
struct InvalidCase {
  const char* name;
  bool orthographic;
  float size, fov, aspect, nearClip, farClip;
};
void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }

class ProjectorInvalidTest : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(ProjectorInvalidTest, ABoxWithNoInsideHoldsNothing) {
  const InvalidCase& c = GetParam();
  engine::Engine e;
  auto& p = e.scene().create("Projector").addComponent<engine::Projector>();
  p.orthographic = c.orthographic;
  p.orthographicSize = c.size;
  p.fieldOfView = c.fov;
  p.aspectRatio = c.aspect;
  p.nearClipPlane = c.nearClip;
  p.farClipPlane = c.farClip;
  const engine::ProjectorView view = engine::projectorView(p);
  EXPECT_FALSE(view.valid);
  // A point straight ahead of the projector. Sampling an invalid view has to be possible and
  // report outside.
  EXPECT_FALSE(engine::projectorSample(view, {0, 0, 1}).inside);
}

// Comparisons with NaN are false, so a check such as `size <= 0` would let it through; the size
// has to be tested for being positive.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// A field of view of 0 has no width, and at 180 degrees the tangent of the half angle has no
// finite value.
INSTANTIATE_TEST_SUITE_P(Cases, ProjectorInvalidTest,
                         ::testing::Values(InvalidCase{"ZeroSize", true, 0, 60, 1, 0.1f, 10},
                                           InvalidCase{"NegativeAspect", true, 5, 60, -1, 0.1f, 10},
                                           InvalidCase{"FarBeforeNear", true, 5, 60, 1, 10, 1},
                                           InvalidCase{"NanSize", true, kNan, 60, 1, 0.1f, 10},
                                           InvalidCase{"NoFieldOfView", false, 5, 0, 1, 0.1f, 10},
                                           InvalidCase{"StraightAngle", false, 5, 180, 1, 0.1f, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
