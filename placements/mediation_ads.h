// The one door through which the game shows advertising: fixed placements
// (a standard banner, a big banner, interstitials, a rewarded video) over the
// mediation SDK. Used only through its statics.
//
// The seven unit identifiers copied from AdIDs are taken once, at the
// facade's first use in the process (the first operation, or the first read
// of a unit field); later changes to AdIDs do not reach the facade. Each
// banner is requested at most once per process.
#pragma once

#include <string>

#include "engine/ads/ad_types.h"

namespace placements {

// A unit identifier copied from AdIDs on the facade's first use. Reads like a
// string; reading it counts as a use.
class CopiedUnitId {
 public:
  explicit CopiedUnitId(const std::string* source) : source_(source) {}
  operator const std::string&() const { return get(); }
  const std::string& get() const;
  bool operator==(const std::string& other) const { return get() == other; }

 private:
  friend class MediationAds;
  const std::string* source_;
  std::string value_;
};

class MediationAds {
 public:
  using AdPosition = engine::ads::AdPosition;

  static inline bool bannerInit = false;
  static inline bool BigbannerInit = false;

  static CopiedUnitId _bannerAdUnitId;
  static CopiedUnitId _BigBannerAdUnitId;
  static CopiedUnitId _interstitialOnSelectionId;
  static CopiedUnitId _interstitialOnGpEndId;
  static CopiedUnitId _interstitialOnExit;
  static CopiedUnitId _VideoOnRewardId;
  static CopiedUnitId _NativeAdID;

  static inline std::string _interstitialOnStartId;
  static inline std::string _interstitialOnPause;
  static inline std::string _HeyZappVideoRewardId;
  static inline std::string _interstitialOnExtra1, _interstitialOnExtra2, _interstitialOnExtra3,
      _interstitialOnExtra4, _interstitialOnDefault;

  static inline const std::string _locDefault = "0";
  static inline const std::string _locMainMenuScene = "1";
  static inline const std::string _locSelectionScene = "2";
  static inline const std::string _locGameOver = "3";
  static inline const std::string _locGamePause = "4";
  static inline const std::string _locGameExit = "5";
  static inline const std::string _locExtra1 = "6", _locExtra2 = "7", _locExtra3 = "8", _locExtra4 = "9";

  static void initBanner(const std::string& AdUnitID, AdPosition position);
  static void initBigBanner(const std::string& AdUnitID, AdPosition position);
  static void showBanner();
  static void hideBanner();
  static void showBigBanner();
  static void hideBigBanner();
  static void destroyBanner();
  static void destroyBigBanner();
  static void loadAd(const std::string& AdUnitID);
  static void showAd(const std::string& AdUnitID);
  static void loadRewardedVideo(const std::string& AdUnitID);
  static void ShowRewardedVideo(const std::string& AdUnitID);
  static void showRewardVideo(const std::string& AdUnitID);
  static void initializeRewardVideo(const std::string& AdUnitID);
  static void requestRewardVideo(const std::string& AdUnitID);
  static void destroyAd(const std::string& adLocation);
  static void setBannerKeywords(const std::string& keywords);
  static void showLogs(bool enable);
  static void reportApplicationOpen();
  static std::string getAdPosition(const std::string& AdUnitID);

  // Takes the copy of the units now, if not yet taken. Every operation does.
  static void touch();
  static bool copied() { return copied_; }

 private:
  static inline bool copied_ = false;
};

}  // namespace placements
