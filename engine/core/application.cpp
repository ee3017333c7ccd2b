// The process-wide facades (audio volume, application, screen) over the current engine.
#include "engine/core/application.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/engine.h"

namespace engine {

float AudioListener::volume() { return Engine::current().audioVolume; }
void AudioListener::setVolume(float volume) {
  Engine::current().audioVolume = std::clamp(volume, 0.0f, 1.0f);
}

// Only raises a flag on the current engine: the caller carries on, and whoever polls
// quitRequested() decides when to stop.
void Application::quit() { Engine::current().quitRequested = true; }
bool Application::quitRequested() { return Engine::current().quitRequested; }

namespace {
// A function-local static is built on first use, so a handler can be set at any point of start-up.
// It lives outside Engine and therefore stays set when the current engine changes.
std::function<void()>& backgroundHandler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace
void Application::sendToBackground() {
  // Calling an empty std::function throws, so with no handler set this does nothing.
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

}  // namespace engine
