// The start scene's loading-panel behaviour. It waits until a configuration
// has reached the cross-promotion icons (the second icon class has its store
// link), then, once per process:
//   - copies the flags "EnableDelayForbuttonsOnDialogs" and
//     "EnableDelayForLevelSelectionLoadingPanel" into the preference store
//     (1 for the text "1", else 0);
//   - shows the new-version dialog when the configuration asks for it, or else
//     switches the loading panel on and enables the ad SDK start-up on it
//     (`AdSdkStartUp`, which the scene assembly wires: the front end's
//     behaviour, in a layer above this one);
//   - switches the spinner off;
//   - starts analytics with the configured key and logs "Game started".
// A configured value that is missing ends that step silently, and the steps
// after it never run in this process.
//
// It also leaves the start scene (build index 0) for the next one in build
// order: at once when the network is unreachable, and in any case on the first
// frame after 41 s of scaled time since the behaviour came to life.
//
// It draws nothing; its immediate-mode GUI hook (both passes of every frame)
// is a frequent poll. Main thread only.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace adsdk {

class ShowLoadingPanel : public engine::Behaviour {
  BY_BEHAVIOUR(ShowLoadingPanel)
 public:
  static constexpr float kFailSafeSeconds = 41.0f;  // s of scaled time before the scene is left in any case

  engine::SceneObject* DownloadNewGameDialog = nullptr;   // the new-version dialog (open and cancel buttons)
  engine::SceneObject* Loading_Panel_NativeAd = nullptr;  // the loading panel carrying the start-up
  engine::Behaviour* AdSdkStartUp = nullptr;              // the ad SDK start-up, enabled with the panel
  engine::SceneObject* Spinner = nullptr;                 // the loading spinner
  float time = 0;  // s of scaled frame time since the behaviour came to life

  // The configuration step has run in this process.
  static inline bool adsAlreadyShown = false;

  void update() override;                // the fail-safe and the clock
  void onGui(engine::GuiPass) override;  // the poll

  // The new-version dialog's open button: loading panel on, the promoted
  // game's store page opened, dialog off.
  void OpenNewGameStoreLink();
  // Its cancel button: loading panel on, dialog off, and the store page too
  // when the configuration forces it.
  void CanceledNewGameStoreLink();

 private:
  void showLoadingPanel();
};

}  // namespace adsdk
