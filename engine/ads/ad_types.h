// Plain data shared by the ad SDK, its journal and whoever draws the ads:
// screen positions, sizes, creatives and the rectangles they occupy.
//
// Everything is laid out on the UI canvas's 1280 x 720 reference size; the
// renderer scales it to the window as it does the widget UI.
#pragma once

#include <string>
#include <string_view>

namespace engine::ads {

// Banner anchors, in the order and with the numbers the game passes.
enum class AdPosition : int {
  TopLeft = 0,
  TopCentre = 1,
  TopRight = 2,
  Centre = 3,
  BottomLeft = 4,
  BottomCentre = 5,
  BottomRight = 6,
};

// "TopLeft", "TopCentre", ...; the journal writes positions this way.
std::string_view positionName(AdPosition position);

// A banner's size in reference pixels.
struct AdSize {
  int width = 320;
  int height = 50;

  bool operator==(const AdSize&) const = default;
};

inline constexpr AdSize kStandardBanner{320, 50};    // the default banner
inline constexpr AdSize kMediumRectangle{300, 250};  // the "big banner"

// "320x50"; the journal writes sizes this way.
std::string sizeText(AdSize size);

enum class AdFormat { Banner, Interstitial, RewardedVideo };

std::string_view formatName(AdFormat format);  // "banner", "interstitial", "rewarded video"

struct Rect {
  float x = 0;  // left edge (reference px)
  float y = 0;  // top edge (reference px), y grows downwards
  float width = 0;
  float height = 0;

  bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool operator==(const Rect&) const = default;
};

inline constexpr float kReferenceWidth = 1280;
inline constexpr float kReferenceHeight = 720;

// Where a banner of `size` anchored at `position` sits on the reference canvas.
Rect bannerFrame(AdPosition position, AdSize size);

// What an ad shows. House ads only: either one of the publisher's images from
// the asset folder's ads/ subfolder, or, when there are none, a plain frame
// with a label.
struct Creative {
  std::string image;  // file name inside the creative folder; empty for a labelled frame
  std::string label;  // text of the labelled frame; empty when `image` is set
};

// What a rewarded video pays when it has been watched to the end.
struct AdReward {
  std::string label = "reward";
  float amount = 1;
};

}  // namespace engine::ads
