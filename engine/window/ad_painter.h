// Draws the ad SDK's ads over everything else in the window, ImGui windows
// included (the foreground draw list): each shown banner at its place, then
// the full-screen overlay of an interstitial or rewarded video with its close
// button and, for a video, how long until the reward.
//
// A creative is the publisher's picture from the SDK's creative folder,
// through the engine's TextureLibrary; a labelled creative, or a picture that
// cannot be read, is drawn as a framed panel with an "AD" badge and the label.
// Clicks are not handled here: AdPointer (engine/ads/ad_screen.h) closes the
// overlay and keeps presses off the widgets beneath.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace engine {

class ImGuiLayer;

class AdPainter : public System {
 public:
  // The layer's context keeps the hook; both live as long as the engine.
  AdPainter(Engine& engine, ImGuiLayer& layer);
  AdPainter(const AdPainter&) = delete;
  AdPainter& operator=(const AdPainter&) = delete;

  // Draws the ads of the engine's MediationSdk, if it has one; called as the ImGui frame renders.
  void paint();

 private:
  Engine* engine_;
};

}  // namespace engine
