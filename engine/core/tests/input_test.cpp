/*
 * Feeds key, button, mouse and axis values into a fresh InputState and reads its public fields
 * back. Held state lasts until a release is fed in, while press and release marks last until
 * endFrame, so a test calls endFrame where a frame should close.
 */
#include "engine/core/input.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::GamepadButton;
using engine::InputState;
using engine::Key;

// A key and a controller button share the edge rule: the first press of a
// hold marks the frame, a repeat while held does not, a new press after a
// release does.
struct EdgeCase {
  const char* name;
  std::function<void(InputState&, bool)> set;
  std::function<bool(const InputState&)> held, pressed;
};

TEST(InputStateTest, APressMarksItsFrameOnceAndARepeatWhileHeldDoesNot) {
  // Static storage lets the lambdas below name these indices without capturing them.
  static constexpr auto k = static_cast<size_t>(Key::Space);
  static constexpr auto b = static_cast<size_t>(GamepadButton::South);
  for (const EdgeCase& c :
       {EdgeCase{"key", [](InputState&in, bool down) { in.setKey(Key::Space, down); },
                 [](const InputState&in) { return in.held[k]; },
                 [](const InputState&in) { return in.pressedThisFrame[k]; }},
        EdgeCase{"button", [](InputState&in, bool down) { in.setGamepadButton(GamepadButton::South, down); },
                 [](const InputState&in) { return in.gamepadHeld[b]; },
                 [](const InputState&in) { return in.gamepadPressed[b]; }}}) {
    SCOPED_TRACE(c.name);
    InputState in;
    c.set(in, true);
    EXPECT_TRUE(c.held(in));
    EXPECT_TRUE(c.pressed(in));
    in.endFrame();
    EXPECT_FALSE(c.pressed(in));
    c.set(in, true);  // held on: no new press
    EXPECT_TRUE(c.held(in));
    EXPECT_FALSE(c.pressed(in));
    c.set(in, false);
    EXPECT_FALSE(c.held(in));
    EXPECT_FALSE(c.pressed(in));
    // No endFrame since the release: letting go is enough to allow a new mark, even within the
    // same frame.
    c.set(in, true);
    EXPECT_TRUE(c.pressed(in));
  }
}

TEST(InputStateTest, AClickWithinOneFrameIsBothPressedAndReleased) {
  InputState in;
  in.setMouse(10, 20, true);
  in.setMouse(30, 40, true);  // a drag presses nothing new
  // The release ends the hold but leaves the press mark standing, so code that looks once a frame
  // still sees the click.
  in.setMouse(30, 40, false);
  EXPECT_TRUE(in.mousePressed);
  EXPECT_TRUE(in.mouseReleased);
  EXPECT_FALSE(in.mouseHeld);
  EXPECT_EQ(in.mouseX, 30);
  EXPECT_EQ(in.mouseY, 40);
  in.endFrame();
  EXPECT_FALSE(in.mousePressed);
  EXPECT_FALSE(in.mouseReleased);
}

TEST(InputStateTest, AxesAreClampedAndLiftedFingersGoAtTheFrameEnd) {
  InputState in;
  in.setGamepadAxis(engine::GamepadAxis::LeftX, -3);
  EXPECT_EQ(in.gamepadAxes[static_cast<size_t>(engine::GamepadAxis::LeftX)], -1);
  // Both touches begin in this frame, and the second also has its last flag set, which endFrame
  // takes as lifted.
  in.touches = {{1, 0, 0, true, false}, {2, 5, 5, true, true}};
  in.endFrame();
  ASSERT_EQ(in.touches.size(), 1u);
  EXPECT_EQ(in.touches[0].id, 1);
  EXPECT_FALSE(in.touches[0].began);
}

}  // namespace
