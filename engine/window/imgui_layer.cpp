#include "engine/window/imgui_layer.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cfloat>

#include "engine/window/window.h"

namespace engine {

namespace {

// The GLSL of the window's context: ImGui's own shaders are written for either.
#ifdef __EMSCRIPTEN__
constexpr const char* kGlslVersion = "#version 300 es";
#else
constexpr const char* kGlslVersion = "#version 330 core";
#endif

}  // namespace

ImGuiLayer::ImGuiLayer(Engine& engine) : engine_(&engine) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini in the working folder
  io.LogFilename = nullptr;
  // The font atlas must exist before the first frame, window or not.
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  ImGui::SetCurrentContext(previous ? previous : context_);
}

ImGuiLayer::~ImGuiLayer() {
  detach();
  ImGui::DestroyContext(context_);
}

bool ImGuiLayer::attach(Window& window, std::string* error) {
  detach();
  ImGui::SetCurrentContext(context_);
  if (!ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext())) {
    if (error) *error = "the SDL back end did not start";
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init(kGlslVersion)) {
    ImGui_ImplSDL2_Shutdown();
    if (error) *error = "the OpenGL back end did not start";
    return false;
  }
  window_ = &window;
  ImGuiContext* context = context_;
  window.setEventListener([context](const SDL_Event& event) {
    ImGui::SetCurrentContext(context);
    ImGui_ImplSDL2_ProcessEvent(&event);
  });
  return true;
}

void ImGuiLayer::detach() {
  if (!window_) return;
  ImGui::SetCurrentContext(context_);
  if (frameOpen_) {
    ImGui::EndFrame();
    frameOpen_ = false;
  }
  // The listener goes before the back ends do, since ImGui_ImplSDL2_ProcessEvent needs a running
  // SDL back end.
  window_->setEventListener({});
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  window_ = nullptr;
}

void ImGuiLayer::frameStart() {
  ImGui::SetCurrentContext(context_);
  if (frameOpen_) ImGui::EndFrame();  // the last frame was not rendered
  if (window_) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The game draws in drawable pixels (the ones the screen size counts);
    // ImGui's SDL back end speaks window units, fewer than those on a
    // high-density display (a phone's page, a scaled desktop).
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 scale = io.DisplayFramebufferScale;
    if (scale.x > 0 && scale.y > 0 && (scale.x != 1 || scale.y != 1)) {
      io.DisplaySize = {static_cast<float>(engine_->screenWidth), static_cast<float>(engine_->screenHeight)};
      io.DisplayFramebufferScale = {1, 1};
      if (io.MousePos.x != -FLT_MAX) io.MousePos = {io.MousePos.x * scale.x, io.MousePos.y * scale.y};
    }
  } else {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {static_cast<float>(engine_->screenWidth), static_cast<float>(engine_->screenHeight)};
    const float dt = engine_->timeState().unscaledDeltaTime;
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
  }
  ImGui::NewFrame();
  frameOpen_ = true;
}

void ImGuiLayer::render() {
  if (!frameOpen_) return;
  ImGui::SetCurrentContext(context_);
  ImGui::Render();
  frameOpen_ = false;
  if (window_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool ImGuiLayer::wantsMouse() const {
  if (!window_ || !context_) return false;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  const bool wants = ImGui::GetIO().WantCaptureMouse;
  // Puts back whichever context the caller had selected, so asking has no side effect.
  ImGui::SetCurrentContext(previous);
  return wants;
}

}  // namespace engine
