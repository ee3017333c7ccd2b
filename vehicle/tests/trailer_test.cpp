// A trailer hitched behind the test truck: it rolls and does not slide, the
// joint holds through a drive with turns, the autopilot backs the rig straight,
// and the hitch angle's warning and jackknife thresholds.
#include "vehicle/trailer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "truck_fixture.h"
#include "vehicle/autopilot.h"

namespace vehicle {
namespace {

using testing::TruckScene;

// A 10 m box semi-trailer on one axle, its kingpin over the truck's rear axle.
struct RigScene : TruckScene {
  engine::SceneObject* trailerObject = nullptr;
  engine::Rigidbody* trailerBody = nullptr;
  Trailer* trailer = nullptr;

  explicit RigScene(float trailerMass = 8000, int iterations = TrailerSettings{}.solverIterations) {
    engine::Scene& scene = engine.scene();
    trailerObject = &scene.create("Trailer");
    trailerBody = &trailerObject->addComponent<engine::Rigidbody>();
    auto& box = trailerObject->addComponent<engine::BoxCollider>();
    box.size = {2.4f, 1.4f, 10.0f};
    box.center = {0, 0.8f, 0.5f};
    trailer = &truck->addComponent<Trailer>();
    trailer->settings.chassis.mass = trailerMass;
    trailer->settings.solverIterations = iterations;
    trailer->body = trailerObject;
  }

