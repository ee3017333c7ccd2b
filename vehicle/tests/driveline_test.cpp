// The driveline parts without physics: torque curve, gearbox, pedals, steering limit.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/core/math.h"
#include "vehicle/pedals.h"
#include "vehicle/steering.h"
#include "vehicle/transmission.h"
#include "vehicle/vehicle_engine.h"

namespace vehicle {
namespace {

// These tests build each driveline part straight from its settings, feed it plain numbers and
// compare the result, with no scene or physics world. The torque curve and the pedals are checked
// from tables, where a case struct feeds a parameterised test. The engine, gearbox and steering
// rate tests step one object through several updates, so each expectation there depends on the
// state the earlier calls left behind.
struct TorqueCase {
  float rpm;
  float torque;  // N m
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// case type. Without it a failing case would be listed as raw bytes.
void PrintTo(const TorqueCase& c, std::ostream* os) { *os << c.rpm << " rpm"; }

class TorqueCurveTest : public ::testing::TestWithParam<TorqueCase> {};

TEST_P(TorqueCurveTest, InterpolatesTheCurveAndCutsAtTheLimit) {
  EngineSettings s;
  s.maxTorque = 1000;
  s.maxRpm = 2500;
  // Each point is an rpm and a share of maxTorque. At 1250 rpm the share is halfway between 0.5
  // and 1.0, so 0.75 * 1000 = 750 N m.
  s.torqueCurve = {{1000, 0.5f}, {1500, 1.0f}, {2000, 0.8f}};
  const VehicleEngine e(s);
  EXPECT_NEAR(e.fullTorqueAt(GetParam().rpm), GetParam().torque, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Points, TorqueCurveTest,
                         ::testing::Values(TorqueCase{500, 500},    // below the curve: its first value
                                           TorqueCase{1250, 750},   // halfway up the first span
                                           TorqueCase{1500, 1000},  // on a point
                                           TorqueCase{1750, 900},   // halfway down the second span
                                           TorqueCase{2300, 800},   // past the curve: its last value
                                           TorqueCase{2500, 0}));   // rev limit

TEST(VehicleEngineTest, LocksToTheDrivelineBetweenIdleAndLimitAndFreeRevsWithTheClutchOpen) {
  EngineSettings s;  // idle 700, limit 2500, free rev 3000 rpm/s
  VehicleEngine e(s);
  e.update(100, 1, true, 0.02f);
  EXPECT_FLOAT_EQ(e.rpm(), 700);  // clutch slips below idle
  e.update(1800, 1, true, 0.02f);
  EXPECT_FLOAT_EQ(e.rpm(), 1800);
  e.update(9000, 1, true, 0.02f);
  EXPECT_FLOAT_EQ(e.rpm(), 2500);
  // Puts the engine back at idle so the open-clutch step has a known start: 3000 rpm/s for 0.1 s
  // adds 300 rpm, and the driveline speed of 0 no longer holds the revs.
  e.setRpm(700);
  e.update(0, 1, false, 0.1f);
  EXPECT_FLOAT_EQ(e.rpm(), 1000);  // rate limited towards the pedal
  // Engine braking grows linearly from idle to the limit: 300 of the 1800 rpm between them is a
  // sixth of engineBraking * maxTorque.
  EXPECT_FLOAT_EQ(e.brakingTorque(), (1000.0f - 700) / 1800 * s.engineBraking * s.maxTorque);
}

TEST(TransmissionTest, ShiftsUpAndDownWithTheClutchOpenDuringEachChange) {
  TransmissionSettings s;  // six gears, up at 2100, down at 1100, 0.35 s per change
  Transmission t(s);
  ASSERT_EQ(t.gear(), 1);
  t.update(2000, 0.02f);
  EXPECT_EQ(t.gear(), 1);
  t.update(2150, 0.02f);
  EXPECT_EQ(t.gear(), 2);
  EXPECT_FALSE(t.clutchEngaged());
  t.update(2500, 0.2f);  // still changing: no second change
  EXPECT_EQ(t.gear(), 2);
  // This brings the time since the change began to 0.4 s, past the 0.35 s it takes, so by the end
  // of the next update 2500 rpm has brought in third.
  t.update(2500, 0.2f);
  t.update(2500, 0.02f);
  EXPECT_EQ(t.gear(), 3);
  // Gears count from 1 but gearRatios from 0, so third gear is index 2.
  EXPECT_FLOAT_EQ(t.totalRatio(), s.gearRatios[2] * s.finalDrive);
}

TEST(TransmissionTest, SkipsGearsWhenSlowingHardAndSelectsReverse) {
  TransmissionSettings s;
  Transmission t(s);
  t.setGear(6);
  // 300 rpm in top gear is 1260 rpm in second, the highest gear at or above 1100.
  t.update(300, 0.02f);
  EXPECT_EQ(t.gear(), 2);
  // Starts again from the top. By the same ratios 100 rpm in sixth is only 420 rpm in second,
  // below 1100, so the drop ends in first.
  t.setGear(6);
  t.update(100, 0.02f);
  EXPECT_EQ(t.gear(), 1);

  t.selectDirection(-1);
  EXPECT_TRUE(t.inReverse());
  // The direction lives in the sign of the ratio: reverseRatio is negated here, so code using
  // totalRatio needs no separate reverse flag.
  EXPECT_FLOAT_EQ(t.totalRatio(), -s.reverseRatio * s.finalDrive);
  // A full second outlasts any change still running, so the next update would be free to shift up
  // at 5000 rpm if reverse allowed it.
  t.update(5000, 1.0f);
  t.update(5000, 0.02f);
  EXPECT_TRUE(t.inReverse());  // no automatic changes in reverse
  t.selectDirection(1);
  EXPECT_EQ(t.gear(), 1);
}

// One row of the pedal table. The input starts with signed throttle, steering and brake; the
// expected values are drive, brake and direction, where drive has no sign and a direction of 0
// asks for no change of gear.
struct PedalCase {
  const char* what;
  VehicleInput input;
  float speed;  // m/s
  bool inReverse;
  Pedals expected;
};

void PrintTo(const PedalCase& c, std::ostream* os) { *os << c.what; }

class PedalsTest : public ::testing::TestWithParam<PedalCase> {};

TEST_P(PedalsTest, Resolves) {
  const PedalCase& c = GetParam();
  const Pedals p = resolvePedals(c.input, c.speed, c.inReverse);
  EXPECT_FLOAT_EQ(p.drive, c.expected.drive) << c.what;
  EXPECT_FLOAT_EQ(p.brake, c.expected.brake) << c.what;
  EXPECT_EQ(p.direction, c.expected.direction) << c.what;
}

// The same back throttle of -0.8 brakes at 5 m/s but drives in reverse at 0.5 m/s, so speed
// decides which pedal it becomes. With the brake pressed drive drops to 0 while direction stays 1,
// and a brake of -2 is clamped to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PedalsTest,
    ::testing::Values(
        PedalCase{"forward throttle", {0.6f, 0, 0, false}, 5, false, {0.6f, 0, 1}},
        PedalCase{"back while rolling forward brakes", {-0.8f, 0, 0, false}, 5, false, {0, 0.8f, 0}},
        PedalCase{
            "back when nearly stopped selects reverse", {-0.8f, 0, 0, false}, 0.5f, false, {0.8f, 0, -1}},
        PedalCase{"forward while rolling back in reverse brakes", {1, 0, 0, false}, -3, true, {0, 1, 0}},
        PedalCase{"forward after reversing to a stop", {1, 0, 0, false}, -0.2f, true, {1, 0, 1}},
        PedalCase{"brake pedal beats throttle", {1, 0, 0.4f, false}, 5, false, {0, 0.4f, 1}},
        PedalCase{"out of range is clamped", {3, 0, -2, false}, 0, false, {1, 0, 1}},
        PedalCase{"nothing keeps the gear", {0, 0, 0, false}, 0, true, {0, 0, 0}}));

TEST(SteeringTest, LimitTightensWithSpeedDownToTheFloor) {
  SteeringSettings s;  // 35 deg, floor 1 deg, 3.5 m/s^2
  const Steering steering(s);
  const float wheelbase = 4.4f;
  // At standstill the speed-based formula would divide by zero, so the plain maximum angle must
  // come back.
  EXPECT_FLOAT_EQ(steering.limit(0, wheelbase), 35 * engine::kDegToRad);
  EXPECT_FLOAT_EQ(steering.limit(2, wheelbase), 35 * engine::kDegToRad);  // atan(3.5*4.4/4) is above 35 deg
  const float at10 = steering.limit(10, wheelbase);
  // The turn radius is wheelbase / tan(angle), so v * v * tan(angle) / wheelbase is the sideways
  // acceleration, which must equal the 3.5 m/s^2 setting.
  EXPECT_NEAR(10.0f * 10.0f * std::tan(at10) / wheelbase, 3.5f, 1e-3f);  // steady cornering at the limit
  EXPECT_FLOAT_EQ(steering.limit(-10, wheelbase), at10);                 // same backwards
  // At 60 m/s the formula gives about 0.25 deg, so the 1 deg floor takes over.
  EXPECT_FLOAT_EQ(steering.limit(60, wheelbase), 1 * engine::kDegToRad);
}

TEST(SteeringTest, LimitFollowsEveryChangeOfSpeedWheelbaseAndGrip) {
  struct Case {
    float speed, wheelbase, grip;  // m/s, m, m/s^2
  };
  SteeringSettings s;
  // With no floor, and every case below well under the maximum angle, the result must equal the
  // bare formula.
  s.minAngle = 0;
  const Steering steering(s);
  // After the repeated first case each step changes one value, and speed also returns to an
  // earlier one, so a limit kept from a previous call would show up as a wrong angle.
  for (const Case c : {Case{10, 4.4f, 3.5f}, Case{10, 4.4f, 3.5f}, Case{12, 4.4f, 3.5f}, Case{10, 4.4f, 3.5f},
                       Case{10, 6, 3.5f}, Case{10, 6, 2}, Case{-10, 6, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.speed << " m/s, " << c.wheelbase << " m, " << c.grip << " m/s^2");
    // The settings change after the steering was built, so the check passes only if limit() reads
    // the caller's object at call time and not a copy.
    s.lateralAccelerationLimit = c.grip;
    EXPECT_FLOAT_EQ(steering.limit(c.speed, c.wheelbase),
                    std::atan(c.grip * c.wheelbase / (c.speed * c.speed)));
  }
}

TEST(SteeringTest, TurnsAtTheSteeringRate) {
  SteeringSettings s;
  s.rate = 50;  // deg/s
  Steering steering(s);
  // At 50 deg/s a 0.2 s step turns 10 deg. Speed 0 keeps the limit at the full 35 deg.
  steering.update(1, 0, 4.4f, 0.2f);
  EXPECT_NEAR(steering.angle(), 10 * engine::kDegToRad, 1e-5f);
  // Ten more steps could add 100 deg, so the angle has to stop at the limit.
  for (int i = 0; i < 10; ++i) steering.update(1, 0, 4.4f, 0.2f);
  EXPECT_NEAR(steering.angle(), 35 * engine::kDegToRad, 1e-5f);
  // Full opposite input takes off one step of 10 deg, from 35 to 25, with no jump through the
  // centre.
  steering.update(-1, 0, 4.4f, 0.2f);
  EXPECT_NEAR(steering.angle(), 25 * engine::kDegToRad, 1e-5f);
}

}  // namespace
}  // namespace vehicle
