// Keyboard, game controller and on-screen control state, fed by the window
// (or by tests and scenarios) and read by behaviours. `InputState`'s setters
// do the edge detection every feeder shares: a press marks the key or button
// pressed for this frame once, however often it is repeated while held.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

enum class Key {
  Up,
  Down,
  Left,
  Right,
  W,
  A,
  S,
  D,
  Space,
  Escape,
  Enter,
  F11,
  LeftShift,
  N,
  R,
  C,
  Backspace,
  Count
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
enum class GamepadButton { South, East, West, North, Start, Back, LeftShoulder, RightShoulder, Count };

// A finger on the screen: where it is (window pixels from the top-left corner)
// and whether it came down or lifted during this frame. A lifted finger stays
// listed until the frame ends.
struct Touch {
  std::int64_t id = 0;  // the platform's, unique among the fingers down
  float x = 0, y = 0;
  bool began = false, ended = false;
};

struct InputState {
  void setKey(Key k, bool down);
  void setGamepadAxis(GamepadAxis a, float value);  // clamped to -1..1
  void setGamepadButton(GamepadButton b, bool down);
  void setMouse(float x, float y, bool held);
  void endFrame();  // clears the frame's flags and drops lifted fingers

  std::array<bool, static_cast<int>(Key::Count)> held{};
  std::array<bool, static_cast<int>(Key::Count)> pressedThisFrame{};
  std::array<float, static_cast<int>(GamepadAxis::Count)> gamepadAxes{};
  std::array<bool, static_cast<int>(GamepadButton::Count)> gamepadHeld{};
  std::array<bool, static_cast<int>(GamepadButton::Count)> gamepadPressed{};
  // Named virtual axes and buttons: on-screen driving buttons, a steering wheel.
  std::unordered_map<std::string, float> virtualAxes;
  float mouseX = 0, mouseY = 0;
  bool mouseHeld = false, mousePressed = false, mouseReleased = false;
  std::vector<Touch> touches;  // every finger down, several at once on a touch screen
};

class Input {
 public:
  static bool key(Key k);
  static bool keyDown(Key k);  // pressed during this frame
  static float gamepadAxis(GamepadAxis a);
  static bool gamepadButton(GamepadButton b);
  static bool gamepadButtonDown(GamepadButton b);
  static float virtualAxis(std::string_view name);

  // Feeding, from the window's event pump, tests and scenarios.
  static void setKey(Key k, bool down);
  static void setGamepadAxis(GamepadAxis a, float value);
  static void setGamepadButton(GamepadButton b, bool down);
  static void setVirtualAxis(std::string_view name, float value);
  static void setMouse(float x, float y, bool held);
  static float mouseX();
  static float mouseY();
  static bool mouseHeld();
  static bool mouseDown();
  static bool mouseUp();
  static bool touching();  // a finger on the screen, or one that lifted this frame

  // Called by the engine after a frame: "pressed this frame" flags clear.
  static void endFrame();
};

}  // namespace engine
