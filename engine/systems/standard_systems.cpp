// The standard systems, installed in one place and in one order by every
// engine's constructor, which is defined here because these systems' libraries
// sit above the engine's own. The order is the order of each frame's system hooks (frame start, fixed
// step, render), so it is part of the frame order. A windowed run adds the
// window's systems after these (installWindowSystems), once the window is open.
#include "engine/ads/mediation_sdk.h"
#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture_library.h"
#include "engine/web/web_system.h"

namespace engine {
namespace {

void installStandardSystems(Engine& e) {
  // First at the frame's start: replies that came in run their callbacks
  // before anything reads them.
  e.addSystem<WebSystem>();
  // Its frame start finishes the ads due this frame, after the replies.
  e.addSystem<ads::MediationSdk>(e);
  // Decoded images by name, for the widgets and the GPU's texture cache.
  e.addSystem<TextureLibrary>();
  // The only fixed stepper: bodies and trigger reports of every fixed step.
  e.addSystem<PhysicsWorld>();
  // Last of these at the frame's start: particles move after the replies and ads.
  e.addSystem<ParticleSimulation>(e);
}

}  // namespace

Engine::Engine(EngineOptions options)
    : screenWidth(options.screenWidth), screenHeight(options.screenHeight), options_(options) {
  setUp();
  if (options.standardSystems) installStandardSystems(*this);
}

}  // namespace engine
