// The driving model on a flat ground box: acceleration, braking, reverse,
// grounded flags, rest without creep, grip limits and roll stability.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>

#include "engine/physics/collider.h"
#include "truck_fixture.h"

namespace vehicle {
namespace {

using testing::TruckScene;

constexpr VehicleInput kFullThrottle{1, 0, 0, false};
constexpr VehicleInput kNoInput{0, 0, 0, false};

TEST(VehicleControllerTest, AcceleratesThroughTheGearsAtFullThrottle) {
  TruckScene s;
  s.engine.runFor(1);
  ASSERT_TRUE(s.controller->built());
  const float startZ = s.position().z;
  s.drive(kFullThrottle, 6);
  EXPECT_GT(s.controller->speed(), 10.0f);
  EXPECT_GT(s.position().z - startZ, 25.0f);
  EXPECT_GE(s.controller->gear(), 3);
  EXPECT_GT(s.controller->rpm(), s.controller->settings.engine.idleRpm);
  EXPECT_LE(s.controller->rpm(), s.controller->settings.engine.maxRpm);
  EXPECT_NEAR(s.position().x, 0, 0.3f);  // straight ahead
}

TEST(VehicleControllerTest, BrakesToAStopAndHolds) {
  TruckScene s;
  s.engine.runFor(1);
  s.drive(kFullThrottle, 5);
  ASSERT_GT(s.controller->speed(), 9.0f);
  s.drive({0, 0, 1, false}, 4);
  EXPECT_LT(std::fabs(s.controller->speed()), 0.05f);
  s.drive(kNoInput, 0.1);
  EXPECT_TRUE(s.controller->holding());
}

TEST(VehicleControllerTest, BackThrottleBrakesThenReverses) {
  TruckScene s;
  s.engine.runFor(1);
  s.drive(kFullThrottle, 3);
  const float z = s.position().z;
  s.drive({-1, 0, 0, false}, 1);
  EXPECT_GE(s.controller->gear(), 1);  // still slowing in a forward gear
  s.drive({-1, 0, 0, false}, 6);
  EXPECT_EQ(s.controller->gear(), -1);
  EXPECT_LT(s.controller->speed(), -1.5f);
  EXPECT_LT(s.position().z, z);
}

TEST(VehicleControllerTest, AllWheelsGroundedAtRestNoneHighInTheAir) {
  TruckScene s;
  s.engine.runFor(1);
  EXPECT_EQ(s.controller->wheelsGrounded(), (std::array<bool, 4>{true, true, true, true}));
  s.body->setPose({0, 60, 0}, engine::Quat::identity());
  s.engine.runFor(0.2);
  EXPECT_EQ(s.controller->wheelsGrounded(), (std::array<bool, 4>{false, false, false, false}));
  for (int corner = 0; corner < 4; ++corner) EXPECT_FALSE(s.controller->wheelGrounded(corner));
  EXPECT_FALSE(s.controller->wheelGrounded(4));
}

struct CornerCase {
  const char* what;
  engine::Vec3 groundCentre;  // a ledge under part of the truck, top at y 0 (m)
  engine::Vec3 groundSize;
  std::array<bool, 4> grounded;  // rear-left, front-left, rear-right, front-right
};

void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.what; }

class GroundedCornersTest : public ::testing::TestWithParam<CornerCase> {};

TEST_P(GroundedCornersTest, ReportsEachCornerInOrder) {
  TruckScene s;  // the default layout lists its wheels in the same order; ground far below
  s.ground->transform.setPosition({0, -50, 0});
  engine::SceneObject& ledge = s.engine.scene().create("Ledge");
  ledge.transform.setPosition(GetParam().groundCentre);
  ledge.addComponent<engine::BoxCollider>().size = GetParam().groundSize;
  s.engine.runFor(0.1);
  EXPECT_EQ(s.controller->wheelsGrounded(), GetParam().grounded) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Ledges, GroundedCornersTest,
    ::testing::Values(CornerCase{"left side", {-5, -0.5f, 0}, {9, 1, 20}, {true, true, false, false}},
                      CornerCase{"right side", {5, -0.5f, 0}, {9, 1, 20}, {false, false, true, true}},
                      CornerCase{"front", {0, -0.5f, 5}, {20, 1, 9}, {false, true, false, true}},
                      CornerCase{"rear left only", {-5, -0.5f, -5}, {9, 1, 9}, {true, false, false, false}}));

struct RestCase {
  const char* what;
  float groundTilt;  // deg
};

void PrintTo(const RestCase& c, std::ostream* os) { *os << c.what; }

class RestTest : public ::testing::TestWithParam<RestCase> {};

TEST_P(RestTest, DoesNotCreepOrShake) {
  TruckScene s({}, {0, 1.4f, 0}, GetParam().groundTilt);
  s.truck->transform.setRotation(engine::Quat::euler(-GetParam().groundTilt, 0, 0));
  s.engine.runFor(1);
  const engine::Vec3 settled = s.position();
  float fastestLevel = 0;    // the body's horizontal speed (m/s)
  float fastestForward = 0;  // the controller's signed speed (m/s)
  float fastestSpin = 0;     // (rad/s)
  for (int i = 0; i < 600; ++i) {
    s.engine.frame(1.0 / 60);
    // Bullet applies the springs after moving the body, so at rest the velocity
    // read between steps is the next step's g * dt upwards: only the level part
    // shows a creep.
    const engine::Vec3 v = s.body->velocity();
    fastestLevel = std::max(fastestLevel, std::hypot(v.x, v.z));
    fastestForward = std::max(fastestForward, std::fabs(s.controller->speed()));
    fastestSpin = std::max(fastestSpin, s.body->angularVelocity().length());
  }
  EXPECT_LT(fastestForward, 0.05f) << GetParam().what;
  EXPECT_LT(fastestLevel, 0.01f) << GetParam().what;
  EXPECT_LT(fastestSpin, 0.01f) << GetParam().what;
  EXPECT_LT(distance(s.position(), settled), 0.005f) << GetParam().what;
  EXPECT_TRUE(s.controller->holding()) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Grounds, RestTest,
                         ::testing::Values(RestCase{"flat", 0}, RestCase{"uphill 8 deg", 8}));

TEST(VehicleControllerTest, AHeldVehicleTeleportedStaysWhereItWasPut) {
  TruckScene s;
  s.engine.runFor(1);
  ASSERT_TRUE(s.controller->holding());
  s.body->setPose({40, 1.4f, -25}, engine::Quat::euler(0, 90, 0));
  s.engine.runFor(3);
  EXPECT_NEAR(s.position().x, 40, 0.01f);
  EXPECT_NEAR(s.position().z, -25, 0.01f);
  EXPECT_TRUE(s.controller->holding());
}

TEST(VehicleControllerTest, TractionIsLimitedByTyreGripEvenDeadStraight) {
  // With grip 0.2 no wheel can push harder than 0.2 times its load, so even if
  // every wheel drove, 3 s could add at most 0.2 * 9.81 * 3 = 5.9 m/s.
  VehicleSettings slippery;
  for (WheelSettings& w : slippery.wheels) w.frictionSlip = 0.2f;
  TruckScene s(slippery);
  s.engine.runFor(1);
  s.drive(kFullThrottle, 3);
  EXPECT_GT(s.controller->speed(), 1.0f);
  EXPECT_LT(s.controller->speed(), 5.9f);
}

struct RollCase {
  float mass;           // kg
  float centreOfMassY;  // m, in the object frame (the wheels' tops are at -0.4)
};

void PrintTo(const RollCase& c, std::ostream* os) {
  *os << c.mass << " kg, centre of mass at y " << c.centreOfMassY;
}

class RollOverTest : public ::testing::TestWithParam<RollCase> {};

TEST_P(RollOverTest, FullThrottleFullLockFor20sStaysUpright) {
  VehicleSettings settings;
  settings.chassis.mass = GetParam().mass;
  settings.chassis.centreOfMass.y = GetParam().centreOfMassY;
  TruckScene s(settings);
  s.engine.runFor(1);
  s.controller->setInput({1, 1, 0, false});
  float lowestUp = 1;
  float fastest = 0;
  for (int i = 0; i < 20 * 60; ++i) {
    s.engine.frame(1.0 / 60);
    lowestUp = std::min(lowestUp, s.truck->transform.up().y);
    fastest = std::max(fastest, std::fabs(s.controller->speed()));
  }
  EXPECT_GT(lowestUp, 0.5f);
  EXPECT_GT(fastest, 5.0f);                                                           // it did drive
  EXPECT_GT(distance(s.truck->transform.forward(), engine::Vec3::forward()), 0.05f);  // and turned
}

INSTANTIATE_TEST_SUITE_P(Loads, RollOverTest,
                         ::testing::Values(RollCase{3000, -0.6f}, RollCase{10000, -0.6f},
                                           RollCase{20000, -0.6f}, RollCase{10000, 0.2f},
                                           RollCase{20000, 0.6f}));

TEST(VehicleControllerTest, DrivesAgainAfterBeingSwitchedOffAndOnAndCanBeDestroyed) {
  // The showroom switches vehicle models off and on.
  TruckScene s;
  s.engine.runFor(1);
  s.truck->setActive(false);
  s.engine.runFor(0.5);
  EXPECT_FALSE(s.controller->built());
  EXPECT_EQ(s.controller->wheelsGrounded(), (std::array<bool, 4>{}));
  s.truck->setActive(true);
  s.drive(kFullThrottle, 3);
  EXPECT_TRUE(s.controller->built());
  EXPECT_EQ(s.controller->wheelsGrounded(), (std::array<bool, 4>{true, true, true, true}));
  EXPECT_GT(s.controller->speed(), 5.0f);
  s.engine.scene().destroy(*s.truck);
  s.engine.runFor(0.5);  // the world steps on without the vehicle
}

TEST(VehicleControllerTest, NewSettingsRebuildTheVehicleAndBadOnesAreRefused) {
  TruckScene s;
  s.engine.runFor(1);
  VehicleSettings bad = s.controller->settings;
  bad.wheels[0].radius = 0;
  EXPECT_THROW(s.controller->applySettings(bad), SettingsError);
  EXPECT_TRUE(s.controller->built());
  EXPECT_FLOAT_EQ(s.controller->settings.wheels[0].radius, VehicleSettings{}.wheels[0].radius);

  VehicleSettings heavier = s.controller->settings;
  heavier.chassis.mass = 18000;
  heavier.chassis.centreOfMass = {0, -0.8f, 0.2f};
  s.controller->applySettings(heavier);
  EXPECT_TRUE(s.controller->built());
  EXPECT_FLOAT_EQ(s.body->mass(), 18000);
  EXPECT_EQ(s.body->centerOfMass(), (engine::Vec3{0, -0.8f, 0.2f}));
  s.drive(kNoInput, 2);
  EXPECT_EQ(s.controller->wheelsGrounded(), (std::array<bool, 4>{true, true, true, true}));
  EXPECT_LT(std::fabs(s.controller->speed()), 0.05f);
}

TEST(VehicleControllerTest, SpinsAndSteersTheWheelObjects) {
  TruckScene s;
  engine::SceneObject* wheel = s.truck->findChild("WheelFR");
  ASSERT_NE(wheel, nullptr);
  s.engine.runFor(1);
  // Sits below its suspension top by the loaded spring length.
  const engine::Vec3 local = s.truck->transform.inverseTransformPoint(wheel->transform.position());
  EXPECT_NEAR(local.x, 1.0f, 1e-3f);
  EXPECT_LT(local.y, -0.4f - 0.2f);
  EXPECT_GT(local.y, -0.4f - 0.5f);
  s.drive({0.3f, 1, 0, false}, 1.5);
  const engine::Quat relative = s.truck->transform.rotation().conjugate() * wheel->transform.rotation();
  const engine::Vec3 axle = relative * engine::Vec3::right();
  EXPECT_LT(axle.z, -0.3f);  // steered right: the axle's outer end swings back
  EXPECT_NEAR(axle.y, 0, 1e-3f);
}

TEST(VehicleControllerTest, AWheelObjectMovedByOthersIsPutBackOnTheNextFrame) {
  TruckScene s;
  engine::SceneObject* wheel = s.truck->findChild("WheelFR");
  ASSERT_NE(wheel, nullptr);
  s.drive({0.3f, 1, 0, false}, 1);  // rolling and steered
  s.drive(kNoInput, 3);             // then parked
  const engine::Vec3 position = wheel->transform.localPosition();
  const engine::Quat rotation = wheel->transform.localRotation();
  size_t index = 0;
  while (index < s.controller->settings.wheels.size() &&
         s.controller->settings.wheels[index].object != "WheelFR")
    ++index;
  ASSERT_LT(index, s.controller->wheels().size());
  const WheelState state = s.controller->wheels()[index];

  struct Case {
    const char* what;
    engine::Vec3 position;
    engine::Quat rotation;
  };
  for (const Case& c : {Case{"moved", position + engine::Vec3{0, 1, 0}, rotation},
                        Case{"turned", position, engine::Quat::axisAngle({0, 0, 1}, 0.5f)}}) {
    SCOPED_TRACE(c.what);
    wheel->transform.setLocalPositionAndRotation(c.position, c.rotation);
    s.engine.frame(0.001);  // a frame without a physics step: the wheel itself has not moved
    ASSERT_EQ(s.controller->wheels()[index].spin, state.spin);
    ASSERT_EQ(s.controller->wheels()[index].steerAngle, state.steerAngle);
    ASSERT_EQ(s.controller->wheels()[index].suspensionLength, state.suspensionLength);
    EXPECT_EQ(wheel->transform.localPosition(), position);
    EXPECT_EQ(wheel->transform.localRotation(), rotation);
  }

  // The wheel's mount moved in the settings: the object follows on the next frame too.
  s.controller->settings.wheels[index].position.x += 0.25f;
  s.engine.frame(0.001);
  ASSERT_EQ(s.controller->wheels()[index].suspensionLength, state.suspensionLength);
  EXPECT_EQ(wheel->transform.localPosition(), (position + engine::Vec3{0.25f, 0, 0}));
}

TEST(VehicleControllerTest, WheelObjectsTakeExactlyTheTurnOfTheirSteerAndSpin) {
  TruckScene s;  // built square to the world: each wheel object's rest rotation is the identity
  s.controller->setInput({0.4f, -0.7f, 0, false});
  for (int frame = 0; frame < 120; ++frame) {
    s.engine.frame(1.0 / 60);
    const auto& settings = s.controller->settings.wheels;
    for (size_t i = 0; i < settings.size(); ++i) {
      if (settings[i].object.empty()) continue;
      const WheelState& w = s.controller->wheels()[i];
      const engine::Quat want =
          (engine::Quat::axisAngle(engine::Vec3::up(), w.steerAngle) *
           engine::Quat::axisAngle(engine::Vec3::right(), w.spin) * engine::Quat::identity())
              .normalized();
      const engine::Quat got = s.truck->findChild(settings[i].object)->transform.localRotation();
      // Equal values; a zero part may differ in sign from the general product's.
      ASSERT_TRUE(got == want) << "frame " << frame << ", wheel " << i << ": got " << got.x << " " << got.y
                               << " " << got.z << " " << got.w << ", want " << want.x << " " << want.y << " "
                               << want.z << " " << want.w;
    }
  }
  EXPECT_NE(s.controller->steerAngle(), 0);
}

}  // namespace
}  // namespace vehicle
