// The player's controls: keyboard, game controller and on-screen buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "truck_fixture.h"
#include "vehicle/control_axes.h"
#include "vehicle/player_controls.h"

namespace vehicle {
namespace {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::Key;

// Checks how key, pad and on-screen inputs turn into one player reading, and when a vehicle
// controller obeys that reading. Each table case holds a function that sets raw inputs; the
// parameterised test runs it once an engine exists, reads the controls and compares the four
// fields. The later tests drive a truck scene, switching between the player's inputs and values
// set by code. Inputs and the steering rate setting are global, so a test that loops over scenes
// has to put them back itself.
struct ControlCase {
  const char* what;
  std::function<void()> press;
  PlayerControlReading expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `ControlCase`; without it a failing parameter would print as raw bytes.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.what; }

class PlayerControlsTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(PlayerControlsTest, Reads) {
  engine::Engine e;
  // The inputs are set here, inside the running test, and not while the table is built at program
  // start. Nothing releases them afterwards, so the expected values count on input starting clear
  // for each case.
  GetParam().press();
  const PlayerControlReading in = readPlayerControls();
  EXPECT_FLOAT_EQ(in.throttle, GetParam().expected.throttle) << GetParam().what;
  EXPECT_FLOAT_EQ(in.steerEased, GetParam().expected.steerEased) << GetParam().what;
  EXPECT_FLOAT_EQ(in.steerDirect, GetParam().expected.steerDirect) << GetParam().what;
  EXPECT_EQ(in.handbrake, GetParam().expected.handbrake) << GetParam().what;
}

// Expected values are in the order throttle, eased steering, direct steering, handbrake. Keys
// steer through the eased field and the stick through the direct one, so a case also shows that
// the other field stays 0.
INSTANTIATE_TEST_SUITE_P(
    Sources, PlayerControlsTest,
    ::testing::Values(ControlCase{"nothing", [] {}, {0, 0, 0, false}},
                      ControlCase{"W and D",
                                  [] {
                                    Input::setKey(Key::W, true);
                                    Input::setKey(Key::D, true);
                                  },
                                  {1, 1, 0, false}},
                      ControlCase{"down arrow and left arrow",
                                  [] {
                                    Input::setKey(Key::Down, true);
                                    Input::setKey(Key::Left, true);
                                  },
                                  {-1, -1, 0, false}},
                      ControlCase{"left and right cancel",
                                  [] {
                                    // One letter key and one arrow key, so the sum -1 + 1 = 0 has
                                    // to be taken across both sets of keys.
                                    Input::setKey(Key::A, true);
                                    Input::setKey(Key::Right, true);
                                  },
                                  {0, 0, 0, false}},
                      ControlCase{"space", [] { Input::setKey(Key::Space, true); }, {0, 0, 0, true}},
                      ControlCase{"pad: triggers at rest report -1",
                                  [] {
                                    Input::setGamepadAxis(GamepadAxis::TriggerRight, 0.8f);
                                    // A resting trigger has to count as 0: subtracting the raw -1
                                    // would give 0.8 + 1 = 1.8, clamped to 1 instead of the
                                    // expected 0.8.
                                    Input::setGamepadAxis(GamepadAxis::TriggerLeft, -1);
                                    Input::setGamepadAxis(GamepadAxis::LeftX, -0.4f);
                                  },
                                  {0.8f, 0, -0.4f, false}},
                      ControlCase{"pad: left trigger reverses, south is the handbrake",
                                  [] {
                                    Input::setGamepadAxis(GamepadAxis::TriggerLeft, 0.5f);
                                    Input::setGamepadButton(GamepadButton::South, true);
                                  },
                                  {-0.5f, 0, 0, true}},
                      ControlCase{"on-screen buttons and wheel",
                                  [] {
                                    Input::setVirtualAxis(axes::kThrottle, 0.6f);
                                    Input::setVirtualAxis(axes::kSteer, 0.25f);
                                    Input::setVirtualAxis(axes::kSteerDirect, -0.5f);
                                    Input::setVirtualAxis(axes::kHandbrake, 1);
                                  },
                                  {0.6f, 0.25f, -0.5f, true}},
                      ControlCase{"the brake pedal is the down key",
                                  [] { Input::setVirtualAxis(axes::kBrake, 1); },
                                  {-1, 0, 0, false}},
                      ControlCase{"sources add up and clamp",
                                  [] {
                                    // Throttle is 1 + 1 - 0.5 = 1.5, clamped to 1. Clamping the
                                    // two forward sources before taking off the brake would give
                                    // 0.5, so this pins the clamp to the end of the sum.
                                    Input::setKey(Key::Up, true);
                                    Input::setVirtualAxis(axes::kThrottle, 1);
                                    Input::setVirtualAxis(axes::kBrake, 0.5f);
                                    Input::setKey(Key::D, true);
                                    Input::setVirtualAxis(axes::kSteer, 1);
                                    Input::setVirtualAxis(axes::kSteerDirect, 3);
                                  },
                                  {1, 1, 1, false}},
                      ControlCase{"a brake above 1 counts as 1",
                                  [] {
                                    Input::setVirtualAxis(axes::kThrottle, 1);
                                    // The brake is clamped before it is subtracted: 1 - 1 = 0,
                                    // where the raw value would give 1 - 3 = -2 and read as full
                                    // reverse.
                                    Input::setVirtualAxis(axes::kBrake, 3);
                                  },
                                  {0, 0, 0, false}}));

TEST(VehicleControllerInputTest, ControllerTakesThePlayersControlsOnlyWhenAskedTo) {
  testing::TruckScene s;
  s.controller->playerInput = true;
  Input::setKey(Key::Up, true);
  s.engine.runFor(2);
  EXPECT_FLOAT_EQ(s.controller->input().throttle, 1);
  EXPECT_GT(s.controller->speed(), 2.0f);

  s.controller->playerInput = false;
  // The Up key is still down, so the brake value survives the next frames only if the controller
  // has stopped reading the player's controls.
  s.controller->setInput({0, 0, 1, false});
  s.engine.runFor(3);
  EXPECT_FLOAT_EQ(s.controller->input().brake, 1);  // the held key no longer counts
  EXPECT_LT(std::fabs(s.controller->speed()), 0.05f);
}

// The player's steering rate setting scales how fast the wheels turn for the
// player only; code driving the vehicle steers at its own rate.
TEST(VehicleControllerInputTest, TheSteeringRateSettingActsOnThePlayersSteeringOnly) {
  struct Case {
    float rate;
    bool player;
    float share;  // of the plain rate's angle after the same time
  };
  // Filled by the first case, which therefore has to stay the player at rate 1; the other angles
  // are measured against it.
  float plain = 0;
  for (const Case& c :
       {Case{1, true, 1}, Case{0.5f, true, 0.5f}, Case{1.5f, true, 1.5f}, Case{0.5f, false, 1}}) {
    SCOPED_TRACE(::testing::Message() << "rate " << c.rate << (c.player ? ", player" : ", code"));
    testing::TruckScene s;
    // A static setting that outlives the scene, so it is set back to 1 before the checks and the
    // next case.
    PlayerControlSettings::steeringRate = c.rate;
    s.controller->playerInput = c.player;
    Input::setKey(Key::D, c.player);
    if (!c.player) s.controller->setInput({0, 1, 0, false});
    // Once the wheels reach full lock, rates 1 and 1.5 would show the same angle, so the run has
    // to end earlier.
    s.engine.runFor(0.1);  // well inside the time to full lock
    Input::setKey(Key::D, false);
    PlayerControlSettings::steeringRate = 1;
    const float angle = s.controller->steerAngle();
    if (plain == 0) plain = angle;
    // Needed beside the next check: if the wheels never turned, `plain` would be 0 and 0 would
    // match 0 within a tolerance of 0.
    EXPECT_GT(angle, 0);
    EXPECT_NEAR(angle, plain * c.share, plain * 0.08f);
  }
}

}  // namespace
}  // namespace vehicle
