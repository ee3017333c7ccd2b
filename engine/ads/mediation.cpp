/*
 * Forwards static calls from game code to the ad system of the engine that is current at that
 * moment. Nothing is stored or checked here, so results, listeners and ad state all belong to that
 * system.
 */
#include "engine/ads/mediation.h"

namespace engine::ads {
namespace {
// Looked up anew for each call rather than kept, so that after a change of engine the calls reach
// the new one's system instead of a stale reference.
MediationSdk& sdk() { return MediationSdk::current(); }
}  // namespace

void Mediation::initializeSdk(const SdkConfiguration& configuration) { sdk().initializeSdk(configuration); }
bool Mediation::isSdkInitialized() { return sdk().isSdkInitialized(); }

void Mediation::loadBannerPluginsForAdUnits(const std::vector<std::string>& adUnitIds) {
  sdk().loadBannerPluginsForAdUnits(adUnitIds);
}
void Mediation::loadInterstitialPluginsForAdUnits(const std::vector<std::string>& adUnitIds) {
  sdk().loadInterstitialPluginsForAdUnits(adUnitIds);
}
void Mediation::loadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnitIds) {
  sdk().loadRewardedVideoPluginsForAdUnits(adUnitIds);
}

void Mediation::requestBanner(const std::string& adUnitId, AdPosition position, AdSize maxSize) {
  sdk().requestBanner(adUnitId, position, maxSize);
}
void Mediation::showBanner(const std::string& adUnitId, bool visible) { sdk().showBanner(adUnitId, visible); }
void Mediation::destroyBanner(const std::string& adUnitId) { sdk().destroyBanner(adUnitId); }

void Mediation::requestInterstitial(const std::string& adUnitId, const std::string& keywords,
                                    const std::string& userDataKeywords) {
  sdk().requestInterstitial(adUnitId, keywords, userDataKeywords);
}
bool Mediation::isInterstitialReady(const std::string& adUnitId) {
  return sdk().isInterstitialReady(adUnitId);
}
void Mediation::showInterstitial(const std::string& adUnitId) { sdk().showInterstitial(adUnitId); }

void Mediation::requestRewardedVideo(const std::string& adUnitId, const MediationSettings& mediationSettings,
                                     const std::string& keywords, const std::string& userDataKeywords,
                                     double latitude, double longitude, const std::string& customerId) {
  // Latitude and longitude are neighbouring doubles, as are the keyword strings before them;
  // swapping either pair would still compile, so the order must match the declaration.
  sdk().requestRewardedVideo(adUnitId, mediationSettings, keywords, userDataKeywords, latitude, longitude,
                             customerId);
}
bool Mediation::isRewardedVideoReady(const std::string& adUnitId) {
  return sdk().isRewardedVideoReady(adUnitId);
}
void Mediation::showRewardedVideo(const std::string& adUnitId, const std::string& customData) {
  sdk().showRewardedVideo(adUnitId, customData);
}

void Mediation::reportApplicationOpen(const std::string& storeAppId) {
  sdk().reportApplicationOpen(storeAppId);
}

// The handle comes from the system that is current now. Pass it to removeListener while the same
// engine is current, since another engine's system would look it up among its own listeners.
int Mediation::addListener(AdListener listener) { return sdk().addListener(std::move(listener)); }
void Mediation::removeListener(int handle) { sdk().removeListener(handle); }

}  // namespace engine::ads
