/*
 * Translates SDL events into changes of the engine's InputState. applyInputEvent() sorts them by
 * type and passes keys, pad buttons, axes and fingers to small helpers, which ignore whatever the
 * engine has no name for. Held state lasts from one event to the next, so a lost focus or an
 * unplugged pad has to clear it explicitly. Mouse and touch positions both end up in drawable
 * pixels.
 */
#include "engine/window/sdl_input.h"

#include <algorithm>
#include <optional>

namespace engine {
namespace {

// Scancodes name physical keys, so W, A, S and D keep their places on the keyboard under other
// layouts.
std::optional<Key> keyFor(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_W:
      return Key::W;
    case SDL_SCANCODE_A:
      return Key::A;
    case SDL_SCANCODE_S:
      return Key::S;
    case SDL_SCANCODE_D:
      return Key::D;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_F11:
      return Key::F11;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_N:
      return Key::N;
    case SDL_SCANCODE_R:
      return Key::R;
    case SDL_SCANCODE_C:
      return Key::C;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    default:
      return std::nullopt;
  }
}

// Named by position: SDL's A is the bottom button whatever is printed on it.
std::optional<GamepadButton> buttonFor(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B:
      return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X:
      return GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y:
      return GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_START:
      return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
      return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return GamepadButton::RightShoulder;
    default:
      return std::nullopt;
  }
}

// SDL gives -32768..32767 with down and right positive on the sticks.
void setAxis(InputState& in, Uint8 axis, Sint16 raw) {
  // -32768 / 32767 falls just below -1, hence the clamp.
  const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  const auto set = [&](GamepadAxis a, float value) { in.setGamepadAxis(a, value); };
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      set(GamepadAxis::LeftX, v);
      break;
    // Negated so that up is positive: a stick pushed fully up reads -32767 and becomes 1.
    case SDL_CONTROLLER_AXIS_LEFTY:
      set(GamepadAxis::LeftY, -v);
      break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      set(GamepadAxis::RightX, v);
      break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      set(GamepadAxis::RightY, -v);
      break;
    // Triggers rest at 0 and have no negative side, so anything below 0 is cut off.
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      set(GamepadAxis::TriggerLeft, std::max(v, 0.0f));
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      set(GamepadAxis::TriggerRight, std::max(v, 0.0f));
      break;
    default:
      break;
  }
}

void setTouch(InputState& in, const SDL_TouchFingerEvent& finger, float width, float height) {
  // SDL numbers fingers per touch device; the pair is unique among those down.
  const auto id = static_cast<std::int64_t>((static_cast<std::uint64_t>(finger.touchId) << 32) ^
                                            static_cast<std::uint64_t>(finger.fingerId));
  // SDL reports fingers as fractions of the window: 0.25 on a width of 1920 becomes 480.
  const float x = std::clamp(finger.x, 0.0f, 1.0f) * width;
  const float y = std::clamp(finger.y, 0.0f, 1.0f) * height;
  // Ended touches are passed over, so when SDL reuses an id the new press gets its own entry and
  // does not revive the old one.
  auto it = std::find_if(in.touches.begin(), in.touches.end(),
                         [&](const Touch& t) { return t.id == id && !t.ended; });
  if (finger.type == SDL_FINGERDOWN) {
    if (it == in.touches.end()) it = in.touches.insert(in.touches.end(), Touch{id, x, y, true, false});
  }
  if (it == in.touches.end()) return;  // a finger that went down before the window knew of it
  it->x = x;
  it->y = y;
  // Only marked, not erased, so that readers of the list can still see where the finger lifted.
  if (finger.type == SDL_FINGERUP) it->ended = true;
}

}  // namespace

void applyInputEvent(const SDL_Event& event, InputState& in, float pixelScale, float drawableWidth,
                     float drawableHeight) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Held keys repeat SDL_KEYDOWN, so setKey() may be told again that a key is down.
      if (const auto k = keyFor(event.key.keysym.scancode)) in.setKey(*k, event.type == SDL_KEYDOWN);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      setTouch(in, event.tfinger, drawableWidth, drawableHeight);
      break;
    case SDL_MOUSEMOTION:
      // SDL also sends touches as made-up mouse events; taking them would count a finger twice, as
      // touch and as mouse.
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      // pixelScale turns window units into drawable pixels: x = 10 at scale 2 becomes 20. Motion
      // leaves the button as it was.
      in.setMouse(static_cast<float>(event.motion.x) * pixelScale,
                  static_cast<float>(event.motion.y) * pixelScale, in.mouseHeld);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
        in.setMouse(static_cast<float>(event.button.x) * pixelScale,
                    static_cast<float>(event.button.y) * pixelScale, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      setAxis(in, event.caxis.axis, event.caxis.value);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const auto b = buttonFor(event.cbutton.button))
        in.setGamepadButton(*b, event.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    // An unplugged pad sends no more releases, so its buttons and sticks would stay stuck. The
    // state is shared and not kept per pad, so all of it is reset.
    case SDL_CONTROLLERDEVICEREMOVED:
      in.gamepadAxes.fill(0);
      in.gamepadHeld.fill(false);
      break;
    case SDL_WINDOWEVENT:
      // Releases that happen while another window has the focus may not arrive here, so keys,
      // mouse and touches are let go now. The mouse keeps its last position, and gamepad state is
      // left alone.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        in.held.fill(false);
        if (in.mouseHeld) in.setMouse(in.mouseX, in.mouseY, false);
        for (Touch& t : in.touches) t.ended = true;
      }
      break;
    default:
      break;
  }
}

}  // namespace engine
