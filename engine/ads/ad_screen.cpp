/*
 * Places the ads in the window and lets them claim pointer input. Reference frames pass through
 * one scaling function, which differs between ads only in the anchor it is given. The same
 * rectangles serve hit testing, so a press is judged against the placement computed for the
 * current window size. At each frame start the pointer logic decides whether the overlay closes,
 * remembering between frames whether a press began on its close button.
 */
#include "engine/ads/ad_screen.h"

#include <utility>

#include "engine/ui/rect_transform.h"

namespace engine::ads {

engine::Vec2 anchorOf(AdPosition position) {
  switch (position) {
    case AdPosition::TopLeft:
      return {0, 0};
    case AdPosition::TopCentre:
      return {0.5f, 0};
    case AdPosition::TopRight:
      return {1, 0};
    case AdPosition::Centre:
      return {0.5f, 0.5f};
    case AdPosition::BottomLeft:
      return {0, 1};
    case AdPosition::BottomCentre:
      return {0.5f, 1};
    case AdPosition::BottomRight:
      return {1, 1};
  }
  return {0, 0};
}

engine::Rect windowRect(const Rect& frame, engine::Vec2 anchor, engine::Vec2 screen) {
  const float scale = Canvas{}.scaleFactor(screen);
  // Shifts the scaled canvas so that its anchor point meets the window's. At scale 1 in a window
  // 1600 wide, a right anchor gives 1600 - 1280 = 320, so a 320 wide banner at x = 960 ends
  // exactly at the right edge.
  const float ax = anchor.x * screen.x - anchor.x * kReferenceWidth * scale;
  const float ay = anchor.y * screen.y - anchor.y * kReferenceHeight * scale;
  return {ax + frame.x * scale, ay + frame.y * scale, frame.width * scale, frame.height * scale};
}

engine::Rect bannerRect(const Banner& banner, engine::Vec2 screen) {
  return windowRect(banner.frame, anchorOf(banner.position), screen);
}

engine::Rect overlayPictureRect(const AdOverlay& overlay, engine::Vec2 screen) {
  return windowRect(overlay.frame, {0.5f, 0.5f}, screen);
}

engine::Rect closeButtonRect(const AdOverlay& overlay, engine::Vec2 screen) {
  return windowRect(overlay.closeButton, {1, 0}, screen);
}

AdPointer::AdPointer(Engine& engine, UiInput& input) : engine_(&engine) {
  // The blocker holds `this` and is not removed here, so this object must last as long as `input`
  // may call it.
  input.addBlocker([this](engine::Vec2 point) { return covers(point); });
}

engine::Vec2 AdPointer::screen() const {
  return {static_cast<float>(engine_->screenWidth), static_cast<float>(engine_->screenHeight)};
}

bool AdPointer::covers(engine::Vec2 point) const {
  const MediationSdk* sdk = engine_->system<MediationSdk>();
  if (!sdk) return false;
  if (sdk->overlay()) return true;  // the whole window, whatever the point
  for (const Banner& banner : sdk->banners())
    if (bannerShown(banner) && bannerRect(banner, screen()).contains(point)) return true;
  return false;
}

void AdPointer::frameStart() {
  MediationSdk* sdk = engine_->system<MediationSdk>();
  if (!sdk || !sdk->overlay()) {
    // A hold left over from one ad must not close the next.
    closeHeld_ = false;
    closeTouch_.reset();
    return;
  }
  InputState& in = engine_->input();
  // Escape, Enter, Space or the controller's B close it too, and are used up
  // here so that the screen under the ad does not act on the same press.
  bool keyed = std::exchange(in.gamepadPressed[static_cast<int>(GamepadButton::East)], false);
  // The exchange stands before the `||` so that every key's press is consumed even when an earlier
  // one has already counted.
  for (Key key : {Key::Escape, Key::Enter, Key::Space})
    keyed = std::exchange(in.pressedThisFrame[static_cast<int>(key)], false) || keyed;
  if (keyed) {
    sdk->closeOverlay();
    closeHeld_ = false;
    closeTouch_.reset();
    return;
  }
  const engine::Vec2 point{in.mouseX, in.mouseY};
  const bool over = closeButtonRect(*sdk->overlay(), screen()).contains(point);
  // Both edges in one frame: held now means the release came first.
  const bool releaseFirst = in.mouseReleased && in.mousePressed && in.mouseHeld;
  const auto release = [&] {
    if (closeHeld_ && over) sdk->closeOverlay();
    closeHeld_ = false;
  };
  if (releaseFirst) release();
  // A press off the button clears the hold. The overlay is checked again because the release just
  // above may have closed it.
  if (in.mousePressed && sdk->overlay()) closeHeld_ = over;
  if (in.mouseReleased && !releaseFirst) release();

  // A finger on the close button closes the ad when it lifts there.
  for (const Touch& touch : in.touches) {
    // The mouse or an earlier finger may already have closed the ad, leaving no close button to
    // measure.
    if (!sdk->overlay()) break;
    const bool on = closeButtonRect(*sdk->overlay(), screen()).contains({touch.x, touch.y});
    if (touch.began && on) closeTouch_ = touch.id;
    if (touch.ended && closeTouch_ == touch.id) {
      // Forgotten wherever the finger lifts, so sliding off the button before lifting cancels the
      // close.
      closeTouch_.reset();
      if (on) sdk->closeOverlay();
    }
  }
  if (!sdk->overlay()) closeTouch_.reset();
}

}  // namespace engine::ads
