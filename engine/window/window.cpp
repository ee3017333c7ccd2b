#include "engine/window/window.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/process_figures.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/render/gl_renderer.h"
#include "engine/ui/ui_input.h"
#include "engine/window/engine_systems.h"
#include "engine/window/gl_texture_cache.h"
#include "engine/window/imgui_layer.h"
#include "engine/window/sdl_input.h"

namespace engine {
namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;

#ifdef __EMSCRIPTEN__
// The page's canvas is the display.
bool displayNamed() { return true; }
#else
bool named(const char* variable) {
  const char* v = std::getenv(variable);
  return v && *v;
}

bool displayNamed() { return named("DISPLAY") || named("WAYLAND_DISPLAY") || named("SDL_VIDEODRIVER"); }
#endif

// The window's own buffer is never multisampled: the renderer draws the scene
// into a multisampled target of its own when the graphics quality asks for one.
void setContextAttributes() {
#ifdef __EMSCRIPTEN__
  // OpenGL ES 3.0 is WebGL 2.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

}  // namespace

bool displayAvailable() {
  if (!displayNamed()) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // SDL counts the starts of a subsystem, so this undoes only the one above and leaves video
  // running for a window already open.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error, bool* noDisplay) {
  const auto fail = [&](std::string why, bool display) {
    if (error) *error = std::move(why);
    if (noDisplay) *noDisplay = !display;
    return nullptr;
  };
  if (!displayNamed()) return fail("no display (DISPLAY and WAYLAND_DISPLAY are not set)", false);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail(std::string("video did not start: ") + SDL_GetError(), false);
  // Controllers are optional: without them the keyboard still drives.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::warning(std::string("Game controllers unavailable: ") + SDL_GetError());

  std::unique_ptr<Window> w(new Window());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  setContextAttributes();
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height, flags);
  if (w->window_) {
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
      SDL_DestroyWindow(w->window_);
      w->window_ = nullptr;
    }
  }
  if (!w->context_) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError(), true);
  SDL_GL_MakeCurrent(w->window_, w->context_);
  w->fullscreen_ = options.fullscreen;
  w->setVsync(options.vsync);
  return w;
}

Window::~Window() {
  // Controllers close before their subsystem quits, and the context goes before the window it
  // draws to.
  for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(kSubsystems);
}

void Window::controllerAdded(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    Log::warning(std::string("Game controller not opened: ") + SDL_GetError());
    return;
  }
  const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  if (controllers_.count(id)) {
    SDL_GameControllerClose(c);  // already open: SDL reports the ones present at start twice
    return;
  }
  controllers_[id] = c;
  Log::write(std::string("Game controller connected: ") +
             (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
}

void Window::controllerRemoved(int instanceId) {
  const auto it = controllers_.find(instanceId);
  if (it == controllers_.end()) return;
  SDL_GameControllerClose(it->second);
  controllers_.erase(it);
}

bool Window::pumpEvents(Engine& engine) {
  bool open = true;
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  const float pixelScale =
      windowWidth > 0 ? static_cast<float>(drawableWidth()) / static_cast<float>(windowWidth) : 1.0f;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (listener_) listener_(event);
    switch (event.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == SDL_GetWindowID(window_))
          open = false;
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) Application::sendToBackground();
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.scancode == SDL_SCANCODE_F11 && !event.key.repeat) setFullscreen(!fullscreen_);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        controllerAdded(event.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        controllerRemoved(event.cdevice.which);
        break;
      default:
        break;
    }
    applyInputEvent(event, engine.input(), pixelScale, static_cast<float>(drawableWidth()),
                    static_cast<float>(drawableHeight()));
  }
  engine.screenWidth = drawableWidth();
  engine.screenHeight = drawableHeight();
  return open;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::setVsync(bool on) {
  const int result = SDL_GL_SetSwapInterval(on ? 1 : 0);
  vsync_ = on && result == 0;
  if (on && result != 0) Log::warning(std::string("Vertical sync unavailable: ") + SDL_GetError());
}

void Window::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    fullscreen_ = on;
  } else {
    Log::warning(std::string("Full screen not changed: ") + SDL_GetError());
  }
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  // Counts pixels, which on a high-density display are more than the window's size in units.
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

int Window::refreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  // 0 means the rate is unknown, and runWindowed then paces the frames itself.
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

namespace {

// The windowed loop's state between frames. The desktop runs its frames in a
// plain loop; the browser calls frame() from its animation-frame callback,
// since a page's main thread must return to the browser after each frame.
struct WindowedLoop {
  using Clock = std::chrono::steady_clock;

  Engine* engine = nullptr;
  WindowOptions options;
  std::function<void(double)> beforeFrame;
  std::function<void(int)> afterLast;
  std::unique_ptr<Window> window;
  GlRenderer* renderer = nullptr;
  ImGuiLayer* gui = nullptr;
  GlTextureCache* textures = nullptr;
  UiInput* input = nullptr;
  int guiBlocker = 0;
  bool reportFirstSwap = startupReportWanted();  // BY_STARTUP_REPORT: one line after the first swap
  Clock::time_point last;
  Clock::time_point deadline;

