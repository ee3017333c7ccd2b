// The driving camera: following, its views, being switched off, and the pull-in request.
#include "vehicle/vehicle_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "truck_fixture.h"

namespace vehicle {
namespace {

using testing::TruckScene;

struct CameraScene : TruckScene {
  engine::SceneObject* cameraObject = nullptr;
  VehicleCamera* camera = nullptr;

  explicit CameraScene(float distance = 24) {
    cameraObject = &engine.scene().create("rccam");
    camera = &cameraObject->addComponent<VehicleCamera>();
    camera->target = &truck->transform;
    camera->distance = distance;
  }
  engine::Vec3 cameraPosition() const { return cameraObject->transform.position(); }
};

TEST(VehicleCameraTest, SitsBehindAndAboveTheTargetLookingAtIt) {
  CameraScene s;
  s.engine.runFor(1);
  const engine::Vec3 target = s.position();
  const engine::Vec3 cam = s.cameraPosition();
  EXPECT_NEAR(std::hypot(cam.x - target.x, cam.z - target.z), 24, 1e-3f);
  EXPECT_LT(cam.z, target.z - 23);  // behind a truck facing +z
  EXPECT_NEAR(cam.y, target.y + s.camera->height, 0.05f);
  const engine::Vec3 aim = (target + engine::Vec3{0, s.camera->lookHeight, 0} - cam).normalized();
  EXPECT_GT(dot(s.cameraObject->transform.forward(), aim), 0.999f);
}

// At the top of the hierarchy or under a turned, shifted rig, the camera
// ends where it aims from, looking exactly at the aim point.
TEST(VehicleCameraTest, LooksAtTheTargetWithOrWithoutAParent) {
  for (const bool parented : {false, true}) {
    SCOPED_TRACE(parented ? "under a rig" : "at the top");
    CameraScene s;
    if (parented) {
      engine::SceneObject& rig = s.engine.scene().create("Rig");
      rig.transform.setPositionAndRotation({3, 2, -5}, engine::Quat::axisAngle({0, 1, 0}, 0.7f));
      s.cameraObject->transform.setParent(&rig.transform, false);
    }
    s.drive({0.6f, 0.4f, 0, false}, 1.5);
    const engine::Transform& t = s.cameraObject->transform;
    const engine::Vec3 target = s.position();
    const engine::Vec3 cam = t.position();
    EXPECT_NEAR(std::hypot(cam.x - target.x, cam.z - target.z), 24, 1e-3f);
    const engine::Vec3 toAim = target + engine::Vec3{0, s.camera->lookHeight, 0} - cam;
    if (!parented) {
      EXPECT_EQ(t.rotation(), engine::Quat::lookRotation(toAim).normalized());
    }
    EXPECT_GT(dot(t.forward(), toAim.normalized()), 0.99999f);
    EXPECT_NEAR(dot(t.up(), engine::Vec3::up()), std::sqrt(1 - toAim.normalized().y * toAim.normalized().y),
                1e-5f);
  }
}

TEST(VehicleCameraTest, SwitchedOffItLeavesTheCameraAloneAndResumesWhenOn) {
  CameraScene s;
  s.engine.runFor(1);
  s.camera->setEnabled(false);
  const engine::Vec3 parked = s.cameraPosition();
  const engine::Quat parkedRotation = s.cameraObject->transform.rotation();
  s.drive({1, 0.5f, 0, false}, 3);
  ASSERT_GT(distance(s.position(), parked), 30.0f);  // the truck went away
  EXPECT_EQ(s.cameraPosition(), parked);
  EXPECT_EQ(s.cameraObject->transform.rotation(), parkedRotation);

  s.camera->setEnabled(true);
  s.engine.frame(1.0 / 60);
  const engine::Vec3 cam = s.cameraPosition();
  EXPECT_NEAR(std::hypot(cam.x - s.position().x, cam.z - s.position().z), 24, 1e-3f);
}

// The heading the camera looks along, from where it sits behind the target.
float cameraYaw(const CameraScene& s) {
  const engine::Vec3 back = s.position() - s.cameraPosition();
  return std::atan2(back.x, back.z);
}

TEST(VehicleCameraTest, SwingsRoundByTheDampingAndFrameTimeOfEachFrame) {
  struct Case {
    float damping;  // 1/s
    double dt;      // s
  };
  CameraScene s;
  s.drive({0.5f, 1, 0, false}, 3);  // turning: the camera lags behind the heading
  for (const Case c :
       {Case{3, 1.0 / 60}, Case{10, 1.0 / 60}, Case{10, 1.0 / 20}, Case{0, 1.0 / 60}, Case{3, 1.0 / 60}}) {
    SCOPED_TRACE(::testing::Message() << "damping " << c.damping << ", dt " << c.dt);
    s.camera->rotationDamping = c.damping;
    const float before = cameraYaw(s);
    s.engine.frame(c.dt);
    const engine::Vec3 fwd = s.truck->transform.forward();
    const float wanted = std::atan2(fwd.x, fwd.z);
    const float lag = std::remainder(wanted - before, 2 * engine::kPi);
    ASSERT_GT(std::fabs(lag), 0.02f);  // enough lag to tell the blends apart
    const float t = 1 - std::exp(-c.damping * static_cast<float>(c.dt));
    EXPECT_NEAR(std::remainder(cameraYaw(s) - (before + lag * t), 2 * engine::kPi), 0, 1e-3f);
  }
}

TEST(VehicleCameraTest, SwingsTheShortWayRoundAcrossTheBackwardHeading) {
  struct Case {
    float fromDeg, toDeg;  // the target's heading before and after a turn
  };
  for (const Case c : {Case{178, -178}, Case{-178, 178}, Case{10, -10}}) {
    SCOPED_TRACE(::testing::Message() << c.fromDeg << " to " << c.toDeg << " deg");
    CameraScene s;
    s.body->setPose(s.position(), engine::Quat::euler(0, c.fromDeg, 0));
    s.engine.frame(1.0 / 60);  // the first frame snaps behind the target
    const float before = cameraYaw(s);
    s.body->setPose(s.position(), engine::Quat::euler(0, c.toDeg, 0));
    s.engine.frame(1.0 / 60);
    const float turned = std::remainder(cameraYaw(s) - before, 2 * engine::kPi);
    const float wanted = std::remainder((c.toDeg - c.fromDeg) * engine::kDegToRad, 2 * engine::kPi);
    EXPECT_GT(turned * wanted, 0);                    // towards it the short way
    EXPECT_LT(std::fabs(turned), std::fabs(wanted));  // and only part of the way
  }
}

// The target's position and heading are kept between frames while its
// transform (and everything above it) is unchanged: a change anywhere on the
// chain, or another target of the same version, must still be followed.
TEST(VehicleCameraTest, FollowsATargetMovedThroughItsParentOrSwappedBetweenSteps) {
  CameraScene s;
  engine::SceneObject& rig = s.engine.scene().create("Rig");
  engine::SceneObject& mount = s.engine.scene().create("Mount", &rig);
  mount.transform.setLocalPosition({2, 0, 3});
  rig.transform.setPosition({5, 1, 5});  // changed last: the mount's version is the rig's
  s.camera->target = &rig.transform;
  s.engine.frame(0.001);  // no physics step in these frames
  const auto distanceToTarget = [&] {
    const engine::Vec3 to = s.camera->target->position();
    const engine::Vec3 cam = s.cameraPosition();
    return std::hypot(cam.x - to.x, cam.z - to.z);
  };
  const auto yaw = [&] {
    const engine::Vec3 back = s.camera->target->position() - s.cameraPosition();
    return std::atan2(back.x, back.z);
  };
  ASSERT_NEAR(distanceToTarget(), 24, 1e-3f);

  ASSERT_EQ(mount.transform.version(), rig.transform.version());
  s.camera->target = &mount.transform;
  s.engine.frame(0.001);
  EXPECT_NEAR(distanceToTarget(), 24, 1e-3f) << "another target of the same version";

  const float before = yaw();
  rig.transform.setPositionAndRotation({-8, 1, 12}, engine::Quat::axisAngle({0, 1, 0}, 1.0f));
  s.engine.frame(0.001);
  EXPECT_NEAR(distanceToTarget(), 24, 1e-3f) << "the parent moved";
  EXPECT_GT(std::remainder(yaw() - before, 2 * engine::kPi), 0) << "the parent turned";
}

// Each view stands where it belongs round a truck facing +z.
TEST(VehicleCameraTest, EachViewStandsWhereItBelongs) {
  using View = VehicleCamera::View;
  CameraScene s;
  engine::SceneObject& eye = s.engine.scene().create("DriverEye", s.truck);
  eye.transform.setLocalPosition({0, 1.2f, 3.4f});
  const engine::Vec3 up{0, 1, 0};

  s.camera->setView(View::NearChase);
  s.engine.runFor(1);
  engine::Vec3 target = s.position(), cam = s.cameraPosition();
  EXPECT_NEAR(std::hypot(cam.x - target.x, cam.z - target.z), VehicleCamera::kNearChaseDistance, 1e-3f);
  EXPECT_NEAR(cam.y, target.y + VehicleCamera::kNearChaseHeight, 0.05f);

  s.camera->setView(View::Cab);
  s.engine.frame(1.0 / 60);
  EXPECT_LT((s.cameraPosition() - eye.transform.position()).length(), 1e-3f) << "at the driver's eye";
  EXPECT_GT(dot(s.cameraObject->transform.forward(), s.truck->transform.forward()), 0.999f)
      << "looking ahead";

  s.camera->setView(View::TopDown);
  s.engine.frame(1.0 / 60);
  target = s.position();
  cam = s.cameraPosition();
  EXPECT_NEAR(cam.x, target.x, 1e-3f);
  EXPECT_NEAR(cam.z, target.z + s.camera->topDownLead, 1e-3f) << "a little ahead, to show the way on";
  EXPECT_NEAR(cam.y, target.y + s.camera->topDownHeight, 1e-3f);
  EXPECT_LT(dot(s.cameraObject->transform.forward(), up), -0.999f) << "straight down";
  EXPECT_GT(dot(s.cameraObject->transform.up(), s.truck->transform.forward()), 0.99f)
      << "the heading up the picture";

  s.camera->setView(View::Orbit);
  s.engine.frame(1.0 / 60);
  const engine::Vec3 aim = s.position() + up * s.camera->lookHeight;
  EXPECT_NEAR((s.cameraPosition() - aim).length(), s.camera->orbitDistance, 1e-3f);
  EXPECT_LT(s.cameraPosition().z, aim.z) << "starts behind";
  s.camera->orbit(90, 0);
  s.engine.frame(1.0 / 60);
  EXPECT_GT(s.cameraPosition().x - aim.x, s.camera->orbitDistance * 0.8f) << "swung round to the right";
  EXPECT_GT(dot(s.cameraObject->transform.forward(), (aim - s.cameraPosition()).normalized()), 0.999f);
  s.camera->orbit(0, 500);
  EXPECT_EQ(s.camera->orbitPitch(), 80) << "never over the top";
  s.camera->orbit(0, -500);
  EXPECT_EQ(s.camera->orbitPitch(), 5) << "never under the ground";

  s.camera->setView(View::Chase);
  EXPECT_EQ(s.camera->distance, VehicleCamera::kChaseDistance);
  EXPECT_EQ(s.camera->height, VehicleCamera::kChaseHeight);
}

struct PullInCase {
  float startDistance;  // m
  int framesToClear;    // frames of 1/60 s until the request is cleared
};

void PrintTo(const PullInCase& c, std::ostream* os) { *os << "from " << c.startDistance << " m"; }

class CameraPullInTest : public ::testing::TestWithParam<PullInCase> {};

TEST_P(CameraPullInTest, PullsInAtSevenPerSecondUntilAtMost17) {
  const PullInCase c = GetParam();
  CameraScene s(c.startDistance);
  s.engine.runFor(0.5);
  ASSERT_TRUE(s.truck->child(0)->activeSelf());

  s.controller->camreturn();
  ASSERT_TRUE(s.controller->camreverser);
  for (int i = 1; i < c.framesToClear; ++i) {
    s.engine.frame(1.0 / 60);
    ASSERT_TRUE(s.controller->camreverser) << "frame " << i;
    EXPECT_GT(s.camera->distance, 17) << "frame " << i;
  }
  EXPECT_NEAR(s.camera->distance, c.startDistance - 7.0f * static_cast<float>(c.framesToClear - 1) / 60,
              1e-3f);

  s.engine.frame(1.0 / 60);
  EXPECT_FALSE(s.controller->camreverser);
  EXPECT_LE(s.camera->distance, 17);
  EXPECT_FALSE(s.truck->child(0)->activeSelf());  // the first child is switched off
  const float cleared = s.camera->distance;
  EXPECT_NEAR(cleared, c.startDistance - 7.0f * static_cast<float>(c.framesToClear) / 60, 1e-3f);

  s.engine.runFor(1);
  EXPECT_FLOAT_EQ(s.camera->distance, cleared);  // then it stays

  // A request when already at 17 or less shortens once more and clears in the same frame.
  s.controller->camreturn();
  s.engine.frame(1.0 / 60);
  EXPECT_FALSE(s.controller->camreverser);
  EXPECT_NEAR(s.camera->distance, cleared - 7.0f / 60, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Distances, CameraPullInTest,
                         ::testing::Values(PullInCase{30, 112},  // 30 - 7 * 112 / 60 = 16.93
                                           PullInCase{20, 26},   // 20 - 7 * 26 / 60 = 16.97
                                           PullInCase{17, 1}));  // already there: one step

TEST(CameraPullInTimingTest, CountsGameTimeAndWaitsForTheCamera) {
  CameraScene s(30);
  s.cameraObject->setActive(false);  // not findable: the request waits
  s.engine.runFor(0.5);
  s.controller->camreturn();
  s.engine.runFor(0.5);
  EXPECT_TRUE(s.controller->camreverser);
  EXPECT_FLOAT_EQ(s.camera->distance, 30);

  s.cameraObject->setActive(true);
  engine::Time::setTimeScale(0.5f);
  s.engine.runFor(1);
  EXPECT_NEAR(s.camera->distance, 30 - 7 * 0.5f, 1e-3f);  // game time, not real time
}

}  // namespace
}  // namespace vehicle
