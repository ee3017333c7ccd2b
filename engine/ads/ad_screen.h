// Where the SDK's ads sit in the window, and their share of the pointer.
//
// Frames on the 1280 x 720 reference canvas are scaled to the window as the
// widget UI's canvas scales (the width and height ratios blended half and
// half), and each keeps its distance to the point of the window it is tied
// to: a banner to its anchor (a top-right banner stays in the top-right
// corner of any window), the overlay's close button to the top-right corner,
// the overlay's picture to the centre. The overlay's backdrop covers the
// whole window.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ads/mediation_sdk.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_types.h"

namespace engine::ads {

// The point of the canvas a banner at `position` is tied to: (0, 0) the
// top-left corner, (1, 1) the bottom-right.
engine::Vec2 anchorOf(AdPosition position);

// `frame` in window pixels for a window of `screen` pixels, tied to `anchor`.
engine::Rect windowRect(const Rect& frame, engine::Vec2 anchor, engine::Vec2 screen);

engine::Rect bannerRect(const Banner& banner, engine::Vec2 screen);
engine::Rect overlayPictureRect(const AdOverlay& overlay, engine::Vec2 screen);
engine::Rect closeButtonRect(const AdOverlay& overlay, engine::Vec2 screen);

// Whether the banner is on screen: loaded and visible.
inline bool bannerShown(const Banner& banner) { return banner.state() == BannerState::Shown; }

// The ads' part of pointer input, as a blocker of the widget UI's UiInput:
// while an overlay is up it takes every press in the window, and a press and
// release inside its close button closes it; a shown banner takes the presses
// on it. The engine's MediationSdk is looked up at each frame, so it may be
// installed after this. Both this and the UiInput live as long as the engine.
class AdPointer : public System {
 public:
  AdPointer(Engine& engine, UiInput& input);

  // Whether an ad lies over `point` (window pixels).
  bool covers(engine::Vec2 point) const;
  // The close button is held down by the mouse or a finger.
  bool closeHeld() const { return closeHeld_ || closeTouch_.has_value(); }

  void frameStart() override;

 private:
  engine::Vec2 screen() const;

  Engine* engine_;
  bool closeHeld_ = false;
  std::optional<std::int64_t> closeTouch_;  // the finger that came down on the close button
};

}  // namespace engine::ads
