// The start scene "Start" (build index 0): the ad SDK's start-up screen.
//
//   GameStartScript          the start-up script (reads the start-up document, starts the fetch)
//   ShowLoadingPanel         waits for the configuration, shows the dialog or the loading panel
//   MediationManager         the mediation SDK's manager, kept across scene loads (made once a process)
//   Canvas
//     Spinner                spins until a configuration has arrived
//     MiniAdIcon1            the cross-promotion icon of the second promoted game
//     DownloadNewGameDialog  off; OpenButton, CancelButton
//     Loading_Panel_NativeAd off; carries NativeAdScene (disabled) and its spinner
//
// The scene is left for the next one in build order by NativeAdScene's wait or
// its 31-second limit, by ShowLoadingPanel's 41-second limit, or at once
// without network.
#pragma once

namespace engine {
class Scene;
}

namespace scenes {

inline constexpr const char* kStartScene = "Start";

void buildStartScene(engine::Scene& scene);

}  // namespace scenes