  // Opens the window and adds the window's systems; 0, or 1 with a log line.
  int open() {
    std::string error;
    if (!window) window = Window::open(options, &error);
    if (!window) {
      Log::warning("No window: " + error);
      return 1;
    }
    // The window's systems follow the standard ones the engine was built with, unless a
    // caller that adds a system of its own after them has installed them.
    if (!engine->system<GlRenderer>()) installWindowSystems(*engine);
    renderer = &engine->require<GlRenderer>("GlRenderer");
    if (!renderer->initGpu(&error)) {
      Log::warning("No drawing in the window: " + error);
      return 1;
    }
    gui = &engine->require<ImGuiLayer>("ImGuiLayer");
    textures = &engine->require<GlTextureCache>("GlTextureCache");
    // Widget buttons are clicked by the mouse unless an ImGui window (or an ad) lies over them.
    input = &engine->require<UiInput>("UiInput");
#ifdef __EMSCRIPTEN__
    // A fingertip's 44 CSS pixels, whatever the canvas's scale makes of a button.
    input->minTouchSize = 44.0f * static_cast<float>(emscripten_get_device_pixel_ratio());
#endif
    ImGuiLayer* layer = gui;
    guiBlocker = input->addBlocker([layer](Vec2) { return layer->wantsMouse(); });
    if (!gui->attach(*window, &error)) Log::warning("Immediate-mode UI not drawn: " + error);
    textures->attach();
    last = deadline = Clock::now();
    return 0;
  }

  // One frame; false once the window is closed or the game quits.
  bool frame() {
    if (!window->pumpEvents(*engine)) return false;
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - last).count();
    const double seconds = options.fixedFrameTime > 0 ? options.fixedFrameTime : elapsed;
    last = now;
    if (beforeFrame) beforeFrame(seconds);
    if (engine->quitRequested) return false;  // the caller has nothing more to run
    engine->frame(seconds);
    renderer->finishFrame();
    window->swap();
    if (reportFirstSwap) {
      reportFirstSwap = false;
      std::fprintf(stderr, "startup: %s\n", firstSwapLine().c_str());
    }
    renderer->presented();
    return !engine->quitRequested;
  }

  // Holds the frame rate to the target where vertical sync does not (desktop only:
  // the browser paces its animation frames itself).
  void pace() {
    const int target = engine->targetFrameRate;
    const int refresh = window->refreshRate();
    const bool vsyncHolds = window->vsync() && refresh > 0 && refresh <= target;
    if (options.fixedFrameTime > 0) {
      deadline = Clock::now();
    } else if (target > 0 && !vsyncHolds) {
      const auto period =
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
      deadline += period;
      const Clock::time_point after = Clock::now();
      if (deadline < after - period) deadline = after;  // fell behind: start counting again from now
      std::this_thread::sleep_until(deadline);
    } else {
      deadline = Clock::now();
    }
  }

  void close() {
    if (startupReportWanted())
      std::fprintf(stderr, "startup: peak RSS at the end %ld KiB\n", peakResidentKib());
    input->removeBlocker(guiBlocker);
    textures->release();
    gui->detach();
    renderer->releaseGpu();
    window.reset();
  }
};

}  // namespace

int runWindowed(Engine& engine, const WindowOptions& options,
                std::function<void(double realSeconds)> beforeFrame,
                std::function<void(int status)> afterLast) {
  return runWindowed(engine, nullptr, options, std::move(beforeFrame), std::move(afterLast));
}

int runWindowed(Engine& engine, std::unique_ptr<Window> window, const WindowOptions& options,
                std::function<void(double realSeconds)> beforeFrame,
                std::function<void(int status)> afterLast) {
  auto loop = std::make_unique<WindowedLoop>();
  loop->window = std::move(window);
  loop->engine = &engine;
  loop->options = options;
  loop->beforeFrame = std::move(beforeFrame);
  loop->afterLast = std::move(afterLast);
  if (const int status = loop->open(); status != 0) {
    if (loop->afterLast) loop->afterLast(status);
    return status;
  }
#ifdef __EMSCRIPTEN__
  // The browser calls the frame on each animation frame; this call returns at
  // once and the loop owns itself until its last frame.
  emscripten_set_main_loop_arg(
      [](void* state) {
        auto* self = static_cast<WindowedLoop*>(state);
        if (self->frame()) return;
        emscripten_cancel_main_loop();
        self->close();
        if (self->afterLast) self->afterLast(0);
        delete self;
      },
      loop.release(), 0, false);
#else
  while (loop->frame()) loop->pace();
  loop->close();
  if (loop->afterLast) loop->afterLast(0);
#endif
  return 0;
}

}  // namespace engine

#ifdef __EMSCRIPTEN__
// Called by the page when it is hidden or the phone is held upright.
extern "C" EMSCRIPTEN_KEEPALIVE void brambleyard_send_to_background() {
  engine::Application::sendToBackground();
}
#endif
