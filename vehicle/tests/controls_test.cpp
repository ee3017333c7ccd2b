// The player's controls: keyboard, game controller and on-screen buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "truck_fixture.h"
#include "vehicle/vehicle_input.h"

namespace vehicle {
namespace {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::Key;

// One row of the table: press sets the Input state, and expected lists throttle, steer, brake and
// handbrake in that order, as the braced values below do.
struct ControlCase {
  const char* what;
  // Run inside the test body, because the table itself is built before the tests start.
  std::function<void()> press;
  VehicleInput expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ControlCase's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.what; }

class PlayerControlsTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(PlayerControlsTest, Reads) {
  // Made before press runs. No case releases what it presses, so the expected values hold only
  // when each test starts with nothing held.
  engine::Engine e;
  GetParam().press();
  const VehicleInput in = readPlayerControls();
  EXPECT_FLOAT_EQ(in.throttle, GetParam().expected.throttle) << GetParam().what;
  EXPECT_FLOAT_EQ(in.steer, GetParam().expected.steer) << GetParam().what;
  EXPECT_FLOAT_EQ(in.brake, GetParam().expected.brake) << GetParam().what;
  EXPECT_EQ(in.handbrake, GetParam().expected.handbrake) << GetParam().what;
}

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
                                    // A is on the negative side and Right on the positive, so a
                                    // pair mixing letters and arrows still gives 1 - 1 = 0.
                                    Input::setKey(Key::A, true);
                                    Input::setKey(Key::Right, true);
                                  },
                                  {0, 0, 0, false}},
                      ControlCase{"space", [] { Input::setKey(Key::Space, true); }, {0, 0, 0, true}},
                      ControlCase{"pad: triggers at rest report -1",
                                  [] {
                                    // The left trigger's -1 counts as 0, leaving 0.8 - 0; used raw
                                    // it would give 1.8, clamped to 1.
                                    Input::setGamepadAxis(GamepadAxis::TriggerRight, 0.8f);
                                    Input::setGamepadAxis(GamepadAxis::TriggerLeft, -1);
                                    Input::setGamepadAxis(GamepadAxis::LeftX, -0.4f);
                                  },
                                  {0.8f, -0.4f, 0, false}},
                      ControlCase{"pad: left trigger reverses, south is the handbrake",
                                  [] {
                                    // 0 - 0.5 = -0.5 goes to the throttle, and the brake stays 0.
                                    Input::setGamepadAxis(GamepadAxis::TriggerLeft, 0.5f);
                                    Input::setGamepadButton(GamepadButton::South, true);
                                  },
                                  {-0.5f, 0, 0, true}},
                      ControlCase{"on-screen buttons",
                                  [] {
                                    Input::setVirtualAxis("Throttle", 0.6f);
                                    Input::setVirtualAxis("Steer", 0.25f);
                                    Input::setVirtualAxis("Brake", 0.7f);
                                    // 1 is above the 0.5 threshold, so it reads as on.
                                    Input::setVirtualAxis("Handbrake", 1);
                                  },
                                  {0.6f, 0.25f, 0.7f, true}},
                      ControlCase{"sources add up and clamp",
                                  [] {
                                    // The throttle sums to 1 + 1 = 2 and the brake reads 3; both
                                    // are clamped to 1.
                                    Input::setKey(Key::Up, true);
                                    Input::setVirtualAxis("Throttle", 1);
                                    Input::setVirtualAxis("Brake", 3);
                                  },
                                  {1, 0, 1, false}}));

// Changes the source midway in one scene, so the second half starts with the truck already moving.
TEST(VehicleControllerInputTest, ControllerTakesThePlayersControlsOnlyWhenAskedTo) {
  testing::TruckScene s;
  s.controller->playerInput = true;
  Input::setKey(Key::Up, true);
  s.engine.runFor(2);
  EXPECT_FLOAT_EQ(s.controller->input().throttle, 1);
  EXPECT_GT(s.controller->speed(), 2.0f);

  s.controller->playerInput = false;
  // Up is still down, so reading the player would give throttle 1 and brake 0; full brake below
  // shows which source won.
  s.controller->setInput({0, 0, 1, false});
  // Three seconds must be enough to stop from the speed gained above.
  s.engine.runFor(3);
  EXPECT_FLOAT_EQ(s.controller->input().brake, 1);  // the held key no longer counts
  EXPECT_LT(std::fabs(s.controller->speed()), 0.05f);
}

}  // namespace
}  // namespace vehicle
