/*
 * Builds SDL events by hand and passes them straight to engine::applyInputEvent, then checks the
 * InputState it leaves behind. The builders zero the whole event and fill in just the fields a
 * test needs. Two tables of cases drive the one-to-one mappings of keys and controller axes; the
 * other tests send several events into one state, which carries over from call to call, so the
 * order of events is part of what they check.
 */
#include "engine/window/sdl_input.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using engine::GamepadAxis;
using engine::InputState;
using engine::Key;

// A held key makes SDL send further key-downs with `repeat` set, so a repeat is a down event that
// differs from the first press by that flag alone.
SDL_Event keyEvent(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Zeroing the event leaves `which` at 0, which is not SDL_TOUCH_MOUSEID, so the event counts as
// coming from a real mouse unless a test sets that field.
SDL_Event mouseButton(int x, int y, bool down, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Finger positions are fractions of the window, 0 to 1, not pixels. The touch device is the same
// for each event, so fingers differ by their finger id alone.
SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event axisEvent(Uint8 axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}

// The enumerator's value is the index into the state's array, so reordering Key moves the slots
// along with it.
bool held(const InputState& in, Key k) { return in.held[static_cast<size_t>(k)]; }
bool pressed(const InputState& in, Key k) { return in.pressedThisFrame[static_cast<size_t>(k)]; }

struct KeyCase {
  SDL_Scancode code;
  Key key;
};

class KeyMappingTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMappingTest, KeyDownHoldsAndPressesItsKeyAndKeyUpLetsGo) {
  InputState in;
  engine::applyInputEvent(keyEvent(GetParam().code, true), in);
  EXPECT_TRUE(held(in, GetParam().key));
  EXPECT_TRUE(pressed(in, GetParam().key));
  // Bools add up as 0 or 1. A total of one shows that the key set its own slot and no neighbour's.
  int heldCount = 0;
  for (bool h : in.held) heldCount += h;
  EXPECT_EQ(heldCount, 1);
  // The release goes into the state that still holds the press; on a fresh state the last check
  // would pass without proving anything.
  engine::applyInputEvent(keyEvent(GetParam().code, false), in);
  EXPECT_FALSE(held(in, GetParam().key));
}

// Return and keypad Enter both lead to Key::Enter. Test names therefore come from the scancode:
// names made from Key would collide, and GoogleTest needs them unique.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMappingTest,
    ::testing::Values(KeyCase{SDL_SCANCODE_UP, Key::Up}, KeyCase{SDL_SCANCODE_DOWN, Key::Down},
                      KeyCase{SDL_SCANCODE_LEFT, Key::Left}, KeyCase{SDL_SCANCODE_RIGHT, Key::Right},
                      KeyCase{SDL_SCANCODE_W, Key::W}, KeyCase{SDL_SCANCODE_A, Key::A},
                      KeyCase{SDL_SCANCODE_S, Key::S}, KeyCase{SDL_SCANCODE_D, Key::D},
                      KeyCase{SDL_SCANCODE_SPACE, Key::Space}, KeyCase{SDL_SCANCODE_ESCAPE, Key::Escape},
                      KeyCase{SDL_SCANCODE_RETURN, Key::Enter}, KeyCase{SDL_SCANCODE_KP_ENTER, Key::Enter},
                      KeyCase{SDL_SCANCODE_F11, Key::F11}, KeyCase{SDL_SCANCODE_LSHIFT, Key::LeftShift},
                      KeyCase{SDL_SCANCODE_N, Key::N}, KeyCase{SDL_SCANCODE_R, Key::R},
                      KeyCase{SDL_SCANCODE_C, Key::C}, KeyCase{SDL_SCANCODE_BACKSPACE, Key::Backspace}),
    [](const auto& info) {
      // GoogleTest allows no spaces in a test name, so "Left Shift" becomes "LeftShift". The cast
      // to unsigned char keeps std::isalnum defined for bytes above 127.
      std::string name;
      for (const char* c = SDL_GetScancodeName(info.param.code); *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

TEST(SdlInputTest, KeysTheGameDoesNotUseChangeNothing) {
  InputState in;
  engine::applyInputEvent(keyEvent(SDL_SCANCODE_Q, true), in);
  // Only the left Shift has a Key, and the right one must not pass for it.
  engine::applyInputEvent(keyEvent(SDL_SCANCODE_RSHIFT, true), in);
  for (bool h : in.held) EXPECT_FALSE(h);
}

TEST(SdlInputTest, KeyRepeatDoesNotPressAgain) {
  InputState in;
  engine::applyInputEvent(keyEvent(SDL_SCANCODE_SPACE, true), in);
  in.pressedThisFrame.fill(false);  // the frame ended
  // The press flag was cleared by hand just before, so if it were set now, this repeat would have
  // set it.
  engine::applyInputEvent(keyEvent(SDL_SCANCODE_SPACE, true, true), in);
  EXPECT_TRUE(held(in, Key::Space));
  EXPECT_FALSE(pressed(in, Key::Space));
}

TEST(SdlInputTest, LeftButtonPressesAndReleasesAtTheWindowPixel) {
  InputState in;
  engine::applyInputEvent(mouseButton(10, 20, true), in);
  EXPECT_TRUE(in.mouseHeld);
  EXPECT_TRUE(in.mousePressed);
  EXPECT_EQ(in.mouseX, 10);
  EXPECT_EQ(in.mouseY, 20);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 30;
  move.motion.y = 5;
  engine::applyInputEvent(move, in);
  EXPECT_TRUE(in.mouseHeld);
  EXPECT_EQ(in.mouseX, 30);
  // Letting go of the right button must not end a hold of the left one.
  engine::applyInputEvent(mouseButton(31, 6, false, SDL_BUTTON_RIGHT), in);
  EXPECT_TRUE(in.mouseHeld);
  engine::applyInputEvent(mouseButton(31, 6, false), in);
  EXPECT_FALSE(in.mouseHeld);
  EXPECT_TRUE(in.mouseReleased);
  EXPECT_EQ(in.mouseY, 6);
}

TEST(SdlInputTest, MouseOnAHighDensityDisplayIsInDrawablePixels) {
  InputState in;
  // The last argument is drawable pixels per window unit: (10, 20) times 2 gives (20, 40).
  engine::applyInputEvent(mouseButton(10, 20, true), in, 2);
  EXPECT_EQ(in.mouseX, 20);
  EXPECT_EQ(in.mouseY, 40);
}

// Two fingers down at once are two touches, in drawable pixels; the mouse SDL
// makes up from a finger moves nothing, or the finger would press twice.
TEST(SdlInputTest, FingersAreTouchesOfTheirOwnAndTheirMadeUpMouseIsIgnored) {
  InputState in;
  constexpr float kWidth = 1600, kHeight = 900;
  // 0.25 x 1600 = 400 and 0.5 x 900 = 450. The second finger's 1.5 x 900 = 1350 lies below the
  // window and is held to 900.
  engine::applyInputEvent(fingerEvent(SDL_FINGERDOWN, 7, 0.25f, 0.5f), in, 1, kWidth, kHeight);
  engine::applyInputEvent(fingerEvent(SDL_FINGERDOWN, 8, 0.75f, 1.5f), in, 1, kWidth, kHeight);
  // Sits on the first finger's own pixel, as SDL's copy of a touch would; only `which` tells it
  // from a real click.
  SDL_Event madeUp = mouseButton(400, 450, true);
  madeUp.button.which = SDL_TOUCH_MOUSEID;
  engine::applyInputEvent(madeUp, in, 1, kWidth, kHeight);
  EXPECT_FALSE(in.mouseHeld);
  EXPECT_FALSE(in.mousePressed);
  // An ASSERT, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(in.touches.size(), 2u);
  EXPECT_NE(in.touches[0].id, in.touches[1].id);
  EXPECT_EQ(in.touches[0].x, 400);
  EXPECT_EQ(in.touches[0].y, 450);
  EXPECT_EQ(in.touches[1].y, kHeight);  // past the edge: held to it
  EXPECT_TRUE(in.touches[0].began && in.touches[1].began);

  engine::applyInputEvent(fingerEvent(SDL_FINGERMOTION, 7, 0.5f, 0.5f), in, 1, kWidth, kHeight);
  // A lifted finger stays in the list with `ended` set, so index 1 is still valid in the checks
  // below.
  engine::applyInputEvent(fingerEvent(SDL_FINGERUP, 8, 0.75f, 0.9f), in, 1, kWidth, kHeight);
  EXPECT_EQ(in.touches[0].x, 800);
  EXPECT_FALSE(in.touches[0].ended);
  EXPECT_TRUE(in.touches[1].ended);

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  engine::applyInputEvent(focus, in);
  EXPECT_TRUE(in.touches[0].ended);  // nothing stays held
}

struct AxisCase {
  const char* name;
  Uint8 sdlAxis;
  Sint16 raw;
  GamepadAxis axis;
  float expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to share AxisCase's namespace;
// failures then print the case's name.
void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

class ControllerAxisTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(ControllerAxisTest, SticksRunFromMinusOneToOneWithUpPositiveAndTriggersFromZero) {
  InputState in;
  engine::applyInputEvent(axisEvent(GetParam().sdlAxis, GetParam().raw), in);
  // The tolerance absorbs the lopsided Sint16 range: 16384 / 32767 is 0.50002, not quite a half,
  // and -32768 / 32767 falls just below -1.
  EXPECT_NEAR(in.gamepadAxes[static_cast<size_t>(GetParam().axis)], GetParam().expected, 1e-3);
}

// SDL's stick Y grows downwards and the engine's upwards, so -32768 becomes 1 and 16384 becomes
// -0.5. X keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    Axes, ControllerAxisTest,
    ::testing::Values(
        AxisCase{"LeftFullRight", SDL_CONTROLLER_AXIS_LEFTX, 32767, GamepadAxis::LeftX, 1},
        AxisCase{"LeftFullLeft", SDL_CONTROLLER_AXIS_LEFTX, -32768, GamepadAxis::LeftX, -1},
        AxisCase{"LeftPushedUp", SDL_CONTROLLER_AXIS_LEFTY, -32768, GamepadAxis::LeftY, 1},
        AxisCase{"RightHalfDown", SDL_CONTROLLER_AXIS_RIGHTY, 16384, GamepadAxis::RightY, -0.5f},
        AxisCase{"RightHalfRight", SDL_CONTROLLER_AXIS_RIGHTX, 16384, GamepadAxis::RightX, 0.5f},
        AxisCase{"LeftTriggerFull", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, GamepadAxis::TriggerLeft, 1},
        AxisCase{"RightTriggerHalf", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384, GamepadAxis::TriggerRight,
                 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SdlInputTest, ControllerButtonsMapToTheirPlaces) {
  InputState in;
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
  engine::applyInputEvent(e, in);
  EXPECT_TRUE(in.gamepadHeld[static_cast<size_t>(engine::GamepadButton::East)]);
  EXPECT_TRUE(in.gamepadPressed[static_cast<size_t>(engine::GamepadButton::East)]);
  // The event is reused with its button still set to B, so the release matches the press.
  e.type = SDL_CONTROLLERBUTTONUP;
  engine::applyInputEvent(e, in);
  EXPECT_FALSE(in.gamepadHeld[static_cast<size_t>(engine::GamepadButton::East)]);
}

TEST(SdlInputTest, LosingFocusOrTheControllerLetsGoOfEverything) {
  InputState in;
  engine::applyInputEvent(keyEvent(SDL_SCANCODE_W, true), in);
  engine::applyInputEvent(mouseButton(1, 1, true), in);
  engine::applyInputEvent(axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), in);
  SDL_Event button{};
  button.type = SDL_CONTROLLERBUTTONDOWN;
  button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  engine::applyInputEvent(button, in);

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // Losing focus also raises `mouseReleased`, so code waiting for a release sees the hold end.
  engine::applyInputEvent(focus, in);
  EXPECT_FALSE(held(in, Key::W));
  EXPECT_FALSE(in.mouseHeld);
  EXPECT_TRUE(in.mouseReleased);

  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  // The trigger was fully pulled and A was down; with the controller gone, no further event would
  // bring them back to rest.
  engine::applyInputEvent(removed, in);
  EXPECT_EQ(in.gamepadAxes[static_cast<size_t>(GamepadAxis::TriggerRight)], 0);
  EXPECT_FALSE(in.gamepadHeld[static_cast<size_t>(engine::GamepadButton::South)]);
}

}  // namespace
