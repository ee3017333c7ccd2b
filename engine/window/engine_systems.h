// Every engine system, installed in one place and in one order. The order is
// the order of each frame's system hooks (frame start, fixed step, render), so
// it is part of the frame order. A run installs the platform's systems before
// its first scene; a windowed run's frame loop adds the window's (drawing, UI
// and ad painting, the pointer, sound) once the window is open, so their
// start-up log lines follow the window's. It lives with the window because
// this is the one engine library that links them all.
#pragma once

#include "engine/ads/mediation_sdk.h"

namespace engine {

class Engine;

struct SystemSetup {
  bool window = false;             // the window's systems too, at once (tests that draw)
  ads::MediationOptions ads = {};  // how the ad SDK behaves (overlays closing by themselves)
};

// Call once, on a fresh engine.
void installSystems(Engine& engine, const SystemSetup& setup = {});
// The window's systems, in their order: what runWindowed adds on opening the
// window unless they are installed already.
void installWindowSystems(Engine& engine);

}  // namespace engine
