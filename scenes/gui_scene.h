// The main menu scene "GUI" (build index 1), objects named after the GUIs
// fields that hold them:
//
//   GUIs                 the menu controller
//   Canvas
//     Cashin             the coin balance
//     MainPanel          PlayButton, QuitButton, RateUsButton, MoreAppsButton
//     levels             the level pages' heading (off)
//     LevelPanal         LevelNum0..LevelNum4, LevelPanalNext, LevelPanalBack (off)
//     LevelPanel2        LevelNum5..LevelNum9, LevelPanel2Prev, LevelPanel2Next (off)
//     levelPanel3        LevelNum10..LevelNum14, levelPanel3Prev (off)
//     LoadingPanel       loadingbar (0..20) (off)
//     QuitPanel          QuitYesButton, QuitNoButton (off)
//     MiniAdPanel        MiniAd1..MiniAd5 (cross-promotion pictures with close buttons), MiniAdPanelClose
//
// Every level button starts not usable, its child 0 the level's label and its
// child 1 the "Locked" mark that the menu switches off when it unlocks it.
#pragma once

namespace engine {
class Scene;
}

namespace scenes {

inline constexpr const char* kGuiScene = "GUI";

void buildGuiScene(engine::Scene& scene);

}  // namespace scenes
