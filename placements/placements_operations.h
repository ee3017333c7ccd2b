// Named static operations of the ad placement facade, for delayed calls and
// scenario steps: MediationAds.showBanner, .hideBanner, .showBigBanner,
// .hideBigBanner, .destroyBanner, .destroyBigBanner, .reportApplicationOpen,
// and with a unit identifier (text) .loadAd, .showAd, .loadRewardedVideo,
// .ShowRewardedVideo, .showRewardVideo, .initBanner, .initBigBanner,
// .getAdPosition (logged).
#pragma once

namespace placements {

// Safe to call more than once.
void registerPlacementsOperations();

}  // namespace placements
