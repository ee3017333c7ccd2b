/*
 * Turns ad positions, sizes and formats into text, and a position with a size into a rectangle on
 * the reference canvas. The functions keep no state.
 */
#include "engine/ads/ad_types.h"

namespace engine::ads {

std::string_view positionName(AdPosition position) {
  switch (position) {
    case AdPosition::TopLeft:
      return "TopLeft";
    case AdPosition::TopCentre:
      return "TopCentre";
    case AdPosition::TopRight:
      return "TopRight";
    case AdPosition::Centre:
      return "Centre";
    case AdPosition::BottomLeft:
      return "BottomLeft";
    case AdPosition::BottomCentre:
      return "BottomCentre";
    case AdPosition::BottomRight:
      return "BottomRight";
  }
  // Reached only by a number outside the enumeration, such as one cast from an int.
  return "Unknown";
}

std::string sizeText(AdSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

std::string_view formatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::RewardedVideo:
      return "rewarded video";
  }
  return "ad";
}

// Works out three possible left edges and three top edges, then picks one of each. A 320 x 50
// banner at BottomCentre gets x = (1280 - 320) / 2 = 480 and y = 720 - 50 = 670. Nothing is
// clamped: a banner wider than the canvas gets a negative x when centred or right-aligned.
Rect bannerFrame(AdPosition position, AdSize size) {
  const float w = static_cast<float>(size.width);
  const float h = static_cast<float>(size.height);
  const float left = 0, centreX = (kReferenceWidth - w) / 2, right = kReferenceWidth - w;
  const float top = 0, centreY = (kReferenceHeight - h) / 2, bottom = kReferenceHeight - h;
  switch (position) {
    case AdPosition::TopLeft:
      return {left, top, w, h};
    case AdPosition::TopCentre:
      return {centreX, top, w, h};
    case AdPosition::TopRight:
      return {right, top, w, h};
    case AdPosition::Centre:
      return {centreX, centreY, w, h};
    case AdPosition::BottomLeft:
      return {left, bottom, w, h};
    case AdPosition::BottomCentre:
      return {centreX, bottom, w, h};
    case AdPosition::BottomRight:
      return {right, bottom, w, h};
  }
  return {left, top, w, h};
}

}  // namespace engine::ads
