// How the player's steering feels on a truck on flat ground, with frames at
// the window's ~20 a second: a key tap at speed is a small correction that
// lets go of the wheels at once, a hold reaches full lock, the ramp slows with
// speed, and the stick steers directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/core/input.h"
#include "engine/core/math.h"
#include "truck_fixture.h"
#include "vehicle/control_axes.h"

namespace vehicle {
namespace {

using engine::Input;
using engine::Key;

constexpr double kFrame = 0.05;  // the window's frame time on the default graphics (s)

// A truck driven by the player's controls, held near a speed by the throttle axis.
struct PlayerTruck {
  testing::TruckScene s;
  float cruise = 0;  // (m/s)

  explicit PlayerTruck(float kmh) : cruise(kmh / 3.6f) {
    s.controller->playerInput = true;
    s.engine.runFor(0.5, kFrame);
    for (int i = 0; i < 400 && s.controller->speed() < cruise - 0.1f; ++i) frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      Input::setVirtualAxis(axes::kThrottle,
                            std::clamp((cruise - s.controller->speed()) * 0.5f, -0.3f, 1.0f));
      s.engine.frame(kFrame);
    }
  }
  void run(double seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }
  float heading() const {  // about the vertical, clockwise seen from above (deg)
    const engine::Vec3 f = s.truck->transform.forward();
    return std::atan2(f.x, f.z) * engine::kRadToDeg;
  }
  float steerDeg() const { return s.controller->steerAngle() * engine::kRadToDeg; }
  float lockDeg() const { return s.controller->steeringLimit() * engine::kRadToDeg; }
};

TEST(SteeringFeelTest, ATapAtSpeedIsASmallCorrectionAndTheWheelsComeStraight) {
  PlayerTruck t(30);
  ASSERT_NEAR(t.s.controller->speed() * 3.6f, 30, 2);
  const float before = t.heading();
  Input::setKey(Key::Left, true);
  t.run(0.3);
  Input::setKey(Key::Left, false);
  EXPECT_LT(t.steerDeg(), -0.5f) << "the tap turned the wheels";
  t.run(0.5);
  EXPECT_NEAR(t.steerDeg(), 0, 0.5f) << "straight within 0.5 s of letting go";
  t.run(2);
  const float turned = t.heading() - before;
  EXPECT_LT(turned, -0.2f) << "the tap turned left";
  EXPECT_GT(turned, -5.0f) << "by a few degrees only";
}

// Holding a key eases in to full lock; letting go eases back. Both take
// longer the faster the truck goes.
TEST(SteeringFeelTest, AHoldEasesToFullLockAndBothWaysSlowerAtSpeed) {
  float lastShare = 2, lastReturn = 0;
  for (const float kmh : {5.0f, 30.0f, 60.0f}) {
    SCOPED_TRACE(::testing::Message() << kmh << " km/h");
    PlayerTruck t(kmh);
    ASSERT_NEAR(t.s.controller->speed() * 3.6f, kmh, 2);
    Input::setKey(Key::D, true);
    t.run(0.2);
    const float share = t.s.controller->input().steer;  // eased demand, a share of full lock
    EXPECT_GT(share, 0);
    EXPECT_LT(share, lastShare) << "eases in slower than at the lower speed";
    lastShare = share;
    t.run(2.5);
    EXPECT_FLOAT_EQ(t.s.controller->input().steer, 1);
    EXPECT_NEAR(t.steerDeg(), t.lockDeg(), 0.5f) << "the wheels at full lock";
    Input::setKey(Key::D, false);
    int frames = 0;
    for (; frames < 60 && t.s.controller->input().steer > 0; ++frames) t.frames(1);
    const float back = static_cast<float>(frames * kFrame);
    EXPECT_LT(back, 1.5f) << "back to centre";
    EXPECT_GT(back, lastReturn) << "returns slower than at the lower speed";
    lastReturn = back;
  }
}

// The stick is proportional already: its position steers, with no ease.
TEST(SteeringFeelTest, TheStickSteersDirectly) {
  PlayerTruck t(30);
  Input::setGamepadAxis(engine::GamepadAxis::LeftX, -0.4f);
  t.frames(1);
  EXPECT_FLOAT_EQ(t.s.controller->input().steer, -0.4f);
  Input::setGamepadAxis(engine::GamepadAxis::LeftX, 0);
  t.frames(1);
  EXPECT_FLOAT_EQ(t.s.controller->input().steer, 0);
}

}  // namespace
}  // namespace vehicle
