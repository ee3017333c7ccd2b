// Named operations of the ad SDK, for buttons, delayed calls and headless
// scenario steps ("UtilsLumoSdk.setRating"):
//   UtilsLumoSdk.Log (text), UtilsLumoSdk.setRating,
//   PelmoraAds.InitializeAllAdNetworks, PelmoraAds.VideoAdRewardedEvent (integer);
//   GameStartScript.userDetailsXmlPath1, .LoadFile (text), .userDetailsXmlPath,
//     .temp_parsingxml (text), .NetworkCallFailure (text), .NetworkCallSuccess (text);
//   ShowLoadingPanel.OpenNewGameStoreLink, .CanceledNewGameStoreLink;
//   MiniADdIcon_script ... MiniADdIcon5_script: OnMiniaddicon, setback, setforth,
//     onmove, setoriginalpos, and the timed sequences Temp_atbackend_GetAddPackage,
//     GetAddPackage, GetAddPackage0, GetAddPackage1, GetAddPackage2, goblack, goblack2;
//   ScreenFader: FadeToBlack, FadeToClear (the speed as a number or a decimal text);
//   SlideShow.HideMiniAd, MiniAd_Hide.HideMiniAd.
// Timed sequences start on the behaviour when called by name.
#pragma once

namespace adsdk {

// Safe to call more than once.
void registerAdsdkOperations();

}  // namespace adsdk