  engine::Vec3 trailerVelocityLocal() const {
    return trailerObject->transform.inverseTransformDirection(trailerBody->velocity());
  }
};

TEST(TrailerTest, HitchesStraightBehindTheTruck) {
  RigScene s;
  s.engine.runFor(1);
  ASSERT_TRUE(s.trailer->hitched());
  EXPECT_LT(std::fabs(s.trailer->hitchAngleDeg()), 0.5f);
  EXPECT_LT(s.trailer->state().hitchGap, 0.02f);
  EXPECT_NEAR(s.trailer->trailerLength(), 7.0f, 1e-4f);  // hitch at z 4.5, axle at -2.5
  EXPECT_NEAR(s.trailer->towOffset(), 0.0f, 1e-4f);      // kingpin over the rear axle
}

// Pushed forward and let go, the trailer rolls on (its wheels turn) with no
// sideways slip, even with a sideways nudge on top.
TEST(TrailerTest, ALooseTrailerRollsAndDoesNotSlide) {
  RigScene s;
  s.engine.runFor(0.5);
  s.truck->setActive(false);  // unhitches: the trailer alone, on its wheel and its nose
  s.trailerObject->setActive(true);
  s.trailerBody->setVelocity(s.trailerObject->transform.forward() * 3.0f);
  float worstSide = 0;
  const float z0 = s.trailerObject->transform.position().z;
  for (int i = 0; i < 60; ++i) {
    s.engine.frame(1.0 / 60);
    worstSide = std::max(worstSide, std::fabs(s.trailerVelocityLocal().x));
  }
  EXPECT_GT(s.trailerObject->transform.position().z - z0, 0.5f);  // it moved on
  EXPECT_LT(worstSide, 0.1f);
}

TEST(TrailerTest, RollsBehindTheTruckWithoutSideSlip) {
  RigScene s;
  s.drive({0.6f, 0, 0, false}, 6);
  ASSERT_GT(s.controller->speed(), 2.0f);
  float worstSide = 0;
  for (int i = 0; i < 120; ++i) {
    s.engine.frame(1.0 / 60);
    worstSide = std::max(worstSide, std::fabs(s.trailerVelocityLocal().x));
  }
  EXPECT_GT(s.trailerVelocityLocal().z, 2.0f);
  EXPECT_LT(worstSide, 0.1f);
}

// 20 s: accelerate, turn hard left, right, brake; the hitch points stay
// together, for trailers from a quarter of the truck's 10 t to twice it.
TEST(TrailerTest, TheJointHoldsThroughADriveWithTurns) {
  for (const float mass : {2500.0f, 10000.0f, 20000.0f}) {
    RigScene s(mass);
    float worstGap = 0, widest = 0;
    const VehicleInput legs[] = {{0.7f, 0, 0, false},
                                 {0.5f, -1, 0, false},
                                 {0.5f, 1, 0, false},
                                 {0.6f, 0.4f, 0, false},
                                 {0, 0, 1, false}};
    for (const VehicleInput& leg : legs) {
      s.controller->setInput(leg);
      for (int i = 0; i < 4 * 60; ++i) {
        s.engine.frame(1.0 / 60);
        worstGap = std::max(worstGap, s.trailer->state().hitchGap);
        widest = std::max(widest, std::fabs(s.trailer->hitchAngleDeg()));
      }
    }
    EXPECT_GT(widest, 10.0f) << mass;  // the turns did swing the trailer
    EXPECT_LT(worstGap, 0.03f) << mass;
  }
}

TEST(TrailerTest, TheAutopilotBacksTheRigStraightFor30m) {
  RigScene s;
  s.engine.runFor(0.5);
  s.drive({-0.4f, 0.3f, 0, false}, 2);  // a start with the trailer already a little out of line
  const float nudged = std::fabs(s.trailer->hitchAngleDeg());
  auto& pilot = s.truck->addComponent<Autopilot>();
  pilot.reversing = true;
  pilot.reverseSpeed = 5 / 3.6f;
  const float z0 = s.position().z;
  pilot.waypoints = {{0, 0, z0 - 9.5f - 30}};  // 30 m behind the trailer's axle
  float worst = 0, fastest = 0;
  for (int i = 0; i < 40 * 60 && !pilot.finished(); ++i) {
    s.engine.frame(1.0 / 60);
    worst = std::max(worst, std::fabs(s.trailer->hitchAngleDeg()));
    fastest = std::max(fastest, -s.controller->speedKmh());
  }
  EXPECT_GT(nudged, 1.0f);
  EXPECT_TRUE(pilot.finished());
  EXPECT_NEAR(fastest, 5.0f, 1.5f);
  EXPECT_LT(std::fabs(s.trailer->hitchAngleDeg()), 1.0f);  // back in line at the end
  EXPECT_LT(s.position().z, z0 - 27);
  EXPECT_LT(worst, 5.0f);
}

// Backing up without the stabiliser, a nudged trailer swings out: the test above is not a given.
TEST(TrailerTest, BackingUpUnsteeredTheTrailerSwingsOut) {
  RigScene s;
  s.engine.runFor(0.5);
  s.drive({-0.4f, 0.15f, 0, false}, 2);
  s.drive({-0.4f, 0, 0, false}, 12);
  EXPECT_GT(std::fabs(s.trailer->hitchAngleDeg()), 20.0f);
}

TEST(TrailerTest, HitchStatusByAngleAndDirection) {
  const TrailerSettings settings;
  struct Case {
    float angle;
    bool reversing;
    HitchStatus expected;
  };
  const Case cases[] = {
      {30, false, HitchStatus::Ok},        {30, true, HitchStatus::Ok},
      {65, false, HitchStatus::Ok},        {65, true, HitchStatus::Warning},
      {-65, true, HitchStatus::Warning},   {85, false, HitchStatus::Jackknifed},
      {85, true, HitchStatus::Jackknifed}, {-85, false, HitchStatus::Jackknifed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hitchStatus(c.angle, c.reversing, settings), c.expected)
        << c.angle << (c.reversing ? " reversing" : " forwards");
}

TEST(TrailerTest, SettingsTheJointCannotUseAreRefused) {
  TrailerSettings ok;
  EXPECT_NO_THROW(validate(ok));
  TrailerSettings wide = ok;
  wide.yawLimit = 95;
  EXPECT_THROW(validate(wide), SettingsError);
  TrailerSettings late = ok;
  late.jackknifeAngle = ok.yawLimit + 1;  // could never be reached against the stop
  EXPECT_THROW(validate(late), SettingsError);
  TrailerSettings bare = ok;
  bare.wheels.clear();
  EXPECT_THROW(validate(bare), SettingsError);
}

}  // namespace
}  // namespace vehicle
