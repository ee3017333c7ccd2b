// Named operations of the cross-promotion icons and the mini-ad panel, for
// buttons, delayed calls and headless scenario steps:
//   MiniADdIcon_script ... MiniADdIcon5_script: OnMiniaddicon, setback, setforth,
//     onmove, setoriginalpos, and the timed sequences Temp_atbackend_GetAddPackage,
//     GetAddPackage, GetAddPackage0, GetAddPackage1, GetAddPackage2, goblack, goblack2;
//   ScreenFader: FadeToBlack, FadeToClear (the speed as a number or a decimal text);
//   SlideShow.HideMiniAd, MiniAd_Hide.HideMiniAd.
#pragma once

namespace adsdk {

void registerMiniAdOperations();

}  // namespace adsdk
