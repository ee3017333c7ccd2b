// The player's window: an SDL2 window with an OpenGL 3.3 core context, its
// events turned into engine input, and the loop that runs the game in it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace engine {

class Engine;

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;  // the desktop's resolution, no mode change
  bool vsync = true;
  std::string title = "Brambleyard";
  // Above 0: every frame advances the engine by this many seconds, as fast as
  // it can be drawn (scenario runs and screenshots); else by the real time.
  double fixedFrameTime = 0;
};

// True when a window can be opened here: a display is named (DISPLAY or
// WAYLAND_DISPLAY, or SDL_VIDEODRIVER chooses one) and SDL's video starts.
bool displayAvailable();

class Window {
 public:
  // Opens the window and makes its OpenGL context current. Null, with the
  // reason in `error`, when there is no display or no OpenGL 3.3 context;
  // `noDisplay` then tells the first (none named, or SDL's video did not start).
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error,
                                      bool* noDisplay = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles the events that came since the last call and feeds the engine's
  // input: keys by their place on the keyboard (arrows, W A S D, space,
  // Escape, Enter, F11, left Shift, N, R, C); the mouse in window pixels from
  // the top-left corner (drawable pixels, the ones the screen size counts,
  // on a high-density display), with the left button; game controllers, opened as
  // they are plugged in, with sticks from -1 to 1 (up and right positive) and
  // triggers from 0 to 1. F11 also toggles full screen. Keeps the engine's
  // screen size at the drawable size. False once the window is closed.
  bool pumpEvents(Engine& engine);
  // Shows the frame drawn into the back buffer.
  void swap();

  void setVsync(bool on);
  bool vsync() const { return vsync_; }  // whether the swap waits for the display
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }

  int drawableWidth() const;
  int drawableHeight() const;
  int refreshRate() const;  // of the display the window is on, Hz; 0 when unknown

  SDL_Window* sdlWindow() const { return window_; }
  void* glContext() const { return context_; }
  // Sees every event before it becomes input (the immediate-mode UI listens here).
  void setEventListener(std::function<void(const SDL_Event&)> listener) { listener_ = std::move(listener); }

 private:
  Window() = default;
  void controllerAdded(int deviceIndex);
  void controllerRemoved(int instanceId);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
  bool fullscreen_ = false;
  std::map<int, SDL_GameController*> controllers_;  // by joystick instance id
  std::function<void(const SDL_Event&)> listener_;
};

// Runs the engine in a window until it is closed or the game quits: adds an
// OpenGL renderer, the immediate-mode UI layer and the audio system to the
// engine (or reuses them), then runs frames of the real time that passed. `beforeFrame` is
// called with that time before each frame. When `Application::targetFrameRate()`
// is above 0 and the display's refresh does not hold the frame rate to it,
// each frame is held to 1 / target seconds. Returns 0, or 1 with one log line
// when no window can be opened or drawn into. `afterLast` is called with that
// status once the last frame has run and the window is closed. In the browser
// the frames run after this returns (0 at once), one per animation frame of
// the page, so whatever the frames use must outlive the call.
int runWindowed(Engine& engine, const WindowOptions& options,
                std::function<void(double realSeconds)> beforeFrame = {},
                std::function<void(int status)> afterLast = {});
// The same in a window opened already (null: opened here), so that a program
// learns whether it has one from opening it, without starting SDL's video twice.
int runWindowed(Engine& engine, std::unique_ptr<Window> window, const WindowOptions& options,
                std::function<void(double realSeconds)> beforeFrame = {},
                std::function<void(int status)> afterLast = {});

}  // namespace engine
