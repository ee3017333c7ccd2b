// The input state's edge detection and the `Input` facade over the current engine.
#include "engine/core/input.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {
namespace {
InputState& in() { return Engine::current().input(); }
// Scoped enums need an explicit cast to index an array. Count is the arrays' size, so it is not a
// valid index itself.
size_t idx(Key k) { return static_cast<size_t>(k); }
size_t idx(GamepadAxis a) { return static_cast<size_t>(a); }
size_t idx(GamepadButton b) { return static_cast<size_t>(b); }
}  // namespace

// Down, down, up within one frame sets pressedThisFrame at the first call and leaves it set, with
// held false at the end.
void InputState::setKey(Key k, bool down) {
  if (down && !held[idx(k)]) pressedThisFrame[idx(k)] = true;
  held[idx(k)] = down;
}

void InputState::setGamepadAxis(GamepadAxis a, float value) {
  gamepadAxes[idx(a)] = std::clamp(value, -1.0f, 1.0f);
}

void InputState::setGamepadButton(GamepadButton b, bool down) {
  if (down && !gamepadHeld[idx(b)]) gamepadPressed[idx(b)] = true;
  gamepadHeld[idx(b)] = down;
}

// The position is stored on every call, but the flags are set only when held changes. Neither is
// cleared here, so a click that starts and ends within one frame reports both.
void InputState::setMouse(float x, float y, bool held) {
  if (held && !mouseHeld) mousePressed = true;
  if (!held && mouseHeld) mouseReleased = true;
  mouseX = x;
  mouseY = y;
  mouseHeld = held;
}

// held stays as it is, so a key kept down is still held next frame but no longer newly pressed.
void InputState::endFrame() {
  pressedThisFrame.fill(false);
  gamepadPressed.fill(false);
  mousePressed = mouseReleased = false;
  // A touch that began and ended in this same frame goes too, now that the frame has had its
  // chance to see it.
  std::erase_if(touches, [](const Touch& t) { return t.ended; });
  for (Touch& t : touches) t.began = false;
}

bool Input::key(Key k) { return in().held[idx(k)]; }
bool Input::keyDown(Key k) { return in().pressedThisFrame[idx(k)]; }
float Input::gamepadAxis(GamepadAxis a) { return in().gamepadAxes[idx(a)]; }
bool Input::gamepadButton(GamepadButton b) { return in().gamepadHeld[idx(b)]; }
bool Input::gamepadButtonDown(GamepadButton b) { return in().gamepadPressed[idx(b)]; }
float Input::virtualAxis(std::string_view name) {
  const auto& axes = in().virtualAxes;
  const auto it = axes.find(std::string(name));
  return it == axes.end() ? 0.0f : it->second;
}

void Input::setKey(Key k, bool down) { in().setKey(k, down); }
void Input::setGamepadAxis(GamepadAxis a, float value) { in().setGamepadAxis(a, value); }
void Input::setGamepadButton(GamepadButton b, bool down) { in().setGamepadButton(b, down); }
void Input::setVirtualAxis(std::string_view name, float value) {
  in().virtualAxes[std::string(name)] = value;
}
void Input::setMouse(float x, float y, bool held) { in().setMouse(x, y, held); }
float Input::mouseX() { return in().mouseX; }
float Input::mouseY() { return in().mouseY; }
bool Input::mouseHeld() { return in().mouseHeld; }
bool Input::mouseDown() { return in().mousePressed; }
bool Input::mouseUp() { return in().mouseReleased; }
bool Input::touching() { return !in().touches.empty(); }

void Input::endFrame() { in().endFrame(); }

}  // namespace engine
