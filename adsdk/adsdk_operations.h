// Named static operations of the ad SDK, for headless scenario steps
// ("UtilsLumoSdk.setRating") and delayed calls.
#pragma once

namespace adsdk {

// UtilsLumoSdk.Log (text), UtilsLumoSdk.setRating,
// PelmoraAds.InitializeAllAdNetworks, PelmoraAds.VideoAdRewardedEvent (integer).
void registerAdsdkOperations();

}  // namespace adsdk
