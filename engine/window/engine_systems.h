// The systems that differ from an engine's standard ones (which its
// constructor installs, see engine/systems/standard_systems.cpp): the ad SDK's
// options of a run and the window's systems. A windowed run's frame loop adds
// the window's systems once the window is open, so their start-up log lines
// follow the window's; they come after the standard ones in the frame order.
#pragma once

#include "engine/ads/mediation_sdk.h"

namespace engine {

class Engine;

struct SystemSetup {
  bool window = false;             // the window's systems too, at once (tests that draw)
  ads::MediationOptions ads = {};  // how the ad SDK behaves (overlays closing by themselves)
};

// Call before the first frame.
void installSystems(Engine& engine, const SystemSetup& setup = {});
// The window's systems, in their order: what runWindowed adds on opening the
// window unless they are installed already.
void installWindowSystems(Engine& engine);

}  // namespace engine
