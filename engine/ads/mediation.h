// The ad SDK's static door for game code: each call goes to the current
// engine's MediationSdk (one of its standard systems) and behaves as documented there.
//
//   using engine::ads::Mediation;
//   Mediation::requestBanner(unit, engine::ads::AdPosition::TopLeft, engine::ads::kStandardBanner);
//   Mediation::showBanner(unit, false);
//   Mediation::requestInterstitial(unit, "", "");
//   Mediation::showInterstitial(unit);
#pragma once

#include <string>
#include <vector>

#include "engine/ads/mediation_sdk.h"

namespace engine::ads {

// Holds no state and is never needed as an object: every member is static. Calls need a current
// engine, because each one is passed straight to its ad system.
class Mediation {
 public:
  static void initializeSdk(const SdkConfiguration& configuration);
  static bool isSdkInitialized();

  static void loadBannerPluginsForAdUnits(const std::vector<std::string>& adUnitIds);
  static void loadInterstitialPluginsForAdUnits(const std::vector<std::string>& adUnitIds);
  static void loadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnitIds);

  // The default size lives only in this declaration; the definition always receives an explicit
  // size and passes it on.
  static void requestBanner(const std::string& adUnitId, AdPosition position,
                            AdSize maxSize = kStandardBanner);
  static void showBanner(const std::string& adUnitId, bool visible);
  static void destroyBanner(const std::string& adUnitId);

  static void requestInterstitial(const std::string& adUnitId, const std::string& keywords = "",
                                  const std::string& userDataKeywords = "");
  static bool isInterstitialReady(const std::string& adUnitId);
  static void showInterstitial(const std::string& adUnitId);

  // Defaults fill in from the right, so a caller who wants to give `customerId` must spell out
  // everything before it, using kUnknownLocation for both coordinates when there is no location.
  static void requestRewardedVideo(const std::string& adUnitId,
                                   const MediationSettings& mediationSettings = {},
                                   const std::string& keywords = "", const std::string& userDataKeywords = "",
                                   double latitude = kUnknownLocation, double longitude = kUnknownLocation,
                                   const std::string& customerId = "");
  static bool isRewardedVideoReady(const std::string& adUnitId);
  static void showRewardedVideo(const std::string& adUnitId, const std::string& customData = "");

  static void reportApplicationOpen(const std::string& storeAppId = "");

  // The returned handle is the only way offered here to remove the listener, so keep it if the
  // listener captures something that may be destroyed before the engine's ad system.
  static int addListener(AdListener listener);
  static void removeListener(int handle);
};

}  // namespace engine::ads
