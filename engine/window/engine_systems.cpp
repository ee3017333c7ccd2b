#include "engine/window/engine_systems.h"

#include "engine/ads/ad_screen.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/render/gl_renderer.h"
#include "engine/ui/ui_input.h"
#include "engine/window/ad_painter.h"
#include "engine/window/gl_texture_cache.h"
#include "engine/window/imgui_layer.h"
#include "engine/window/ui_painter.h"

namespace engine {

void installSystems(Engine& e, const SystemSetup& setup) {
  ads::MediationSdk::install(e, setup.ads);
  if (setup.window && !e.system<GlRenderer>()) installWindowSystems(e);
}

void installWindowSystems(Engine& e) {
  // Draws the scene first among the renderers; its GPU side starts once the window is open.
  e.addSystem<GlRenderer>(e);
  // The immediate-mode UI, drawn over the scene.
  ImGuiLayer& gui = e.addSystem<ImGuiLayer>(e);
  // The library's images on the GPU, for the painters below.
  e.addSystem<GlTextureCache>(e);
  // The widget UI, painted under the ImGui windows, then the ads over everything.
  e.addSystem<UiPainter>(e, gui);
  e.addSystem<AdPainter>(e, gui);
  // Clicks reach the widgets unless an ad lies over them (the pointer's blocker).
  UiInput& input = e.addSystem<UiInput>(e);
  e.addSystem<ads::AdPointer>(e, input);
  // Sound last among the renderers: it follows the frame's listener and sources.
  e.addSystem<AudioSystem>(e);
}

}  // namespace engine
