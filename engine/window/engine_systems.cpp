#include "engine/window/engine_systems.h"

#include "engine/ads/ad_screen.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture_library.h"
#include "engine/ui/ui_input.h"
#include "engine/web/web_system.h"
#include "engine/window/ad_painter.h"
#include "engine/window/gl_texture_cache.h"
#include "engine/window/imgui_layer.h"
#include "engine/window/ui_painter.h"

namespace engine {

void installSystems(Engine& e, const SystemSetup& setup) {
  // First at the frame's start: replies that came in run their callbacks
  // before anything reads them.
  e.addSystem<WebSystem>();
  // Its frame start finishes the ads due this frame, after the replies.
  e.addSystem<ads::MediationSdk>(e, setup.ads);
  // Decoded images by name, for the widgets and the GPU's texture cache below.
  e.addSystem<TextureLibrary>();
  if (setup.window) installWindowSystems(e);
  // The only fixed stepper: bodies and trigger reports of every fixed step.
  e.addSystem<PhysicsWorld>();
  // Last at the frame's start: particles move after the clicks of the frame
  // have switched their objects on or off.
  e.addSystem<ParticleSimulation>(e);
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
