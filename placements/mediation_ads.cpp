/*
 * Turns the game's ad calls into mediation SDK calls and settles which unit identifiers they use.
 * An operation first makes sure the one-time copy from AdIDs is taken, by calling touch() or by
 * reading a unit that does so, and then forwards to Mediation. AdIDs must therefore be filled in
 * before the first operation runs. Two flags that outlive a banner's destruction hold each banner
 * to a single request.
 */
#include "placements/mediation_ads.h"

#include "adsdk/ad_ids.h"
#include "engine/ads/mediation.h"
#include "engine/base/log.h"

namespace placements {

using engine::ads::Mediation;

// Only addresses are stored here, so the AdIDs strings may be constructed or assigned after these
// objects; their text is read in touch().
CopiedUnitId MediationAds::_bannerAdUnitId{&adsdk::AdIDs::_bannerAdUnitId};
CopiedUnitId MediationAds::_BigBannerAdUnitId{&adsdk::AdIDs::_BigBannerAdUnitId};
CopiedUnitId MediationAds::_interstitialOnSelectionId{&adsdk::AdIDs::_interstitialOnSelectionId};
CopiedUnitId MediationAds::_interstitialOnGpEndId{&adsdk::AdIDs::_interstitialOnGpEndId};
CopiedUnitId MediationAds::_interstitialOnExit{&adsdk::AdIDs::_interstitialOnExit};
CopiedUnitId MediationAds::_VideoOnRewardId{&adsdk::AdIDs::_VideoOnRewardId};
CopiedUnitId MediationAds::_NativeAdID{&adsdk::AdIDs::_NativeAdID};

const std::string& CopiedUnitId::get() const {
  MediationAds::touch();
  return value_;
}

void MediationAds::touch() {
  if (copied_) return;
  copied_ = true;
  // Sources are read directly, because get() would come back into touch(). A unit added to the
  // class must be listed here too, or its value_ stays empty.
  for (CopiedUnitId* unit : {&_bannerAdUnitId, &_BigBannerAdUnitId, &_interstitialOnSelectionId,
                             &_interstitialOnGpEndId, &_interstitialOnExit, &_VideoOnRewardId, &_NativeAdID})
    unit->value_ = *unit->source_;
}

void MediationAds::initBanner(const std::string& AdUnitID, AdPosition position) {
  touch();
  if (bannerInit) return;
  bannerInit = true;  // set first: a failing request is not repeated by a later call
  Mediation::requestBanner(AdUnitID, position, engine::ads::kStandardBanner);
}

void MediationAds::initBigBanner(const std::string& /*AdUnitID*/, AdPosition position) {
  touch();
  if (BigbannerInit) return;
  BigbannerInit = true;
  Mediation::requestBanner(_BigBannerAdUnitId, position, engine::ads::kMediumRectangle);
}

// These six need no touch() of their own: converting a unit to a string goes through get(), which
// takes the copy first.
void MediationAds::showBanner() { Mediation::showBanner(_bannerAdUnitId, true); }
void MediationAds::hideBanner() { Mediation::showBanner(_bannerAdUnitId, false); }
void MediationAds::showBigBanner() { Mediation::showBanner(_BigBannerAdUnitId, true); }
void MediationAds::hideBigBanner() { Mediation::showBanner(_BigBannerAdUnitId, false); }
// Destroying a banner leaves its init flag set, so a later init call requests nothing.
void MediationAds::destroyBanner() { Mediation::destroyBanner(_bannerAdUnitId); }
void MediationAds::destroyBigBanner() { Mediation::destroyBanner(_BigBannerAdUnitId); }

void MediationAds::loadAd(const std::string& AdUnitID) {
  touch();
  Mediation::requestInterstitial(AdUnitID, "", "");
}

// Requests the same unit again right after showing it, in preparation for the next call. Rewarded
// videos get no such reload and need their own loadRewardedVideo.
void MediationAds::showAd(const std::string& AdUnitID) {
  touch();
  Mediation::showInterstitial(AdUnitID);
  loadAd(AdUnitID);
}

void MediationAds::loadRewardedVideo(const std::string& AdUnitID) {
  touch();
  Mediation::requestRewardedVideo(AdUnitID, {}, "", "", engine::ads::kUnknownLocation,
                                  engine::ads::kUnknownLocation, "");
}

void MediationAds::ShowRewardedVideo(const std::string& AdUnitID) {
  touch();
  Mediation::showRewardedVideo(AdUnitID, "");
}

void MediationAds::showRewardVideo(const std::string& AdUnitID) {
  touch();
  if (AdUnitID == _HeyZappVideoRewardId) return;
  ShowRewardedVideo(AdUnitID);
}

// These five send nothing to the SDK, yet they count as a first use and so fix the units.
void MediationAds::initializeRewardVideo(const std::string&) { touch(); }
void MediationAds::requestRewardVideo(const std::string&) { touch(); }
void MediationAds::destroyAd(const std::string&) { touch(); }
void MediationAds::setBannerKeywords(const std::string&) { touch(); }
void MediationAds::showLogs(bool) { touch(); }

void MediationAds::reportApplicationOpen() {
  touch();
  Mediation::reportApplicationOpen("");
}

// The first match wins: if two units share an identifier, the earlier location is returned.
std::string MediationAds::getAdPosition(const std::string& AdUnitID) {
  touch();
  if (AdUnitID == _interstitialOnStartId) return _locMainMenuScene;
  if (AdUnitID == _interstitialOnSelectionId.get()) return _locSelectionScene;
  if (AdUnitID == _interstitialOnGpEndId.get()) return _locGameOver;
  if (AdUnitID == _interstitialOnExit.get()) return _locGameExit;
  if (AdUnitID == _locGameExit) return _locGameExit;
  if (AdUnitID == _interstitialOnPause) return _locGamePause;
  engine::Log::write("Unknown location for Ad ID: " + AdUnitID);
  return _locDefault;
}

}  // namespace placements
