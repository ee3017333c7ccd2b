// Dear ImGui for the behaviours' onGui passes: each frame begins at the
// engine's frame start, so onGui code can call ImGui, and is drawn over the
// scene when the systems render. Behaviours draw in the Paint pass; calls in
// both passes would draw twice.
//
// Without a window (headless) the frame is laid out against the engine's
// screen size and thrown away, so the same onGui code runs in tests.
#pragma once

#include <string>

#include "engine/core/engine.h"

struct ImGuiContext;

namespace engine {

class Window;

class ImGuiLayer : public System {
 public:
  explicit ImGuiLayer(Engine& engine);
  // Detaches first, so a window it is attached to must still be open.
  ~ImGuiLayer() override;
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // Draws into the window's OpenGL context and hears its events from now on.
  bool attach(Window& window, std::string* error);
  // Back to headless, while the window's context is still current.
  void detach();
  bool attached() const { return window_ != nullptr; }

  void frameStart() override;
  void render() override;

  ImGuiContext* context() const { return context_; }

  // Whether an ImGui window lies under the mouse or holds it (a slider being
  // dragged), as of this frame's start; always false headless.
  bool wantsMouse() const;

 private:
  Engine* engine_;
  ImGuiContext* context_ = nullptr;
  Window* window_ = nullptr;
  bool frameOpen_ = false;
};

}  // namespace engine
