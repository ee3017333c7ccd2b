// The static facades game code uses, all reading the current engine.
#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/time.h"

namespace engine {
namespace {
// current() returns a reference through a pointer that starts out null, so an engine has to exist
// before these facades are used.
TimeState& ts() { return Engine::current().timeState(); }
InputState& in() { return Engine::current().input(); }
size_t idx(Key k) { return static_cast<size_t>(k); }
}  // namespace

// A negative scale is stored as 0, so scaled time can be stopped but not reversed; there is no
// upper limit.
void Time::setTimeScale(float scale) { ts().timeScale = std::max(0.0f, scale); }

float AudioListener::volume() { return Engine::current().audioVolume; }
// Values outside 0..1 move to the nearest end: 1.5 is stored as 1.
void AudioListener::setVolume(float volume) {
  Engine::current().audioVolume = std::clamp(volume, 0.0f, 1.0f);
}

void Application::quit() { Engine::current().quitRequested = true; }
bool Application::quitRequested() { return Engine::current().quitRequested; }

namespace {
// The static is built on the first call, so a handler can be set before an engine exists. It
// belongs to the process, not to an engine, and outlives a change of engine.
std::function<void()>& backgroundHandler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace
void Application::sendToBackground() {
  // Calling an empty std::function throws, so without a handler the request does nothing.
  if (backgroundHandler()) backgroundHandler()();
}
void Application::setBackgroundHandler(std::function<void()> handler) {
  backgroundHandler() = std::move(handler);
}
int Application::targetFrameRate() { return Engine::current().targetFrameRate; }
void Application::setTargetFrameRate(int fps) { Engine::current().targetFrameRate = fps; }
bool Application::headless() { return Engine::current().options().headless; }

int Screen::sleepTimeout() { return Engine::current().sleepTimeout; }
void Screen::setSleepTimeout(int value) { Engine::current().sleepTimeout = value; }
int Screen::width() { return Engine::current().screenWidth; }
int Screen::height() { return Engine::current().screenHeight; }

bool Input::key(Key k) { return in().held[idx(k)]; }
bool Input::keyDown(Key k) { return in().pressedThisFrame[idx(k)]; }
float Input::gamepadAxis(GamepadAxis a) { return in().gamepadAxes[static_cast<size_t>(a)]; }
bool Input::gamepadButton(GamepadButton b) { return in().gamepadHeld[static_cast<size_t>(b)]; }
bool Input::gamepadButtonDown(GamepadButton b) { return in().gamepadPressed[static_cast<size_t>(b)]; }
float Input::virtualAxis(std::string_view name) {
  const auto& axes = in().virtualAxes;
  // Unlike operator[], find adds no entry, so a name that was never set just reads as 0.
  const auto it = axes.find(std::string(name));
  return it == axes.end() ? 0.0f : it->second;
}

// The old held value is tested before it is overwritten. A release leaves the pressed flag alone,
// so a key tapped down and up between two frames still reads as pressed.
void Input::setKey(Key k, bool down) {
  InputState& s = in();
  if (down && !s.held[idx(k)]) s.pressedThisFrame[idx(k)] = true;
  s.held[idx(k)] = down;
}
void Input::setGamepadAxis(GamepadAxis a, float value) {
  in().gamepadAxes[static_cast<size_t>(a)] = std::clamp(value, -1.0f, 1.0f);
}
void Input::setGamepadButton(GamepadButton b, bool down) {
  InputState& s = in();
  const auto i = static_cast<size_t>(b);
  if (down && !s.gamepadHeld[i]) s.gamepadPressed[i] = true;
  s.gamepadHeld[i] = down;
}
void Input::setVirtualAxis(std::string_view name, float value) {
  in().virtualAxes[std::string(name)] = value;
}
void Input::setMouse(float x, float y, bool held) {
  InputState& s = in();
  if (held && !s.mouseHeld) s.mousePressed = true;
  if (!held && s.mouseHeld) s.mouseReleased = true;
  s.mouseX = x;
  s.mouseY = y;
  s.mouseHeld = held;
}
float Input::mouseX() { return in().mouseX; }
float Input::mouseY() { return in().mouseY; }
bool Input::mouseHeld() { return in().mouseHeld; }
bool Input::mouseDown() { return in().mousePressed; }
bool Input::mouseUp() { return in().mouseReleased; }
bool Input::touching() { return !in().touches.empty(); }

// Held keys, axes and the pointer position carry over. This has to run after the behaviours have
// read the one-frame flags, or they miss the presses.
void Input::endFrame() {
  InputState& s = in();
  s.pressedThisFrame.fill(false);
  s.gamepadPressed.fill(false);
  s.mousePressed = s.mouseReleased = false;
  std::erase_if(s.touches, [](const Touch& t) { return t.ended; });
  for (Touch& t : s.touches) t.began = false;
}

}  // namespace engine
